// The launch arguments and the setting lines of "settings.ini" as Gondrel reads them.
#include "locator/launch_settings.h"

#include <climits>
#include <cwchar>
#include <iterator>
#include <type_traits>

namespace {

// Copies at most the capacity of gpsPort minus its terminator (9 characters) and stops at
// a zero character, so a longer name keeps its first 9 characters, as a port line does.
void SetGpsPort(LaunchSettings& settings, std::wstring_view name)
{
    constexpr std::size_t room = std::extent_v<decltype(LaunchSettings::gpsPort)> - 1;
    std::size_t length = 0;
    while (length < name.size() && length < room && name[length] != L'\0') {
        settings.gpsPort[length] = name[length];
        ++length;
    }
    settings.gpsPort[length] = L'\0';
}

void SetMapType(LaunchSettings& settings, wchar_t letter)
{
    settings.mapType[0] = letter;
    settings.mapType[1] = L'\0';
}

bool* FlagOfPosition(LaunchSettings& settings, int position)
{
    switch (position) {
    case 3:
        return &settings.liteMap;
    case 4:
        return &settings.bluetooth;
    case 5:
        return &settings.coordinatesOnly;
    case 6:
        return &settings.verifyGpsData;
    default:
        return nullptr;
    }
}

void ApplyToSettings(void* context, int number, wchar_t* line)
{
    ApplySettingLine(*static_cast<LaunchSettings*>(context), number, line);
}

}  // namespace

void ReadLaunchArguments(LaunchSettings& settings, std::wstring_view commandLine)
{
    // Argument 1 runs to the first space and replaces the port whole, even when empty.
    SetGpsPort(settings, commandLine.substr(0, commandLine.find(L' ')));

    // The later arguments: every character overwrites its setting, so the last one stays.
    int position = 1;
    for (wchar_t c : commandLine) {
        if (c == L' ') {
            ++position;
            if (position > 6) {
                break;
            }
        } else if (position == 2) {
            SetMapType(settings, c);
        } else if (bool* flag = FlagOfPosition(settings, position)) {
            *flag = c == L'1';
        }
    }
}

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

void ApplySettingLine(LaunchSettings& settings, int number, wchar_t* line)
{
    switch (number) {
    case 1:
        // Cut after the 9th character first, then trim what is left.
        SetGpsPort(settings, line);
        TrimTrailingBlanks(settings.gpsPort);
        break;
    case 2:
        SetMapType(settings, line[0]);
        break;
    default:
        if (bool* flag = FlagOfPosition(settings, number)) {
            *flag = line[0] == L'1';
        }
        break;
    }
}

void ReadSettingsFile(LaunchSettings& settings, std::FILE* file)
{
    ReadSettingLines(file, ApplyToSettings, &settings);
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
