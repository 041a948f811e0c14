// The fix wait and the location report: blink the lamp while no acceptable fix exists;
// for the first one put the coordinates text or the map link on the clipboard and say so.
#include "locator/report.h"

#include <cstring>
#include <cwchar>
#include <iterator>

#include "locator/fix_report.h"
#include "locator/run_state.h"
#include "locator/status_window.h"
#include "resources/gondrel_ids.h"

namespace {

constexpr DWORD kWaitStepMilliseconds = 500;
// Another program may hold the clipboard open for a moment: about a second of retries.
constexpr int kClipboardOpenTries = 20;
constexpr DWORD kClipboardRetryMilliseconds = 50;

// The message goes by SendDlgItemMessageW, so the worker waits here until the thread that owns the
// status window has handled it. The control does not take over the bitmap, which lets the same two
// pictures be set again and again.
void SetLamp(HBITMAP picture)
{
    SendDlgItemMessageW(runState.statusWindow.load(), IDC_LAMP, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(picture));
}

bool OpenClipboardPatiently(HWND owner)
{
    for (int attempt = 0; attempt < kClipboardOpenTries; ++attempt) {
        // The first try comes without a pause, so 20 tries sleep at most 19 times 50 ms, 950 ms in
        // all.
        if (attempt > 0) {
            Sleep(kClipboardRetryMilliseconds);
        }
        if (OpenClipboard(owner) != FALSE) {
            return true;
        }
    }
    return false;
}

void WaitStep()
{
    switch (NextWaitStep(runState.waitCounter)) {
    case LampPicture::Red:
        SetLamp(runState.lampRed);
        break;
    case LampPicture::Green:
        SetLamp(runState.lampGreen);
        break;
    case LampPicture::Unchanged:
        break;
    }
    // The sleep also follows an unchanged lamp, so it paces the wait whichever picture was chosen.
    Sleep(kWaitStepMilliseconds);
}

}  // namespace

bool CopyToClipboard(const wchar_t* text, HWND owner)
{
    // The count includes the terminating zero that CF_UNICODETEXT needs: "AB" takes 3 characters
    // of 2 bytes, 6 bytes.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes);
    if (block == nullptr) {
        return false;
    }
    void* copy = LocalLock(block);
    if (copy == nullptr) {
        LocalFree(block);
        return false;
    }
    std::memcpy(copy, text, bytes);
    LocalUnlock(block);

    // The block is filled before the clipboard is opened, so running out of memory leaves the old
    // contents alone and other programs are locked out only briefly.
    if (!OpenClipboardPatiently(owner)) {
        LocalFree(block);
        return false;
    }
    // Once SetClipboardData has taken the block it belongs to the clipboard.
    const bool handedOver =
        EmptyClipboard() != FALSE && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!handedOver) {
        LocalFree(block);
    }
    // Runs after a failed handover too, since an open clipboard would shut out every other
    // program.
    const bool closed = CloseClipboard() != FALSE;
    return handedOver && closed;
}

bool ReportPosition(const PositionSample& sample)
{
    if (!IsAcceptableFix(sample, launchSettings.verifyGpsData)) {
        WaitStep();
        return false;
    }
    SetLamp(runState.lampGreen);
    ShowStatus(IDS_SAVING);

    wchar_t coordinates[100];
    wchar_t link[256];
    // Points at one of the two local arrays, and message is switched together with it so that the
    // text shown matches what was copied.
    const wchar_t* report = coordinates;
    UINT message = IDS_COORDINATES_COPIED;
    if (launchSettings.coordinatesOnly) {
        ComposeCoordinatesText(sample, coordinates);
    } else {
        ComposeMapLink(sample, launchSettings, link);
        report = link;
        message = IDS_URL_COPIED;
    }

    const bool copied = CopyToClipboard(report, runState.statusWindow.load());
    LoadStringW(runState.instance, copied ? message : IDS_CLIPBOARD_FAILED, runState.textBuffer,
                std::size(runState.textBuffer));
    ShowStatus(0);
    if (copied) {
        wchar_t caption[60] = {};
        LoadStringW(runState.instance, IDS_SUCCESS_CAPTION, caption, std::size(caption));
        MessageBoxW(nullptr, runState.textBuffer, caption, MB_OK);
    } else {
        MessageBoxW(nullptr, runState.textBuffer, runState.errorCaption, MB_OK | MB_ICONERROR);
    }
    // A failed copy also ends the run, without another try.
    return true;
}
