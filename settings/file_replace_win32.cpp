// Putting a freshly written file in the place of the old one in one step. The device's
// file system has a call of its own for this; desktop Win32 has MoveFileExW.
#include <windows.h>

#include "settings/editor.h"

bool ReplaceFileWithNew(const wchar_t* newFile, const wchar_t* path)
{
    return MoveFileExW(newFile, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}
