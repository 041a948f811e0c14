/*
 * Checks how launch settings are filled from defaults, from a command line and from a settings
 * file. Each case starts from a fresh LaunchSettings, applies one input, and compares the Describe
 * text of the result with that of a LaunchExpectation, so fields the input does not reach must
 * still show their defaults. Arguments and file lines carry the same six settings in the same
 * order, but a map type or flag goes by the last character of its argument and by the first
 * character of its line.
 */
#include "locator/launch_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/describe_settings.h"
#include "tests/unit/temp_text_file.h"

namespace {

// The values stand in the order of the setting lines: port, map type, lite map, Bluetooth,
// coordinates only, verify. The last one is on by default, so a case that turns verification off
// must say so.
constexpr LaunchExpectation kDefaults{L"API", L"n", false, false, false, true};

TEST(LaunchSettings, DefaultsAreGondrels)
{
    EXPECT_EQ(Describe(LaunchSettings{}), Describe(kDefaults));
}

struct ArgumentsCase {
    const char* legend;
    const wchar_t* commandLine;
    LaunchExpectation expected;
};

TEST(LaunchArguments, EachArgumentSetsItsField)
{
    // Every single space ends an argument, so two in a row enclose an empty one. An empty port
    // argument clears the port, while an empty map argument keeps "n". A port with a space moves
    // everything along: "COM 1: n 0 0 0 1" gives port "COM", map ":" from "1:", then the flags n,
    // 0, 0, 0, all off; the final 1 is a seventh argument and is ignored. In "API sh 10 01" the
    // last characters count: map "h", lite off, Bluetooth on.
    const ArgumentsCase cases[] = {
        {"editor's example", L"API n 0 0 0 1", {L"API", L"n", false, false, false, true}},
        {"every flag set", L"COM1: s 1 1 1 0", {L"COM1:", L"s", true, true, true, false}},
        {"one space", L" ", {L"", L"n", false, false, false, true}},
        {"port and map only", L"COM3: h", {L"COM3:", L"h", false, false, false, true}},
        {"one-letter port", L"X", {L"X", L"n", false, false, false, true}},
        {"last character counts", L"API sh 10 01", {L"API", L"h", false, true, false, true}},
        {"empty map argument", L"API  1 1 1 1", {L"API", L"n", true, true, true, true}},
        {"leading space", L" s", {L"", L"s", false, false, false, true}},
        {"port with a space shifts",
         L"COM 1: n 0 0 0 1",
         {L"COM", L":", false, false, false, false}},
        {"arguments after the sixth",
         L"API p 1 0 0 1 0 0",
         {L"API", L"p", true, false, false, true}},
        {"trailing space", L"API p 0 1 0 1 ", {L"API", L"p", false, true, false, true}},
        {"flag other than 1", L"API n x 2 y 0", {L"API", L"n", false, false, false, false}},
        {"port of 12 cut to 9", L"COM12345678X n", {L"COM123456", L"n", false, false, false, true}},
        {"port of exactly 9", L"123456789 h", {L"123456789", L"h", false, false, false, true}},
    };
    for (const ArgumentsCase& c : cases) {
        LaunchSettings settings;
        ReadLaunchArguments(settings, c.commandLine);
        EXPECT_EQ(Describe(settings), Describe(c.expected)) << c.legend;
    }
}

TEST(LaunchArguments, LongPortNeverOverrunsTheRecord)
{
    // The map type is checked as well as the port: the 291 characters cut from the port must
    // neither spill into the next field nor be taken for the next argument.
    LaunchSettings settings;
    ReadLaunchArguments(settings, std::wstring(300, L'P') + L" s");
    EXPECT_EQ(std::wstring(settings.gpsPort), std::wstring(9, L'P'));
    EXPECT_EQ(std::wstring(settings.mapType), L"s");
}

TEST(SettingLines, ApplyAsGondrelReadsThem)
{
    // The number picks the field, and numbers outside 1 to 6 change nothing. The port is cut to
    // nine characters before trailing blanks go: "COM1:    X" has ten, loses the X, and trims to
    // "COM1:". A flag is on only if its first character is 1, so "10" is on and " 1" is off.
    const struct {
        const char* legend;
        int number;
        const wchar_t* line;
        LaunchExpectation expected;
    } cases[] = {
        {"port trimmed", 1, L"COM1:   \r\n", {L"COM1:", L"n", false, false, false, true}},
        {"port of 12 keeps 9",
         1,
         L"COM12345678X\n",
         {L"COM123456", L"n", false, false, false, true}},
        {"cut before trim", 1, L"COM1:    X\n", {L"COM1:", L"n", false, false, false, true}},
        {"blank port", 1, L"   \r\n", {L"", L"n", false, false, false, true}},
        {"map letter", 2, L"h\n", {L"API", L"h", false, false, false, true}},
        {"any map character", 2, L"Xyz\n", {L"API", L"X", false, false, false, true}},
        {"lite on", 3, L"1\r\n", {L"API", L"n", true, false, false, true}},
        {"bluetooth by first character", 4, L"10\n", {L"API", L"n", false, true, false, true}},
        {"coordinates only", 5, L"1", {L"API", L"n", false, false, true, true}},
        {"space before 1 is off", 6, L" 1\n", {L"API", L"n", false, false, false, false}},
        {"seventh line ignored", 7, L"1\n", {L"API", L"n", false, false, false, true}},
        {"line zero ignored", 0, L"COM9:\n", {L"API", L"n", false, false, false, true}},
    };
    for (const auto& c : cases) {
        LaunchSettings settings;
        // ApplySettingLine gets a writable pointer, so it works on a copy, and the original
        // literal remains to show afterwards that the buffer was left as it was.
        std::wstring line(c.line);
        ApplySettingLine(settings, c.number, line.data());
        EXPECT_EQ(Describe(settings), Describe(c.expected)) << c.legend;
        EXPECT_EQ(line, c.line) << c.legend << ": the line is not changed";
    }
}

struct FileCase {
    const char* legend;
    std::string content;  // "\n" line ends; each case also runs with CR LF
    LaunchExpectation expected;
};

// The parameter is true for CR LF line ends and false for LF; the expected settings are the same
// for both.
class SettingsFile : public testing::TestWithParam<bool> {};

TEST_P(SettingsFile, ReadsSettingLinesInOrder)
{
    const bool crLf = GetParam();
    const std::string longComment = "#" + std::string(70, 'x');  // 71 characters: one whole read
    // Comments and empty lines do not advance the setting number. A line longer than 71 characters
    // arrives in pieces, and each piece is judged alone: after the long comment, "COM7:" on the
    // same line no longer begins with # and becomes the port. When the comment is exactly 71 long,
    // the remaining piece is a bare line end and counts as empty.
    const FileCase cases[] = {
        {"as the editor writes it",
         "# GPS port\nCOM2:\n# Map type\ns\n# Lite map\n1\n# Bluetooth\n1\n# Coordinates only\n0\n"
         "# Verify GPS data\n0\n",
         {L"COM2:", L"s", true, true, false, false}},
        {"empty file", "", kDefaults},
        {"comments and empty lines only", "# a\n\n#b\n\n\n", kDefaults},
        {"comments between do not shift",
         "COM4:\n\n# note\nh\n\n1\n",
         {L"COM4:", L"h", true, false, false, true}},
        {"fewer than six lines", "COM5:\np\n", {L"COM5:", L"p", false, false, false, true}},
        {"no final line end", "COM6:\nh\n0\n0\n1\n1", {L"COM6:", L"h", false, false, true, true}},
        {"space before a comment", " # port\nh\n", {L" # port", L"h", false, false, false, true}},
        {"trailing spaces of the port",
         "COM1:     \nn\n",
         {L"COM1:", L"n", false, false, false, true}},
        {"long port keeps 9", "COM123456789\nh\n", {L"COM123456", L"h", false, false, false, true}},
        {"rest of a long comment is a line",
         longComment + "COM7:\ns\n",
         {L"COM7:", L"s", false, false, false, true}},
        {"rest beginning with # is skipped",
         longComment + "#more\nCOM8:\n",
         {L"COM8:", L"n", false, false, false, true}},
        {"comment of exactly 71",
         longComment + "\nCOM9:\n",
         {L"COM9:", L"n", false, false, false, true}},
        {"lines after the sixth", "A\nh\n1\n1\n1\n1\n0\n0\n", {L"A", L"h", true, true, true, true}},
    };
    for (const FileCase& c : cases) {
        TempTextFile temp;
        // A fatal failure inside a helper only leaves the helper; this macro also ends the test,
        // so the settings are never read from a file that was not opened.
        ASSERT_NO_FATAL_FAILURE(OpenForReading(temp, crLf ? WithCrLf(c.content) : c.content));
        LaunchSettings settings;
        ReadSettingsFile(settings, temp.file);
        EXPECT_EQ(Describe(settings), Describe(c.expected)) << c.legend;
    }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, SettingsFile, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "CrLf" : "Lf";
                         });

}  // namespace
