#pragma once
// The setting lines of "settings.ini" as both programs read them: which lines count, how
// they are read, and the blanks that end a line.
#include <cstdio>

#include "common/function_ref.h"

// True for a setting line of "settings.ini": its first character is not '#', '\n' or '\r'.
bool IsSettingLine(const wchar_t* line);

// Calls apply(number, line) for every setting line of the open text file, numbered
// from 1, reading at most 71 characters per read like the device's 72-character buffer. A
// UTF-8 byte-order mark at the very start of the file is skipped.
using SettingLineSink = FunctionRef<void(int number, wchar_t* line)>;
void ReadSettingLines(std::FILE* file, SettingLineSink apply);

// Removes trailing spaces, carriage returns and line feeds in place; returns `text`.
wchar_t* TrimTrailingBlanks(wchar_t* text);
