#pragma once
// The launch arguments inside the full command line of the process.

// Returns the part of `commandLine` after the program name and the one blank that follows
// it. The program name is either quoted (up to the closing quotation mark) or runs up to
// the first space or tab. Nothing else is skipped, so a command line of the program name
// and two spaces gives launch arguments of one space.
const wchar_t* SkipProgramName(const wchar_t* commandLine);
