/*
 * Checks that the editor's values survive the trip into "settings.ini" or a shortcut file and
 * back. Values builds an EditorValues, SettingsFilePieces or ShortcutFilePieces turns it into text
 * pieces, and Joined puts these together as the file would hold them. The text then goes through
 * the readers, ReadEditorSettingsFile for the editor and ReadSettingsFile or ReadLaunchArguments
 * for Gondrel, and the results are compared through Describe. The remaining tests cover the single
 * steps and the checks on ports and shortcut names that keep unreadable text out of those files.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locator/launch_settings.h"
#include "tests/unit/describe_settings.h"
#include "tests/unit/temp_text_file.h"

namespace {

const std::array<std::wstring, 6> comments{L"GPS port",  L"Map type",         L"Lite map",
                                           L"Bluetooth", L"Coordinates only", L"Verify GPS data"};

// Adds no separator: line ends, blanks and quotes have to be pieces themselves, or the joined text
// shows them missing.
std::wstring Joined(const std::vector<std::wstring>& pieces)
{
    std::wstring text;
    for (const std::wstring& piece : pieces) {
        text += piece;
    }
    return text;
}

// The pieces as WritePiece stores them: every value here is ASCII, one byte a character,
// written through a text-mode stream so that msvcrt ends the lines with CR LF.
void WriteAsTheEditorDoes(TempTextFile& temp, const std::vector<std::wstring>& pieces)
{
    const std::wstring text = Joined(pieces);
    // A failed ASSERT in OpenForReading leaves only that function, so callers wrap this one in
    // ASSERT_NO_FATAL_FAILURE before they touch temp.file.
    OpenForReading(temp, std::string(text.begin(), text.end()), "w");
}

// The arguments follow the order of the six setting lines. The last four are all bool, so swapping
// two of them compiles without complaint and changes what a case means.
EditorValues Values(std::wstring port, int mapTypeIndex, bool lite, bool bluetooth,
                    bool coordinates, bool verify)
{
    return EditorValues{std::move(port), mapTypeIndex, lite, bluetooth, coordinates, verify};
}

TEST(EditorValues, TemplateAndDefaults)
{
    // Index -1 stands for no map type selected. This blank state is the starting point of the line
    // tests below, whereas EditorDefaults already selects index 0 and the lite map.
    EXPECT_EQ(Describe(EditorValues{}), Describe(Values(L"", -1, false, false, false, false)));
    EXPECT_EQ(Describe(EditorDefaults()), Describe(Values(L"API", 0, true, false, false, false)));
}

TEST(EditorSettingLines, ApplyAsTheEditorLoadsThem)
{
    const struct {
        const char* legend;
        // Counts setting lines from 1; comment lines take no number.
        int number;
        const wchar_t* line;
        // Each case starts from a blank EditorValues, so the expected value differs from the blank
        // one only in the field that the line sets. For the map type and the boxes the first
        // character decides: "hx" is hybrid and "10" is checked, but " 1" is unchecked.
        EditorValues expected;
    } cases[] = {
        {"port trimmed", 1, L"COM1:   \r\n", Values(L"COM1:", -1, false, false, false, false)},
        {"long port shown whole", 1, L"COM123456789012\n",
         Values(L"COM123456789012", -1, false, false, false, false)},
        {"normal", 2, L"n\n", Values(L"", 0, false, false, false, false)},
        {"satellite", 2, L"s\r\n", Values(L"", 1, false, false, false, false)},
        {"hybrid by first character", 2, L"hx\n", Values(L"", 2, false, false, false, false)},
        {"physical with blanks", 2, L"p  \r\n", Values(L"", 3, false, false, false, false)},
        {"upper case is normal", 2, L"N\n", Values(L"", 0, false, false, false, false)},
        {"line of spaces is normal", 2, L"   \n", Values(L"", 0, false, false, false, false)},
        {"other letter is normal", 2, L"x\n", Values(L"", 0, false, false, false, false)},
        {"lite map", 3, L"1\n", Values(L"", -1, true, false, false, false)},
        {"bluetooth", 4, L"1\r\n", Values(L"", -1, false, true, false, false)},
        {"coordinates only", 5, L"10\n", Values(L"", -1, false, false, true, false)},
        {"verify", 6, L"1", Values(L"", -1, false, false, false, true)},
        {"space before 1 is unchecked", 6, L" 1\n", Values(L"", -1, false, false, false, false)},
        {"seventh line ignored", 7, L"1\n", Values(L"", -1, false, false, false, false)},
    };
    for (const auto& c : cases) {
        EditorValues values;
        // A copy, because a string literal cannot be handed over as a writable buffer.
        std::wstring line(c.line);
        ApplyEditorSettingLine(values, c.number, line.data());
        EXPECT_EQ(Describe(values), Describe(c.expected)) << c.legend;
    }
}

TEST(EditorSettingLines, FileWithOnlyThePortLine)
{
    TempTextFile temp;
    ASSERT_NO_FATAL_FAILURE(OpenForReading(temp, "# GPS port\nCOM3:\n"));
    EditorValues values;
    ReadEditorSettingsFile(values, temp.file);
    EXPECT_EQ(Describe(values), Describe(Values(L"COM3:", -1, false, false, false, false)));
}

TEST(MapTypeLetter, FollowsTheBoxOrder)
{
    // Indexes outside 0 to 3 fall back to normal, so a box without a selection still yields a
    // letter that can be written.
    EXPECT_EQ(MapTypeLetter(-1), L'n');
    EXPECT_EQ(MapTypeLetter(0), L'n');
    EXPECT_EQ(MapTypeLetter(1), L's');
    EXPECT_EQ(MapTypeLetter(2), L'h');
    EXPECT_EQ(MapTypeLetter(3), L'p');
    EXPECT_EQ(MapTypeLetter(4), L'n');
}

TEST(SettingsFilePieces, TwelveLinesWithEachLineEndAPieceOfItsOwn)
{
    const std::vector<std::wstring> pieces =
        SettingsFilePieces(Values(L"COM2:", 2, true, false, true, false), comments);
    // The joined text proves the content but not where it is divided; the checks on single pieces
    // below do that.
    EXPECT_EQ(
        Joined(pieces),
        L"# GPS port\nCOM2:\n# Map type\nh\n# Lite map\n1\n# Bluetooth\n0\n# Coordinates only\n1\n"
        L"# Verify GPS data\n0\n");
    // Six settings of five pieces each: "# ", the comment, a line end, the value, a line end. The
    // loop indexes up to piece 29, so a wrong size has to stop the test here.
    ASSERT_EQ(pieces.size(), 30u);
    for (std::size_t i = 0; i < pieces.size(); i += 5) {
        EXPECT_EQ(pieces[i], L"# ");
        // With five pieces to a setting, i / 5 is the setting's index: i = 10 compares piece 11
        // with comments[2], "Lite map".
        EXPECT_EQ(pieces[i + 1], comments[i / 5]);
        EXPECT_EQ(pieces[i + 2], L"\n");
        EXPECT_EQ(pieces[i + 4], L"\n");
    }
}

TEST(SettingsFilePieces, NoSelectionWritesNormalAndThePortIsCutTo71)
{
    const std::vector<std::wstring> pieces =
        SettingsFilePieces(Values(std::wstring(80, L'P'), -1, false, false, false, true), comments);
    EXPECT_EQ(pieces[3], std::wstring(71, L'P'));
    EXPECT_EQ(pieces[8], L"n");
    // An empty port still gets its own empty piece, which keeps the later indexes in place.
    EXPECT_EQ(SettingsFilePieces(Values(L"", 0, false, false, false, false), comments)[3], L"");
}

TEST(SettingsFilePieces, ReadBackByBothPrograms)
{
    // The two programs may load different values from the same text. Of 75 Q's the file holds 71,
    // all of which the editor shows, while Gondrel keeps 9. In the last case the setting lines are
    // s, 1, 0, 0, 1: the editor takes "1" as an unknown letter and selects normal, Gondrel keeps
    // it as it is, and no sixth line is left to set the GPS check.
    const struct {
        const char* legend;
        EditorValues saved;
        EditorValues editorLoads;
        LaunchExpectation gondrelLoads;
    } cases[] = {
        {"editor defaults",
         EditorDefaults(),
         EditorDefaults(),
         {L"API", L"n", true, false, false, false}},
        {"every box checked",
         Values(L"COM4:", 3, true, true, true, true),
         Values(L"COM4:", 3, true, true, true, true),
         {L"COM4:", L"p", true, true, true, true}},
        {"no selection loads as normal",
         Values(L"COM1:", -1, false, true, false, true),
         Values(L"COM1:", 0, false, true, false, true),
         {L"COM1:", L"n", false, true, false, true}},
        {"port of 71 and more",
         Values(std::wstring(75, L'Q'), 1, false, false, true, false),
         Values(std::wstring(71, L'Q'), 1, false, false, true, false),
         {L"QQQQQQQQQ", L"s", false, false, true, false}},
        {"trailing spaces of the port",
         Values(L"COM5:  ", 2, false, false, false, true),
         Values(L"COM5:", 2, false, false, false, true),
         {L"COM5:", L"h", false, false, false, true}},
        // An empty port line is skipped, so every later value moves up one setting line:
        // this is why CheckPort refuses an empty port for "settings.ini".
        {"empty port shifts",
         Values(L"", 1, true, false, false, true),
         Values(L"s", 0, false, false, true, false),
         {L"s", L"1", false, false, true, true}},
    };
    for (const auto& c : cases) {
        const std::vector<std::wstring> pieces = SettingsFilePieces(c.saved, comments);
        {
            TempTextFile temp;
            ASSERT_NO_FATAL_FAILURE(WriteAsTheEditorDoes(temp, pieces));
            EditorValues values;
            ReadEditorSettingsFile(values, temp.file);
            EXPECT_EQ(Describe(values), Describe(c.editorLoads)) << c.legend;
        }
        {
            // Written afresh, since the first reader has used up its stream. The enclosing blocks
            // close and remove one temporary file before the next is made.
            TempTextFile temp;
            ASSERT_NO_FATAL_FAILURE(WriteAsTheEditorDoes(temp, pieces));
            LaunchSettings settings;
            ReadSettingsFile(settings, temp.file);
            EXPECT_EQ(Describe(settings), Describe(c.gondrelLoads)) << c.legend;
        }
    }
}

// Only a backslash separates folders, so a path with slashes alone loses its whole folder part.
TEST(ShortcutTargetPath, GondrelBesideTheEditor)
{
    const struct {
        const char* legend;
        const wchar_t* modulePath;
        const wchar_t* expected;
    } cases[] = {
        {"device path", L"\\Program Files\\Gondrel\\settings.exe",
         L"\\Program Files\\Gondrel\\Gondrel.exe"},
        {"drive path", L"C:\\apps\\settings.exe", L"C:\\apps\\Gondrel.exe"},
        {"no backslash", L"settings.exe", L"Gondrel.exe"},
        {"slash is no separator", L"C:/apps/settings.exe", L"Gondrel.exe"},
        {"ends in a backslash", L"C:\\apps\\", L"C:\\apps\\Gondrel.exe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortcutTargetPath(c.modulePath), c.expected) << c.legend;
    }
}

TEST(ShortcutFilePieces, LengthQuotedTargetAndTheSixArguments)
{
    const std::wstring target = L"\\Program Files\\Gondrel\\Gondrel.exe";  // 34 characters
    const std::vector<std::wstring> pieces =
        ShortcutFilePieces(target, Values(L"COM1:", 1, true, false, false, true));
    // The number counts the target and its two quotes, 34 + 2 = 36, and leaves out the arguments.
    EXPECT_EQ(Joined(pieces), L"36#\"\\Program Files\\Gondrel\\Gondrel.exe\" COM1: s 1 0 0 1");
    const std::vector<std::wstring> expected{L"36", L"#\"", target, L"\" ", L"COM1:",
                                             L" ",  L"s",   L" ",   L"1",   L" ",
                                             L"0",  L" ",   L"0",   L" ",   L"1"};
    EXPECT_EQ(pieces, expected);
}

// A port of 300 characters leaves the length at 35 + 2 = 37. The port itself, piece 4, is cut to
// 259 characters.
TEST(ShortcutFilePieces, LengthDependsOnTheTargetOnly)
{
    const std::wstring target(35, L't');
    EXPECT_EQ(ShortcutFilePieces(target, EditorDefaults())[0], L"37");
    EXPECT_EQ(
        ShortcutFilePieces(target, Values(std::wstring(300, L'x'), 3, true, true, true, true))[0],
        L"37");
    EXPECT_EQ(
        ShortcutFilePieces(target, Values(std::wstring(300, L'x'), 3, true, true, true, true))[4],
        std::wstring(259, L'x'));
}

// Arguments are separated by blanks and known by position only. "COM 1:" therefore gives COM as
// the port and moves the rest up one place, so that the letter s lands on the lite map and
// unchecks it. An empty port leaves a leading blank, which reads back as an empty port without
// shifting anything.
TEST(ShortcutFilePieces, ArgumentsReadBackByGondrel)
{
    const struct {
        const char* legend;
        EditorValues values;
        LaunchExpectation expected;
    } cases[] = {
        {"editor defaults", EditorDefaults(), {L"API", L"n", true, false, false, false}},
        {"coordinates only keeps the map values",
         Values(L"COM7:", 2, true, true, true, true),
         {L"COM7:", L"h", true, true, true, true}},
        {"empty port",
         Values(L"", 0, false, false, false, true),
         {L"", L"n", false, false, false, true}},
        {"port with a space splits",
         Values(L"COM 1:", 1, true, true, true, true),
         {L"COM", L":", false, true, true, true}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> pieces = ShortcutFilePieces(L"\\G\\Gondrel.exe", c.values);
        // Drops the length, the opening quote, the target and the closing quote with its blank.
        // For the defaults "API n 1 0 0 0" remains.
        pieces.erase(pieces.begin(),
                     pieces.begin() + 4);  // the shell passes what follows the quoted target
        LaunchSettings settings;
        ReadLaunchArguments(settings, Joined(pieces));
        EXPECT_EQ(Describe(settings), Describe(c.expected)) << c.legend;
    }
}

// Control characters, those below 0x20 and 0x7F, are reported before any other problem: "\x01#" is
// not called a comment, nor "\n" blank. An empty port is refused for the settings file alone,
// where it would shift the later lines, and a blank within the port for the shortcut alone, where
// it would split the argument.
TEST(PortChecks, WhatEachFileCannotCarry)
{
    using enum PortProblem;
    const struct {
        const char* legend;
        // A std::wstring rather than a pointer, so that one case can carry a '\0' as part of the
        // port.
        std::wstring port;
        PortProblem settingsFile;
        PortProblem shortcut;
    } cases[] = {
        {"plain port", L"COM1:", None, None},
        {"empty", L"", Empty, None},
        {"only spaces: read back as empty", L"   ", OnlySpaces, ContainsSpace},
        {"comment", L"#COM1:", Comment, None},
        {"space before #", L" #", None, ContainsSpace},
        {"inner space", L"COM 1:", None, ContainsSpace},
        {"trailing spaces are trimmed by readers", L"COM1:  ", None, ContainsSpace},
        {"line break splits the line", L"COM1:\nx", ControlCharacter, ControlCharacter},
        {"carriage return first", L"\rCOM1:", ControlCharacter, ControlCharacter},
        {"tab", L"COM\t1:", ControlCharacter, ControlCharacter},
        {"lowest control character", std::wstring(L"COM1:") + L'\0', ControlCharacter,
         ControlCharacter},
        {"unit separator", L"COM1:\x1F", ControlCharacter, ControlCharacter},
        {"delete", L"COM1:\x7F", ControlCharacter, ControlCharacter},
        {"control character before #", L"\x01#", ControlCharacter, ControlCharacter},
        {"line break only: not taken for blank", L"\n", ControlCharacter, ControlCharacter},
        {"printable neighbours of the controls", L"! ~\x80", None, ContainsSpace},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckPort(c.port, PortUse::SettingsFile), c.settingsFile) << c.legend;
        EXPECT_EQ(CheckPort(c.port, PortUse::Shortcut), c.shortcut) << c.legend;
    }
}

// Device names are recognised in either case and by the part before the first dot, less its
// trailing spaces: "prn  .x" and "LPT9.a.b" are refused. Whole names count, so "console" and
// "COM10" pass.
TEST(ShortcutName, StaysAPlainFileNameInTheProgramsFolder)
{
    const std::wstring folder = L"\\Windows\\Start Menu\\Programs";
    const struct {
        const char* legend;
        std::wstring name;
        bool valid;
    } cases[] = {
        {"plain name", L"Gondrel map", true},
        {"dots and digits", L"v1.2 coords", true},
        {"empty", L"", false},
        {"backslash", L"a\\b", false},
        {"slash", L"a/b", false},
        {"colon", L"C:x", false},
        {"star", L"a*", false},
        {"question mark", L"a?", false},
        {"quote", L"a\"b", false},
        {"angle brackets", L"<a>", false},
        {"bar", L"a|b", false},
        {"tab", L"a\tb", false},
        {"delete character", L"a\x7F", false},
        {"dot", L".", false},
        {"two dots", L"..", false},
        {"three dots", L"...", true},
        {"device name", L"CON", false},
        {"device name in lower case", L"nul", false},
        {"device name with extension", L"Aux.txt", false},
        {"device name, spaces, extension", L"prn  .x", false},
        {"numbered device", L"com1", false},
        {"numbered device with extensions", L"LPT9.a.b", false},
        {"COM0 is no device", L"COM0", true},
        {"COM10 is no device", L"COM10", true},
        {"device name inside a word", L"console", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidShortcutName(c.name, folder, 263), c.valid) << c.legend;
    }
    // folder + "\" + name + ".lnk" must fit the 263 characters of the shortcut path.
    const std::size_t longest = 263 - folder.size() - 1 - 4;
    // The folder has 28 characters, which leaves 263 - 28 - 1 - 4 = 230 for the name; 231 is one
    // too many.
    EXPECT_TRUE(IsValidShortcutName(std::wstring(longest, L'n'), folder, 263));
    EXPECT_FALSE(IsValidShortcutName(std::wstring(longest + 1, L'n'), folder, 263));
}

}  // namespace
