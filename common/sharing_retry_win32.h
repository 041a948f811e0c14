#pragma once
// The retry of common/sharing_retry.h on the system's clock, for the Win32 shells of both
// programs: opening a file that a save is swapping, and swapping one that a reader has open.
#include <windows.h>

#include <cstdio>
#include <stdlib.h>

#include "common/sharing_retry.h"

inline const RetryClock kSystemClock{[] { return static_cast<std::uint64_t>(GetTickCount64()); },
                                     [](std::uint32_t ms) { Sleep(ms); }};

// _wfopen(path, mode), tried again while another program holds the file (a sharing
// violation); nullptr, as from _wfopen, when the file cannot be opened for any other reason
// or is still held after the retry time.
inline std::FILE* OpenWhenFree(const wchar_t* path, const wchar_t* mode)
{
    std::FILE* file = nullptr;
    RetryWhileInUse(
        [&] {
            file = _wfopen(path, mode);
            if (file != nullptr) {
                return TryResult::Done;
            }
            // The C runtime keeps the system's own reason beside errno, which says only
            // "access denied" for this and for a lack of rights alike.
            return _doserrno == ERROR_SHARING_VIOLATION ? TryResult::InUse : TryResult::Failed;
        },
        kSystemClock);
    return file;
}
