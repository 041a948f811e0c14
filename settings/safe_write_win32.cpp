// A file written whole or not at all: a new file beside the old one takes its place only
// once every piece is in it, so a failed save never leaves a cut file behind.
#include <windows.h>

#include <cstdio>
#include <io.h>
#include <string>

#include "common/sharing_retry_win32.h"
#include "settings/editor.h"
#include "settings/write_piece.h"

namespace {

// The new file is the target's name with this added: the same name at every save of that
// target, made anew each time, so a save that was cut short (the editor killed, the device
// switched off) leaves one stray file at most, which the next save of it takes over.
constexpr wchar_t kNewFileSuffix[] = L".tmp";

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
    // A program that holds the file without sharing it (a save of its own swapping it in)
    // lets go of it in a moment; meanwhile the open says nothing about the rights.
    const TryResult opened = RetryWhileInUse(
        [path] {
            HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                return GetLastError() == ERROR_SHARING_VIOLATION ? TryResult::InUse
                                                                 : TryResult::Failed;
            }
            CloseHandle(file);
            return TryResult::Done;
        },
        kSystemClock);
    return opened == TryResult::Done;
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
    const std::wstring newFile = std::wstring(path) + kNewFileSuffix;
    // An earlier save's stray file is emptied and written anew.
    std::FILE* file = _wfopen(newFile.c_str(), mode == FileMode::Text ? L"wt" : L"wb");
    if (file == nullptr) {
        return false;
    }
    if (!WriteAndClose(file, pieces) || !ReplaceFileWithNew(newFile.c_str(), path)) {
        DeleteFileW(newFile.c_str());
        return false;
    }
    return true;
}
