#pragma once
// The process-wide records of one run of gondrel.exe. Only the Win32 shell includes this
// header.
#include <windows.h>

#include <atomic>

#include "locator/launch_settings.h"

struct RunState {
    HINSTANCE instance = nullptr;      // loads every string and bitmap
    const wchar_t* commandLine = L"";  // the launch arguments exactly as given, not owned
    wchar_t errorCaption[16] = {};     // "Error!", caption of every error message box
    // Recorded by the dialog procedure for every message, read by the worker threads.
    std::atomic<HWND> statusWindow{nullptr};
    HBITMAP lampGreen = nullptr;  // held until the program ends
    HBITMAP lampRed = nullptr;
    // Set once by the Stop button on the window thread, read by the worker before every
    // sample: atomic, so the worker always sees the current value.
    std::atomic<bool> stopRequest{false};
    bool radioSwitchedOn = false;  // this run asked for the radio on (even if that failed)
    int waitCounter = 0;           // step of the lamp's blinking, worker thread only
    wchar_t textBuffer[60] = {};   // scratch for texts loaded from the string table
};

extern RunState runState;
extern LaunchSettings launchSettings;
