// Reading the setting lines of "settings.ini", shared by Gondrel and the settings editor.
#include "common/setting_lines.h"

#include <climits>
#include <cwchar>
#include <iterator>

bool IsSettingLine(const wchar_t* line)
{
    return line[0] != L'#' && line[0] != L'\n' && line[0] != L'\r';
}

void ReadSettingLines(std::FILE* file, SettingLineSink apply, void* context)
{
    // 72 characters with the terminator: one read takes at most 71 characters, and the
    // rest of a longer line comes with the next read as a line of its own.
    wchar_t line[72];
    int number = 0;
    while (std::fgetws(line, static_cast<int>(std::size(line)), file) != nullptr) {
        if (IsSettingLine(line)) {
            if (number < INT_MAX) {
                ++number;
            }
            apply(context, number, line);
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
