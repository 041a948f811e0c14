// The launch arguments and the setting lines of "settings.ini" as Gondrel applies them.
#include "locator/launch_settings.h"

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
    ReadSettingLines(file,
                     [&](int number, wchar_t* line) { ApplySettingLine(settings, number, line); });
}
