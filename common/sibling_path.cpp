#include "common/sibling_path.h"

std::wstring SiblingPath(std::wstring_view modulePath, std::wstring_view fileName)
{
    const std::size_t slash = modulePath.rfind(L'\\');
    std::wstring path(slash == std::wstring_view::npos ? std::wstring_view{}
                                                       : modulePath.substr(0, slash + 1));
    path += fileName;
    return path;
}

std::wstring FolderOf(std::wstring_view path)
{
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring(L".")
                                            : std::wstring(path.substr(0, slash + 1));
}
