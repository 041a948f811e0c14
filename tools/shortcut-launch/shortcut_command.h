#pragma once
// A shortcut file of the handheld's shell: "<length>#<command>", where the command is the
// quoted target path followed by a space and the program's arguments, and the length
// counts the characters of the quoted target alone.
#include <string>
#include <string_view>

struct ShortcutCommand {
    std::wstring target;     // without its quotation marks
    std::wstring arguments;  // as written after the space, possibly empty
};

// False for a file that does not have that form: no digits, no "#", a length longer than
// the command, or a target that is not quoted.
bool ParseShortcutCommand(std::wstring_view file, ShortcutCommand& command);
