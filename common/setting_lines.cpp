// Reading the setting lines of "settings.ini", shared by Gondrel and the settings editor.
#include "common/setting_lines.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string_view>

namespace {

// 72 characters with the terminator: one read takes at most 71 characters, and the rest
// of a longer line comes with the next read as a line of its own.
constexpr int kLineCapacity = 72;
// Enough for a UTF-8 byte-order mark however the stream hands it out: one character
// where it decodes UTF-8, three where it widens each byte by the locale's code page.
constexpr int kMarkRoom = 3;

// How many characters at the start of `start` are a UTF-8 byte-order mark, or 0. Desktop
// text editors write one; it carries nothing and must not become part of the first line.
std::size_t ByteOrderMarkLength(std::wstring_view start)
{
    if (!start.empty() && start.front() == L'\xFEFF') {
        return 1;
    }
    const unsigned char bytes[kMarkRoom] = {0xEF, 0xBB, 0xBF};
    for (std::size_t i = 0; i < std::size(bytes); ++i) {
        const std::wint_t widened = std::btowc(bytes[i]);
        if (i >= start.size() || widened == WEOF || start[i] != static_cast<wchar_t>(widened)) {
            return 0;
        }
    }
    return std::size(bytes);
}

// The file's first read into `line`, as one read of the whole buffer gives it, but with a
// byte-order mark at the very start of the file left out: the mark takes none of the
// line's 71 characters. False when the file holds nothing else.
bool ReadFirstLine(std::FILE* file, wchar_t (&line)[kLineCapacity])
{
    if (std::fgetws(line, kMarkRoom + 1, file) == nullptr) {
        return false;
    }
    std::size_t length = std::wcslen(line);
    const std::size_t mark = ByteOrderMarkLength({line, length});
    std::memmove(line, line + mark, (length - mark + 1) * sizeof(wchar_t));
    length -= mark;
    if (length > 0 && line[length - 1] == L'\n') {
        return true;  // a line end within the first characters: the read is complete
    }
    // Go on with the same read up to its 71 characters or the line end. A continuation that
    // fails with an error (bytes the locale cannot decode) leaves the buffer undefined and
    // ends the reading, as the one read it stands for would have; one that only meets the
    // end of the file leaves the first characters as the whole line.
    if (std::fgetws(line + length, kLineCapacity - static_cast<int>(length), file) != nullptr) {
        return true;
    }
    if (std::ferror(file)) {
        return false;
    }
    line[length] = L'\0';
    return length > 0;
}

}  // namespace

bool IsSettingLine(const wchar_t* line)
{
    return line[0] != L'#' && line[0] != L'\n' && line[0] != L'\r';
}

void ReadSettingLines(std::FILE* file, SettingLineSink apply)
{
    wchar_t line[kLineCapacity];
    int number = 0;
    for (bool read = ReadFirstLine(file, line); read;
         read = std::fgetws(line, kLineCapacity, file) != nullptr) {
        if (IsSettingLine(line)) {
            if (number < INT_MAX) {
                ++number;
            }
            apply(number, line);
        }
    }
}

wchar_t* TrimTrailingBlanks(wchar_t* text)
{
    std::size_t length = std::wcslen(text);
    while (length > 0 &&
           (text[length - 1] == L' ' || text[length - 1] == L'\r' || text[length - 1] == L'\n')) {
        text[--length] = L'\0';
    }
    return text;
}
