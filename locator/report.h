#pragma once
// The fix wait and the location report, run on the position worker's thread.
#include <windows.h>

#include "locator/position_sample.h"

// False after one wait step (lamp blink and 500 ms sleep) for a sample that is not an
// acceptable fix. True once the run's report is done: the text is on the clipboard and
// the user has dismissed the message, or copying failed and the user has seen why.
bool ReportPosition(const PositionSample& sample);

// Puts a copy of `text` on the clipboard as CF_UNICODETEXT, with `owner` as the
// clipboard's owner. Waits a little while another program holds the clipboard open.
// False when nothing was put there.
bool CopyToClipboard(const wchar_t* text, HWND owner);
