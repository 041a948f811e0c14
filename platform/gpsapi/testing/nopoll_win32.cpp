// Test only: a gpsapi.dll that has GPSOpenDevice and GPSCloseDevice but no GPSGetPosition.
// It notes its loading and each call, one word a line, in the file named by the
// environment variable GONDREL_GPSAPI_CALL_LOG, so a test can tell that this copy was
// loaded and that no device was opened.
#include <windows.h>

#include "platform/gpsapi/gpsapi.h"

namespace {

void Note(const char* word, DWORD length)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"GONDREL_GPSAPI_CALL_LOG", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return;
    }
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, word, length, &written, nullptr);
    CloseHandle(file);
}

template <std::size_t N>
void Note(const char (&line)[N])
{
    Note(line, N - 1);
}

int device;  // what GPSOpenDevice hands out: any non-null pointer

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Note("loaded\n");
    }
    return TRUE;
}

void* GPSAPI_CALL GPSOpenDevice(void*, void*, const wchar_t*, std::uint32_t)
{
    Note("GPSOpenDevice\n");
    return &device;
}

std::uint32_t GPSAPI_CALL GPSCloseDevice(void*)
{
    Note("GPSCloseDevice\n");
    return ERROR_SUCCESS;
}

}  // extern "C"
