// The setting lines of "settings.ini" as both programs read them.
#include "common/setting_lines.h"

#include <gtest/gtest.h>

#include <clocale>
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

// Every setting line ReadSettingLines hands on, in order.
std::vector<SeenLine> ReadAll(std::FILE* file)
{
    std::vector<SeenLine> seen;
    ReadSettingLines(file, [&](int number, wchar_t* line) { seen.push_back({number, line}); });
    return seen;
}

TEST(SettingLines, ReadsAtMost71CharactersAtATime)
{
    // A line of 200 characters arrives as 71 + 71 + 58; the pieces are numbered like lines.
    TempTextFile temp;
    const std::string line(200, 'a');
    ASSERT_NO_FATAL_FAILURE(OpenForReading(temp, "#c\n" + line + "\nb\n", "w"));
    const std::vector<SeenLine> seen = ReadAll(temp.file);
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

// The locales the programs read in: the C library's own (Gondrel) and the user's (the
// editor) under msvcrt, where each byte is widened by its code page; natively a UTF-8
// locale, where the stream decodes the mark as one character.
std::vector<const char*> ReadingLocales()
{
#ifdef _WIN32
    return {"C", ""};
#else
    return {"C.UTF-8"};
#endif
}

struct ScopedLocale {
    std::string saved;
    explicit ScopedLocale(const char* name) : saved(std::setlocale(LC_CTYPE, nullptr))
    {
        EXPECT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name;
    }
    ~ScopedLocale() { std::setlocale(LC_CTYPE, saved.c_str()); }
};

TEST(SettingLines, ByteOrderMarkAtTheStartIsSkipped)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string line71(71, 'a');
    const struct {
        const char* legend;
        std::string bytes;
        std::vector<std::wstring> lines;  // the setting lines, numbered from 1
    } cases[] = {
        {"before the editor's comment",
         bom + "# GPS port\nCOM3:\n# Map type\ns\n",
         {L"COM3:\n", L"s\n"}},
        {"before the port line", bom + "COM4:\n1\n", {L"COM4:\n", L"1\n"}},
        {"before an empty line", bom + "\n1\n", {L"1\n"}},
        {"only the mark", bom, {}},
        {"the mark and no line end", bom + "1", {L"1"}},
        {"takes none of the first read's 71 characters",
         bom + line71 + "b\n",
         {std::wstring(71, L'a'), L"b\n"}},
        {"no mark: a short first line", "1\n0\n", {L"1\n", L"0\n"}},
        {"no mark: the first read still 71 characters",
         line71 + "b\n",
         {std::wstring(71, L'a'), L"b\n"}},
        {"no mark: a file of two characters", "ab", {L"ab"}},
    };
    for (const char* locale : ReadingLocales()) {
        ScopedLocale scoped(locale);
        for (const auto& c : cases) {
            TempTextFile temp;
            ASSERT_NO_FATAL_FAILURE(OpenForReading(temp, c.bytes));
            const std::vector<SeenLine> seen = ReadAll(temp.file);
            std::vector<std::wstring> texts;
            for (std::size_t i = 0; i < seen.size(); ++i) {
                EXPECT_EQ(seen[i].number, static_cast<int>(i) + 1) << c.legend;
                texts.push_back(seen[i].text);
            }
            EXPECT_EQ(texts, c.lines) << c.legend << " in locale \"" << locale << "\"";
        }
    }
}

TEST(SettingLines, ByteOrderMarkLaterOnStaysPartOfItsLine)
{
    for (const char* locale : ReadingLocales()) {
        ScopedLocale scoped(locale);
        TempTextFile temp;
        ASSERT_NO_FATAL_FAILURE(OpenForReading(temp, "#\n\xEF\xBB\xBFx\n"));
        const std::vector<SeenLine> seen = ReadAll(temp.file);
        ASSERT_EQ(seen.size(), 1u) << locale;
        EXPECT_NE(seen[0].text, L"x\n") << locale;
        EXPECT_EQ(seen[0].text.back(), L'\n') << locale;
    }
}

#ifndef _WIN32
TEST(SettingLines, UndecodableBytesInTheFirstLineEndTheReading)
{
    // In a UTF-8 locale a stray byte makes the read fail with an error part-way through
    // the first line; the reading ends there, as it does for any later line.
    const std::string first = std::string(64, 'P') + "\xB9" + "PP\n";
    for (const std::string& text : {first, "PPP" + first, std::string("COM1:\n") + first}) {
        ScopedLocale locale("C.UTF-8");
        TempTextFile temp;
        ASSERT_NO_FATAL_FAILURE(OpenForReading(temp, text));
        const std::vector<SeenLine> seen = ReadAll(temp.file);
        for (const SeenLine& line : seen) {
            EXPECT_EQ(line.text.find(L'P'), std::wstring::npos) << "a line of the broken read";
        }
    }
}
#endif

}  // namespace
