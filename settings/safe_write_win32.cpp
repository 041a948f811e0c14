// A file written whole or not at all: a new file beside the old one takes its place only
// once every piece is in it, so a failed save never leaves a cut file behind.
#include <windows.h>

#include <cstdio>
#include <string>

#include "settings/editor.h"
#include "settings/write_piece.h"

namespace {

constexpr wchar_t kNewFilePrefix[] = L"gdl";

// The folder of `path` with its backslash ("C:\\" for a file in a drive's root), or the
// current folder.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
}

}  // namespace

bool WriteFileWhole(const wchar_t* path, const std::vector<std::wstring>& pieces, FileMode mode)
{
    wchar_t newFile[MAX_PATH] = L"";
    if (GetTempFileNameW(FolderOf(path).c_str(), kNewFilePrefix, 0, newFile) == 0) {
        return false;
    }
    std::FILE* file = _wfopen(newFile, mode == FileMode::Text ? L"wt" : L"wb");
    if (file == nullptr) {
        DeleteFileW(newFile);
        return false;
    }
    bool written = WritePieces(pieces, file);
    written = std::fclose(file) == 0 && written;
    if (!written || !ReplaceFileWithNew(newFile, path)) {
        DeleteFileW(newFile);
        return false;
    }
    return true;
}
