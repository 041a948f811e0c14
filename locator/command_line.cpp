/*
 * Walks one pointer past the program name, so the result points into the caller's own text.
 */
#include "locator/command_line.h"

namespace {
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
}  // namespace

const wchar_t* SkipProgramName(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') {
            ++p;
        }
        // Without a closing quotation mark, p is at the terminator and must stay there, giving
        // empty arguments.
        if (*p == L'"') {
            ++p;
        }
    } else {
        while (*p != L'\0' && !IsBlank(*p)) {
            ++p;
        }
    }
    if (IsBlank(*p)) {
        ++p;
    }
    return p;
}
