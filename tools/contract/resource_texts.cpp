#include "resource_texts.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The layout of a .res file: a sequence of entries, each a header (data size, header size,
// type, name, then fixed fields) and its data, both padded to 4 bytes. A type or name is
// either 0xFFFF and a number or a zero-terminated UTF-16 name.
constexpr std::uint16_t kOrdinalMark = 0xFFFF;
constexpr std::uint16_t kDialogType = 5;  // RT_DIALOG
constexpr std::uint16_t kStringType = 6;  // RT_STRING
constexpr std::size_t kStringsPerBlock = 16;
// After the name: data version, memory flags, language, version, characteristics.
constexpr std::size_t kEntryFixedBytes = 16;
constexpr std::uint32_t kSetFont = 0x40;       // DS_SETFONT: the template names a font
constexpr std::uint16_t kExtendedVersion = 1;  // DLGTEMPLATEEX begins with 1, 0xFFFF

// A name or a number, as types, names, menus, classes and control texts are written.
struct NameOrNumber {
    bool isNumber = false;
    std::uint16_t number = 0;
    std::u16string name;
};

// Little-endian reads over a piece of the file; a read past the end marks it failed and
// gives zeros, so that a caller checks once at the end.
struct Cursor {
    const std::vector<unsigned char>& bytes;
    std::size_t at;
    std::size_t end;
    bool failed = false;

    std::uint16_t Word()
    {
        if (end - at < 2) {
            failed = true;
            at = end;
            return 0;
        }
        const auto value = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    }
    std::uint32_t Dword()
    {
        const std::uint32_t low = Word();
        return low | static_cast<std::uint32_t>(Word()) << 16;
    }
    void Skip(std::size_t count)
    {
        if (end - at < count) {
            failed = true;
            at = end;
            return;
        }
        at += count;
    }
    // To the next multiple of 4 from `origin`, where the piece's alignment counts from.
    void Align(std::size_t origin) { Skip((4 - (at - origin) % 4) % 4); }
    std::u16string Text()
    {
        std::u16string text;
        for (std::uint16_t unit = Word(); unit != 0 && !failed; unit = Word()) {
            text.push_back(static_cast<char16_t>(unit));
        }
        return text;
    }
    NameOrNumber Name()
    {
        NameOrNumber read;
        const std::uint16_t first = Word();
        if (first == kOrdinalMark) {
            read.isNumber = true;
            read.number = Word();
            return read;
        }
        for (std::uint16_t unit = first; unit != 0 && !failed; unit = Word()) {
            read.name.push_back(static_cast<char16_t>(unit));
        }
        return read;
    }
};

bool ReadStringBlock(Cursor data, std::uint16_t block, ResourceTexts& texts)
{
    // Block n holds the strings (n - 1) * 16 to (n - 1) * 16 + 15; a length of 0 is no string.
    for (std::size_t index = 0; index < kStringsPerBlock && !data.failed; ++index) {
        const std::uint16_t length = data.Word();
        std::u16string text;
        for (std::uint16_t unit = 0; unit < length && !data.failed; ++unit) {
            text.push_back(static_cast<char16_t>(data.Word()));
        }
        if (length > 0 && !data.failed) {
            const auto id = static_cast<std::uint16_t>((block - 1) * kStringsPerBlock + index);
            texts.strings[id] = text;
        }
    }
    return !data.failed;
}

bool ReadDialog(Cursor data, DialogTexts& dialog)
{
    const std::size_t origin = data.at;
    const std::uint16_t version = data.Word();
    const std::uint16_t signature = data.Word();
    const bool extended = version == kExtendedVersion && signature == kOrdinalMark;
    std::uint32_t style = 0;
    if (extended) {
        data.Dword();  // help id
        data.Dword();  // extended style
        style = data.Dword();
    } else {
        style = version | static_cast<std::uint32_t>(signature) << 16;
        data.Dword();  // extended style
    }
    const std::uint16_t count = data.Word();
    data.Skip(8);  // x, y, width, height
    data.Name();   // menu
    const NameOrNumber windowClass = data.Name();
    if (!windowClass.isNumber && !windowClass.name.empty()) {
        dialog.windowClass = windowClass.name;
    }
    dialog.caption = data.Text();
    if ((style & kSetFont) != 0) {
        data.Word();  // point size
        if (extended) {
            data.Skip(4);  // weight, italic, character set
        }
        data.Text();  // face
    }
    for (std::uint16_t item = 0; item < count && !data.failed; ++item) {
        data.Align(origin);
        data.Skip(extended ? 20 : 16);  // (help id,) styles, x, y, width, height
        const std::uint32_t id = extended ? data.Dword() : data.Word();
        data.Name();  // class
        const NameOrNumber text = data.Name();
        data.Skip(data.Word());  // creation data
        if (!text.isNumber) {
            dialog.controls[static_cast<std::uint16_t>(id)] = text.name;
        }
    }
    return !data.failed;
}

}  // namespace

bool ReadResourceTexts(const std::string& path, ResourceTexts& texts, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        error = path + ": is empty, not a resource file";
        return false;
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        Cursor header{bytes, at, bytes.size()};
        const std::uint32_t dataSize = header.Dword();
        const std::uint32_t headerSize = header.Dword();
        const NameOrNumber type = header.Name();
        const NameOrNumber name = header.Name();
        header.Align(at);
        header.Skip(kEntryFixedBytes);
        const std::size_t dataStart = at + headerSize;
        if (header.failed || headerSize < header.at - at || dataStart > bytes.size() ||
            dataSize > bytes.size() - dataStart) {
            error = path + ": not a resource file (an entry at byte " + std::to_string(at) +
                    " runs past its end)";
            return false;
        }
        const Cursor data{bytes, dataStart, dataStart + dataSize};
        if (type.isNumber && name.isNumber && type.number == kStringType &&
            !ReadStringBlock(data, name.number, texts)) {
            error = path + ": string block " + std::to_string(name.number) + " is cut short";
            return false;
        }
        if (type.isNumber && name.isNumber && type.number == kDialogType &&
            !ReadDialog(data, texts.dialogs[name.number])) {
            error = path + ": dialog " + std::to_string(name.number) + " is cut short";
            return false;
        }
        at = dataStart + (dataSize + 3) / 4 * 4;
    }
    return true;
}
