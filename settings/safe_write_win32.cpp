// A file written whole or not at all: a new file beside the old one takes its place only
// once every piece is in it, so a failed save never leaves a cut file behind.
#include <windows.h>

#include <cstdio>
#include <io.h>
#include <string>

#include "common/sibling_path.h"
#include "settings/editor.h"
#include "settings/write_piece.h"

namespace {

constexpr wchar_t kNewFilePrefix[] = L"gdl";

// Whether `path` may be replaced: a file that does not exist yet, or one that its owner
// could write. The swap itself needs only the folder's write access, so without this a
// read-only file would be replaced all the same (and come back writable).
bool MayReplace(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return false;
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

// Writes the pieces and makes sure they reached the disk. The C runtime's fclose may
// report success although its last flush failed (a full disk), so the flush, the stream's
// error flag and the system's flush are each checked before the close.
bool WriteAndClose(std::FILE* file, const std::vector<std::wstring>& pieces)
{
    bool written = WritePieces(pieces, file) && std::fflush(file) == 0 && std::ferror(file) == 0;
    if (written) {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
        written = handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != FALSE;
    }
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteFileWhole(const wchar_t* path, const std::vector<std::wstring>& pieces, FileMode mode)
{
    if (!MayReplace(path)) {
        return false;
    }
    wchar_t newFile[MAX_PATH] = L"";
    if (GetTempFileNameW(FolderOf(path).c_str(), kNewFilePrefix, 0, newFile) == 0) {
        return false;
    }
    std::FILE* file = _wfopen(newFile, mode == FileMode::Text ? L"wt" : L"wb");
    if (file == nullptr) {
        DeleteFileW(newFile);
        return false;
    }
    if (!WriteAndClose(file, pieces) || !ReplaceFileWithNew(newFile, path)) {
        DeleteFileW(newFile);
        return false;
    }
    return true;
}
