// The launch arguments must reach the settings loader exactly as given: the start-up code
// of the C runtime drops every blank after the program name, which would turn a command
// line of one space (not empty: the port name becomes empty) into an empty one.
#include "locator/command_line.h"

#include <gtest/gtest.h>

#include <string>

TEST(SkipProgramName, TakesEverythingAfterTheNameAndOneBlank)
{
    struct Case {
        const char* legend;
        const wchar_t* commandLine;
        const wchar_t* arguments;
    };
    const Case cases[] = {
        {"plain name", L"gondrel.exe COM5: n 0 0 1 0", L"COM5: n 0 0 1 0"},
        {"quoted name with spaces", L"\"C:\\Program Files\\g\\gondrel.exe\" API s 1 0 0 1",
         L"API s 1 0 0 1"},
        {"one space as arguments", L"gondrel.exe  ", L" "},
        {"quoted, one space as arguments", L"\"gondrel.exe\"  ", L" "},
        {"leading space kept", L"\"gondrel.exe\"  COM1: n", L" COM1: n"},
        {"tab after the name", L"gondrel.exe\tAPI", L"API"},
        {"name only", L"gondrel.exe", L""},
        {"quoted name only", L"\"gondrel.exe\"", L""},
        {"one blank only", L"gondrel.exe ", L""},
        {"unclosed quotation mark", L"\"gondrel.exe API", L""},
        {"empty command line", L"", L""},
        {"quote glued to arguments", L"\"g.exe\"API n", L"API n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::wstring(SkipProgramName(c.commandLine)), std::wstring(c.arguments))
            << c.legend;
    }
}
