// Reading "<length>#\"<target>\" <arguments>" as the shell does: the length, not the
// quotation marks, says where the target ends.
#include "shortcut_command.h"

#include <cwctype>

bool ParseShortcutCommand(std::wstring_view file, ShortcutCommand& command)
{
    std::size_t length = 0;
    std::size_t at = 0;
    while (at < file.size() && std::iswdigit(file[at])) {
        length = length * 10 + (file[at] - L'0');
        // Checked after each digit, so a long run of digits is refused before the product can
        // overflow.
        if (length > file.size()) {
            return false;
        }
        ++at;
    }
    if (at == 0 || at >= file.size() || file[at] != L'#') {
        return false;
    }
    const std::wstring_view rest = file.substr(at + 1);
    // At least 2 for the two quotation marks, which also keeps length - 2 from wrapping.
    if (length < 2 || length > rest.size() || rest.front() != L'"' || rest[length - 1] != L'"') {
        return false;
    }
    // For 6#"\a.b" -x the target is \a.b and the arguments are -x.
    command.target = rest.substr(1, length - 2);
    std::wstring_view arguments = rest.substr(length);
    // Only one space separates; further ones belong to the arguments.
    if (!arguments.empty() && arguments.front() == L' ') {
        arguments.remove_prefix(1);
    }
    command.arguments = arguments;
    return true;
}
