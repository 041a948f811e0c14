// "settings.ini" as both programs read it: any bytes, through the 72-character line buffer,
// into Gondrel's fixed-size record and the editor's values, then written out again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "locator/launch_settings.h"
#include "settings/settings_file.h"

namespace {

struct Readers {
    LaunchSettings gondrel;
    EditorValues editor;
};

void ApplyToBoth(Readers& readers, int number, wchar_t* line)
{
    if (std::wcslen(line) > 71) {
        __builtin_trap();  // one read never takes more than 71 characters
    }
    ApplySettingLine(readers.gondrel, number, line);       // leaves the line as it is
    ApplyEditorSettingLine(readers.editor, number, line);  // trims it in place
}

template <std::size_t N>
void RequireTerminated(const wchar_t (&field)[N])
{
    if (std::wmemchr(field, L'\0', N) == nullptr) {
        __builtin_trap();
    }
}

// The input as an open text file. glibc's fmemopen streams refuse wide orientation (fwide
// gives -1 and fgetws crashes on them), so the bytes go into an anonymous in-memory file.
std::FILE* OpenAsFile(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("settings.ini", 0);
    if (fd < 0) {
        return nullptr;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) {
            close(fd);
            return nullptr;
        }
        written += static_cast<std::size_t>(n);
    }
    std::FILE* file = lseek(fd, 0, SEEK_SET) == 0 ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

const std::array<std::wstring, 6> comments{L"GPS port",  L"Map type",         L"Lite map",
                                           L"Bluetooth", L"Coordinates only", L"Verify GPS data"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = OpenAsFile(data, size);
    if (file == nullptr) {
        return 0;
    }
    Readers readers;
    ReadSettingLines(file, [&](int number, wchar_t* line) { ApplyToBoth(readers, number, line); });
    std::fclose(file);

    RequireTerminated(readers.gondrel.gpsPort);
    RequireTerminated(readers.gondrel.mapType);
    if (readers.editor.mapTypeIndex < -1 || readers.editor.mapTypeIndex > 3) {
        __builtin_trap();
    }
    if (CheckPort(readers.editor.gpsPort, PortUse::SettingsFile) == PortProblem::None &&
        SettingsFilePieces(readers.editor, comments).size() != 30) {
        __builtin_trap();
    }
    return 0;
}
