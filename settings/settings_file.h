#pragma once
// What the settings editor reads and writes, as pure functions of the values its window
// shows: the setting lines it loads, the pieces of "settings.ini" and of a shortcut file.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The values of the editor's controls. mapTypeIndex is the map type box's selection:
// -1 none, 0 Normal, 1 Satellite, 2 Hybrid, 3 Physical. The initial values are those of
// the window template (empty port box, nothing selected, every box unchecked).
struct EditorValues {
    std::wstring gpsPort;
    int mapTypeIndex = -1;
    bool liteMap = false;
    bool bluetooth = false;
    bool coordinatesOnly = false;
    bool verifyGpsData = false;
};

// The editor's own defaults when there is no "settings.ini": "API", Normal, lite map on.
EditorValues EditorDefaults();

// Applies setting line `number` (1 to 6) of "settings.ini" as the editor loads it: the
// port trimmed but not cut, the map type by its first character (n s h p, anything else
// Normal), the flags on for a first character "1".
void ApplyEditorSettingLine(EditorValues& values, int number, wchar_t* line);

// Reads all setting lines of the open "settings.ini" into `values` with the line rules and
// the 72-character line buffer of Gondrel's reader. Start from EditorValues{} (the window
// template) when the file opened, and use EditorDefaults() when it did not.
void ReadEditorSettingsFile(EditorValues& values, std::FILE* file);

// The map type letter rule: no selection or 0 "n", 1 "s", 2 "h", 3 "p".
wchar_t MapTypeLetter(int mapTypeIndex);

// The pieces of "settings.ini" in writing order, each converted and written on its own;
// line ends are "\n" pieces (a text-mode stream stores CR LF on Windows). `comments` are
// the editor's strings 114 to 119. The port is cut to its first 71 characters.
std::vector<std::wstring> SettingsFilePieces(const EditorValues& values,
                                             const std::array<std::wstring, 6>& comments);

// The shortcut's target: `modulePath` with everything after its last backslash replaced
// by "Gondrel.exe" (a path without a backslash is replaced whole).
std::wstring ShortcutTargetPath(std::wstring_view modulePath);

// The pieces of a shortcut file: length digits, "#", the quoted target, a space and the six
// launch arguments; no line end. The port is cut to its first 259 characters.
std::vector<std::wstring> ShortcutFilePieces(std::wstring_view targetPath,
                                             const EditorValues& values);

// Why a GPS port cannot be saved, or None. One check serves both saves: a control
// character (below U+0020, or U+007F) would split the port's line in "settings.ini" or
// break the shortcut's command line. "settings.ini" also takes no port that its readers
// would skip or read as empty (empty, only spaces, '#' first), since every later value
// would then move up one setting line; a shortcut takes no space, which would end the
// first launch argument, but an empty port is fine there.
enum class PortProblem { None, ControlCharacter, Empty, OnlySpaces, Comment, ContainsSpace };
enum class PortUse { SettingsFile, Shortcut };
PortProblem CheckPort(std::wstring_view gpsPort, PortUse use);

// The editor's string that names the problem to the user; 0 for None.
unsigned PortProblemText(PortProblem problem);

// A shortcut name that stays a plain file name inside the programs folder: not empty, no
// \ / : * ? " < > | or control characters, not "." or "..", not a reserved device name
// (CON PRN AUX NUL COM1-9 LPT1-9 in any case, with or without an extension), and
// folder + "\" + name + ".lnk" within `capacity` characters (the terminator not counted).
bool IsValidShortcutName(std::wstring_view name, std::wstring_view programsFolder,
                         std::size_t capacity);
