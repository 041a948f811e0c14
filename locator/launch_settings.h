#pragma once
// The six launch settings of a run and their two formats: the launch arguments on the
// command line and the setting lines of "settings.ini".
#include <cstdio>
#include <string_view>

#include "common/setting_lines.h"

struct LaunchSettings {
    wchar_t gpsPort[10] =
        L"API";  // "API": the GPS driver; otherwise a serial device name such as "COM1:"
    wchar_t mapType[2] = L"n";
    bool liteMap = false;
    bool bluetooth = false;
    bool coordinatesOnly = false;
    bool verifyGpsData = true;
};

// Overwrites the settings that the launch arguments give (six values separated by single
// spaces); every space counts, so "" between two spaces is an empty argument. Argument 1
// always replaces gpsPort, cut to its first 9 characters like a port line.
void ReadLaunchArguments(LaunchSettings& settings, std::wstring_view commandLine);

// Applies setting line `number` (1 to 6; others are ignored) as Gondrel reads it: the
// port cut to 9 characters and then trimmed, the map type's first character, the flags
// on for a first character "1". The line itself is left as it is.
void ApplySettingLine(LaunchSettings& settings, int number, wchar_t* line);

// Reads all setting lines of the open "settings.ini" into the settings.
void ReadSettingsFile(LaunchSettings& settings, std::FILE* file);
