/*
 * Swaps a path's last component purely as text, without consulting the file system.
 */
#include "common/sibling_path.h"

std::wstring SiblingPath(std::wstring_view modulePath, std::wstring_view fileName)
{
    const std::size_t slash = modulePath.rfind(L'\\');
    // The + 1 keeps the backslash itself: "\a\b.exe" has it at 2 and leaves "\a\".
    std::wstring path(slash == std::wstring_view::npos ? std::wstring_view{}
                                                       : modulePath.substr(0, slash + 1));
    path += fileName;
    return path;
}
