// The setting lines of "settings.ini" as both programs read them.
#include "common/setting_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/temp_text_file.h"

namespace {

TEST(TrimTrailingBlanks, RemovesSpacesCarriageReturnsAndLineFeedsOnly)
{
    const struct {
        const char* legend;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {"spaces, CR and LF", L"COM1:  \r\n", L"COM1:"},
        {"empty", L"", L""},
        {"only blanks", L" \r \n ", L""},
        {"tabs stay", L"a\t \t\n", L"a\t \t"},
        {"leading space stays", L"  a", L"  a"},
        {"inner blanks stay", L"a \r\nb", L"a \r\nb"},
    };
    for (const auto& c : cases) {
        std::wstring buffer(c.text);
        wchar_t* text = buffer.data();
        EXPECT_EQ(TrimTrailingBlanks(text), text) << c.legend;
        EXPECT_STREQ(text, c.expected) << c.legend;
    }
}

TEST(SettingLines, OnlyTheFirstCharacterDecides)
{
    EXPECT_FALSE(IsSettingLine(L"# GPS port\n"));
    EXPECT_FALSE(IsSettingLine(L"\n"));
    EXPECT_FALSE(IsSettingLine(L"\r\n"));
    EXPECT_TRUE(IsSettingLine(L" # comment after a space\n"));
    EXPECT_TRUE(IsSettingLine(L"1"));
}

struct SeenLine {
    int number;
    std::wstring text;
};

void Collect(void* context, int number, wchar_t* line)
{
    static_cast<std::vector<SeenLine>*>(context)->push_back({number, line});
}

TEST(SettingLines, ReadsAtMost71CharactersAtATime)
{
    // A line of 200 characters arrives as 71 + 71 + 58; the pieces are numbered like lines.
    TempTextFile temp;
    const std::string line(200, 'a');
    ASSERT_NO_FATAL_FAILURE(OpenForReading(temp, "#c\n" + line + "\nb\n", "w"));
    std::vector<SeenLine> seen;
    ReadSettingLines(temp.file, Collect, &seen);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, std::wstring(71, L'a'));
    EXPECT_EQ(seen[1].text, std::wstring(71, L'a'));
    // Written and read in text mode, the line end reads back as LF alone in both trees.
    EXPECT_EQ(seen[2].text, std::wstring(58, L'a') + L"\n");
    EXPECT_EQ(seen[3].text, L"b\n");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)].number, i + 1);
    }
}

}  // namespace
