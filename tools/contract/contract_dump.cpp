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
#include <utility>
#include <vector>

#include "resource_texts.h"

#include "common/sharing_retry.h"
#include "id_lists.h"
#include "platform/bthutil/radio_store.h"
#include "platform/bttray/tray_names.h"

namespace {

constexpr int kFormat = 1;  // contract.py reads this layout and no other

void AppendUnit(std::string& out, std::uint32_t unit)
{
    constexpr char kHex[] = "0123456789abcdef";
    if (unit == '"' || unit == '\\') {
        out += '\\';
        out += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
        out += static_cast<char>(unit);
    } else {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += kHex[(unit >> shift) & 0xF];
        }
    }
}

// A JSON string of UTF-16 or UTF-32 text (the resources' and wchar_t constants'); everything
// outside printable ASCII as \u escapes.
template <typename Char>
std::string Quoted(std::basic_string_view<Char> text)
{
    std::string out = "\"";
    for (const Char c : text) {
        const auto unit = static_cast<std::uint32_t>(c);
        if (unit > 0xFFFF) {
            AppendUnit(out, 0xD800 + ((unit - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((unit - 0x10000) & 0x3FF));
        } else {
            AppendUnit(out, unit);
        }
    }
    return out + "\"";
}

// A JSON string of UTF-8 text (names, paths): bytes beyond ASCII pass as they are.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            out += c;
        } else {
            AppendUnit(out, byte);
        }
    }
    return out + "\"";
}
std::string Quoted(const std::u16string& text) { return Quoted<char16_t>(text); }
std::string Quoted(const wchar_t* text) { return Quoted<wchar_t>(text); }

// {"a": 1, "b": 2} from pairs of a quoted name and a written value.
std::string Object(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string out = "{";
    for (const auto& [name, value] : members) {
        out += (out.size() > 1 ? ", " : "") + name + ": " + value;
    }
    return out + "}";
}

std::string Ids(std::span<const NamedNumber> ids)
{
    std::vector<std::pair<std::string, std::string>> members;
    for (const NamedNumber& id : ids) {
        members.emplace_back(Quoted(id.name), std::to_string(id.value));
    }
    return Object(members);
}

std::string Texts(const std::map<std::uint16_t, std::u16string>& texts)
{
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& [id, text] : texts) {
        members.emplace_back(Quoted(std::to_string(id)), Quoted(text));
    }
    return Object(members);
}

std::string Dialogs(const std::map<std::uint16_t, DialogTexts>& dialogs)
{
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& [id, dialog] : dialogs) {
        const std::string windowClass = dialog.windowClass ? Quoted(*dialog.windowClass) : "null";
        members.emplace_back(Quoted(std::to_string(id)),
                             Object({{Quoted("caption"), Quoted(dialog.caption)},
                                     {Quoted("class"), windowClass},
                                     {Quoted("controls"), Texts(dialog.controls)}}));
    }
    return Object(members);
}

// A header's constant as a member: its name, and its text or number.
std::string Written(const wchar_t* text) { return Quoted(text); }
std::string Written(std::uint32_t number) { return std::to_string(number); }
#define CONSTANT(name)                                                                             \
    {                                                                                              \
        Quoted(#name), Written(name)                                                               \
    }

bool Program(const char* resPath, std::span<const NamedNumber> ids, std::string& json)
{
    ResourceTexts texts;
    std::string error;
    if (!ReadResourceTexts(resPath, texts, error)) {
        std::fprintf(stderr, "contract_dump: %s\n", error.c_str());
        return false;
    }
    json = Object({{Quoted("ids"), Ids(ids)},
                   {Quoted("strings"), Texts(texts.strings)},
                   {Quoted("dialogs"), Dialogs(texts.dialogs)}});
    return true;
}

std::string Sources(int count, char** paths)
{
    std::string out = "[";
    for (int index = 0; index < count; ++index) {
        out += (index > 0 ? ", " : "") + Quoted(std::string_view(paths[index]));
    }
    return out + "]";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: contract_dump OUTPUT GONDREL_RES SETTINGS_RES SOURCE...\n");
        return 2;
    }
    std::string gondrel;
    std::string settings;
    if (!Program(argv[2], GondrelIds(), gondrel) || !Program(argv[3], SettingsIds(), settings)) {
        return 1;
    }
    const std::string json = Object({
        {Quoted("format"), std::to_string(kFormat)},
        {Quoted("sources"), Sources(argc - 4, argv + 4)},
        {Quoted("gondrel"), gondrel},
        {Quoted("settings"), settings},
        {Quoted("ce_shell"), Ids(CeShellIds())},
        {Quoted("tray_names"), Object({CONSTANT(kTrayWindowClass), CONSTANT(kStackStatusMessage),
                                       CONSTANT(kRadioOnMessage), CONSTANT(kRadioOffMessage),
                                       CONSTANT(kTrayRadioOff), CONSTANT(kTrayRadioOn)})},
        {Quoted("radio_store"), Object({CONSTANT(kRadioModeKey), CONSTANT(kRadioModeValue)})},
        {Quoted("sharing_retry"),
         Object({CONSTANT(kSharingRetryMs), CONSTANT(kSharingRetryPauseMs)})},
    });
    // Written beside and renamed over OUTPUT, so that a reader never finds half a file and
    // a failed run leaves the old one, older than the sources, to be found stale.
    const std::string partial = std::string(argv[1]) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << json << '\n';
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
