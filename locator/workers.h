#pragma once
// The two position workers: thread bodies that connect to their source, feed samples to
// ReportPosition until it is done or Stop is pressed, and end the status window.
#include <windows.h>

DWORD WINAPI GpsDriverWorker(LPVOID unused);
DWORD WINAPI SerialWorker(LPVOID unused);
