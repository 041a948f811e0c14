// Text in and out of the window driver: results go to stdout as UTF-8 bytes (WriteFile, so
// pipes and files get exactly those bytes), and text arguments arrive percent-encoded UTF-8.
#pragma once
#include <windows.h>
#include <string>

void WriteOut(const std::wstring& text);
void WriteLine(const std::wstring& text);
void WriteErr(const std::wstring& text);

// While a capture is on, WriteOut, WriteLine and WriteErr collect their UTF-8 bytes here
// instead of writing them, so that serve mode can frame one command's answer.
struct CapturedOutput {
    std::string out;
    std::string err;
};
void BeginCapture(CapturedOutput* capture);
void EndCapture();

// Bytes as they are, to the real standard output.
void WriteRaw(const std::string& bytes);

// Tabs, line breaks and backslashes as \t, \n, \r, \\ so that one record stays one line.
std::wstring EscapeField(const std::wstring& text);

// UTF-8 bytes as text.
std::wstring FromUtf8(const std::string& bytes);

// "%XX" sequences become bytes; the bytes are then read as UTF-8.
std::wstring DecodeArgument(const wchar_t* argument);

// Numbers in decimal or with 0x; false for anything else.
bool ParseNumber(const wchar_t* text, unsigned long long* value);
bool ParseWindow(const wchar_t* text, HWND* window);

// A control id: a number, or one of the dialog answers OK, CANCEL, YES, NO, ABORT, RETRY,
// IGNORE (with or without the ID prefix).
bool ParseControlId(const wchar_t* text, int* id);

std::wstring FormatHandle(const void* handle);
