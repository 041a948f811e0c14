// contract_dump OUTPUT GONDREL_RES SETTINGS_RES SOURCE...: writes OUTPUT, the JSON file of
// what the programs and the Python that drives them agree on, for the launcher and the
// tests to read (launcher/gondrel_launcher/contract.py describes its layout). Ids and names
// come from the headers this program is compiled with, so the compiler works out every
// value; texts come from the compiled resource files of the two programs, the bytes the
// programs load them from. SOURCE... are the files it is all written in: the reader takes
// OUTPUT for stale when one of them is newer.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "resource_texts.h"

#include "common/sharing_retry.h"
#include "id_lists.h"
#include "platform/bthutil/radio_store.h"
#include "platform/bttray/tray_names.h"

namespace {

using Json = nlohmann::ordered_json;  // members in the order written, for a reader's eye

constexpr int kFormat = 1;  // contract.py reads this layout and no other

void AppendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// UTF-8 of the resources' UTF-16 texts (a surrogate pair is one letter) and of the headers'
// wchar_t texts (UTF-32 on the building machine).
template <typename Char>
std::string Utf8(std::basic_string_view<Char> text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto point = static_cast<char32_t>(text[at]);
        const bool pair = point >= 0xD800 && point < 0xDC00 && at + 1 < text.size() &&
                          text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000;
        if (pair) {
            point = 0x10000 + ((point - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        }
        AppendUtf8(out, point);
    }
    return out;
}

std::string Utf8(const std::u16string& text) { return Utf8<char16_t>(text); }

// A header's constant: its text or number.
std::string Value(const wchar_t* text) { return Utf8<wchar_t>(text); }
std::uint32_t Value(std::uint32_t number) { return number; }
#define CONSTANT(name)                                                                             \
    {                                                                                              \
#name, Value(name)                                                                         \
    }

Json Ids(std::span<const NamedNumber> ids)
{
    Json out = Json::object();
    for (const NamedNumber& id : ids) {
        out[id.name] = id.value;
    }
    return out;
}

Json Texts(const std::map<std::uint16_t, std::u16string>& texts)
{
    Json out = Json::object();
    for (const auto& [id, text] : texts) {
        out[std::to_string(id)] = Utf8(text);
    }
    return out;
}

Json Dialogs(const std::map<std::uint16_t, DialogTexts>& dialogs)
{
    Json out = Json::object();
    for (const auto& [id, dialog] : dialogs) {
        out[std::to_string(id)] = {
            {"caption", Utf8(dialog.caption)},
            {"class", dialog.windowClass ? Json(Utf8(*dialog.windowClass)) : Json()},
            {"controls", Texts(dialog.controls)}};
    }
    return out;
}

bool Program(const char* resPath, std::span<const NamedNumber> ids, Json& json)
{
    ResourceTexts texts;
    std::string error;
    if (!ReadResourceTexts(resPath, texts, error)) {
        std::fprintf(stderr, "contract_dump: %s\n", error.c_str());
        return false;
    }
    json = {
        {"ids", Ids(ids)}, {"strings", Texts(texts.strings)}, {"dialogs", Dialogs(texts.dialogs)}};
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: contract_dump OUTPUT GONDREL_RES SETTINGS_RES SOURCE...\n");
        return 2;
    }
    Json gondrel;
    Json settings;
    if (!Program(argv[2], GondrelIds(), gondrel) || !Program(argv[3], SettingsIds(), settings)) {
        return 1;
    }
    const Json json = {
        {"format", kFormat},
        {"sources", std::vector<std::string>(argv + 4, argv + argc)},
        {"gondrel", gondrel},
        {"settings", settings},
        {"ce_shell", Ids(CeShellIds())},
        {"tray_names",
         {CONSTANT(kTrayWindowClass), CONSTANT(kStackStatusMessage), CONSTANT(kRadioOnMessage),
          CONSTANT(kRadioOffMessage), CONSTANT(kTrayRadioOff), CONSTANT(kTrayRadioOn)}},
        {"radio_store", {CONSTANT(kRadioModeKey), CONSTANT(kRadioModeValue)}},
        {"sharing_retry", {CONSTANT(kSharingRetryMs), CONSTANT(kSharingRetryPauseMs)}},
    };
    // Written beside and renamed over OUTPUT, so that a reader never finds half a file and
    // a failed run leaves the old one, older than the sources, to be found stale.
    const std::string partial = std::string(argv[1]) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << json.dump(1, ' ', false, Json::error_handler_t::replace) << '\n';
        if (!out.flush()) {
            std::fprintf(stderr, "contract_dump: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "contract_dump: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
