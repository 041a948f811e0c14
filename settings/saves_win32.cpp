// "Main config" and "Shortcut": the shown values into "settings.ini" or a Start-menu
// entry, each file written whole or not at all: a new file beside the old one takes its
// place only once every piece is in it, so a failed save never leaves a cut file behind.
#include "settings/saves.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <io.h>
#include <string>
#include <vector>

#include "common/sharing_retry_win32.h"
#include "resources/settings_ids.h"
#include "settings/editor_state.h"
#include "settings/editor_window.h"
#include "settings/settings_file.h"
#include "settings/shortcut_name_dialog.h"
#include "settings/write_piece.h"

namespace {

// The port box is read into a buffer of this many characters for each save.
constexpr std::size_t kSettingsPortCapacity = 72;  // as many as a line of "settings.ini" carries
constexpr std::size_t kShortcutPortCapacity = 260;

// The comment above each setting line, in file order.
constexpr std::array<UINT, 6> kCommentTexts{IDS_GPS_PORT,         IDS_MAP_TYPE,
                                            IDS_LITE_MAP,         IDS_BLUETOOTH,
                                            IDS_COORDINATES_ONLY, IDS_VERIFY_GPS_DATA};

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

// Moves `newFile` over `path` in one step, trying again for a moment while a reader has
// `path` open. The device's file system has a call of its own for this; desktop Win32 has
// MoveFileExW.
bool ReplaceFileWithNew(const wchar_t* newFile, const wchar_t* path)
{
    const TryResult replaced = RetryWhileInUse(
        [newFile, path] {
            if (MoveFileExW(newFile, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                return TryResult::Done;
            }
            // A program reading the old file keeps it in place until it closes it, which the
            // system reports as "access denied" (or as a sharing violation). A lack of rights
            // would give the same answer, but MayReplace has made sure of them already.
            const DWORD error = GetLastError();
            return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                       ? TryResult::InUse
                       : TryResult::Failed;
        },
        kSystemClock);
    return replaced == TryResult::Done;
}

// The pieces go to a new file beside `path`, named `path` with ".tmp" added, which then
// replaces `path` in one step. False, with `path` as it was and no new file left behind,
// when `path` is read-only or cannot be opened for writing, or when the new file cannot be
// made, written to the disk whole, or moved; a `path` that another program holds is waited
// for a moment first.
enum class FileMode { Text, Binary };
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

}  // namespace

void SaveConfiguration()
{
    HWND window = editorState.editorWindow;
    const EditorValues values = ReadControls(window, kSettingsPortCapacity);
    // A port line that readers skip or split would shift every later setting.
    if (const PortProblem problem = CheckPort(values.gpsPort, PortUse::SettingsFile);
        problem != PortProblem::None) {
        ShowWarning(window, PortProblemText(problem));
        return;
    }
    std::array<std::wstring, 6> comments;
    for (std::size_t i = 0; i < comments.size(); ++i) {
        comments[i] = LoadEditorText(kCommentTexts[i]);
    }
    if (!WriteFileWhole(editorState.settingsPath, SettingsFilePieces(values, comments),
                        FileMode::Text)) {
        ShowWarning(window, IDS_SETTINGS_NOT_SAVED);
        return;
    }
    ShowConfirmation(IDS_CONFIG_SAVED);
}

// The Start-menu entry starts Gondrel with the shown values as its launch arguments, under
// a name that the name dialog asks for.
void CreateShortcut()
{
    HWND window = editorState.editorWindow;
    editorState.shortcutPath[0] = L'\0';
    // Refused before the user names it: a space or a control character would break the
    // launch arguments.
    const EditorValues values = ReadControls(window, kShortcutPortCapacity);
    if (const PortProblem problem = CheckPort(values.gpsPort, PortUse::Shortcut);
        problem != PortProblem::None) {
        ShowWarning(window, PortProblemText(problem));
        return;
    }
    RunDialog(IDD_SHORTCUT_NAME, window, ShortcutNameDialogProc);
    if (editorState.shortcutPath[0] == L'\0') {
        return;  // cancelled
    }
    const std::wstring target = ShortcutTargetPath(EditorModulePath());
    if (!WriteFileWhole(editorState.shortcutPath, ShortcutFilePieces(target, values),
                        FileMode::Binary)) {
        ShowWarning(window, IDS_SHORTCUT_NOT_SAVED);
        return;
    }
    ShowConfirmation(IDS_SHORTCUT_SAVED);
}
