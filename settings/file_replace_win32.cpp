// Putting a freshly written file in the place of the old one in one step. The device's
// file system has a call of its own for this; desktop Win32 has MoveFileExW.
#include <windows.h>

#include "common/sharing_retry_win32.h"
#include "settings/editor.h"

bool ReplaceFileWithNew(const wchar_t* newFile, const wchar_t* path)
{
    const TryResult replaced = RetryWhileInUse(
        [newFile, path] {
            if (MoveFileExW(newFile, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                return TryResult::Done;
            }
            // A program reading the old file keeps it in place until it closes it, which the
            // system reports as "access denied" (or as a sharing violation). A lack of rights
            // would give the same answer, but the caller has made sure of them already.
            const DWORD error = GetLastError();
            return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                       ? TryResult::InUse
                       : TryResult::Failed;
        },
        kSystemClock);
    return replaced == TryResult::Done;
}
