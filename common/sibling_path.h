#pragma once
// Paths of files that live beside another file, such as the running program.
#include <string>
#include <string_view>

// `modulePath` with everything after its last backslash replaced by `fileName`; a path
// without a backslash is replaced whole.
std::wstring SiblingPath(std::wstring_view modulePath, std::wstring_view fileName);
