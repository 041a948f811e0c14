// Files beside the running program: "settings.ini" beside gondrel.exe, gondrel.exe beside
// the settings editor.
#include "common/sibling_path.h"

#include <gtest/gtest.h>

#include <string>

// The last backslash itself is kept. Without it "C:\gondrel.exe" would give "C:settings.ini",
// which Windows resolves against the drive's current folder. A path with no backslash, even an
// empty one, has no folder to keep and gives the bare file name.
TEST(SiblingPath, ReplacesEverythingAfterTheLastBackslash)
{
    struct Case {
        const char* legend;
        const wchar_t* modulePath;
        const wchar_t* path;
    };
    const Case cases[] = {
        {"program folder", L"\\Program Files\\Gondrel\\gondrel.exe",
         L"\\Program Files\\Gondrel\\settings.ini"},
        {"drive root", L"C:\\gondrel.exe", L"C:\\settings.ini"},
        {"no backslash", L"gondrel.exe", L"settings.ini"},
        {"trailing backslash", L"C:\\dir\\", L"C:\\dir\\settings.ini"},
        {"empty path", L"", L"settings.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SiblingPath(c.modulePath, L"settings.ini"), std::wstring(c.path)) << c.legend;
    }
}
