// The editor's side of "settings.ini" and of shortcut files: loading setting lines into
// the editor's values, the pieces it writes, and the checks made before writing.
#include "settings/settings_file.h"

#include <algorithm>
#include <cwctype>

#include "common/setting_lines.h"
#include "common/sibling_path.h"
#include "resources/settings_ids.h"

namespace {

constexpr std::size_t kSettingsFilePortRoom = 71;  // the editor's 72-character port buffer
constexpr std::size_t kShortcutPortRoom = 259;     // the editor's 260-character port buffer

const wchar_t* FlagDigit(bool on) { return on ? L"1" : L"0"; }

int MapTypeIndexOfLetter(wchar_t letter)
{
    switch (letter) {
    case L's':
        return 1;
    case L'h':
        return 2;
    case L'p':
        return 3;
    default:
        return 0;  // "n", and anything else is Normal too
    }
}

// The six values in file and argument order, as the texts that carry them.
std::array<std::wstring, 6> ValueTexts(const EditorValues& values, std::size_t portRoom)
{
    return {values.gpsPort.substr(0, portRoom), std::wstring(1, MapTypeLetter(values.mapTypeIndex)),
            FlagDigit(values.liteMap),          FlagDigit(values.bluetooth),
            FlagDigit(values.coordinatesOnly),  FlagDigit(values.verifyGpsData)};
}

bool IsReservedDeviceName(std::wstring_view name)
{
    // The device is reserved with any extension after it, and trailing spaces before the
    // extension do not change the name.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') {
        base.remove_suffix(1);
    }
    std::wstring upper(base);
    for (wchar_t& c : upper) {
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    }
    if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL") {
        return true;
    }
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) &&
           upper[3] >= L'1' && upper[3] <= L'9';
}

bool IsControlCharacter(wchar_t c) { return c < 0x20 || c == 0x7F; }

bool IsForbiddenInFileName(wchar_t c)
{
    return IsControlCharacter(c) ||
           std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

}  // namespace

EditorValues EditorDefaults()
{
    EditorValues values;
    values.gpsPort = L"API";
    values.mapTypeIndex = 0;
    values.liteMap = true;
    return values;
}

void ApplyEditorSettingLine(EditorValues& values, int number, wchar_t* line)
{
    switch (number) {
    case 1:
        values.gpsPort = TrimTrailingBlanks(line);
        break;
    case 2:
        values.mapTypeIndex = MapTypeIndexOfLetter(TrimTrailingBlanks(line)[0]);
        break;
    case 3:
        values.liteMap = line[0] == L'1';
        break;
    case 4:
        values.bluetooth = line[0] == L'1';
        break;
    case 5:
        values.coordinatesOnly = line[0] == L'1';
        break;
    case 6:
        values.verifyGpsData = line[0] == L'1';
        break;
    default:
        break;
    }
}

void ReadEditorSettingsFile(EditorValues& values, std::FILE* file)
{
    ReadSettingLines(
        file, [&](int number, wchar_t* line) { ApplyEditorSettingLine(values, number, line); });
}

wchar_t MapTypeLetter(int mapTypeIndex)
{
    switch (mapTypeIndex) {
    case 1:
        return L's';
    case 2:
        return L'h';
    case 3:
        return L'p';
    default:
        return L'n';  // no selection, Normal, and any position the box does not have
    }
}

std::vector<std::wstring> SettingsFilePieces(const EditorValues& values,
                                             const std::array<std::wstring, 6>& comments)
{
    const std::array<std::wstring, 6> texts = ValueTexts(values, kSettingsFilePortRoom);
    std::vector<std::wstring> pieces;
    pieces.reserve(5 * texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        pieces.insert(pieces.end(), {L"# ", comments[i], L"\n", texts[i], L"\n"});
    }
    return pieces;
}

std::wstring ShortcutTargetPath(std::wstring_view modulePath)
{
    return SiblingPath(modulePath, L"Gondrel.exe");
}

std::vector<std::wstring> ShortcutFilePieces(std::wstring_view targetPath,
                                             const EditorValues& values)
{
    // The length counts the quoted target only: the path and its two quotation marks.
    std::vector<std::wstring> pieces{std::to_wstring(targetPath.size() + 2), L"#\"",
                                     std::wstring(targetPath), L"\" "};
    const std::array<std::wstring, 6> texts = ValueTexts(values, kShortcutPortRoom);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            pieces.emplace_back(L" ");
        }
        pieces.push_back(texts[i]);
    }
    return pieces;
}

PortProblem CheckPort(std::wstring_view gpsPort, PortUse use)
{
    if (std::ranges::any_of(gpsPort, IsControlCharacter)) {
        return PortProblem::ControlCharacter;
    }
    if (use == PortUse::Shortcut) {
        return gpsPort.find(L' ') != std::wstring_view::npos ? PortProblem::ContainsSpace
                                                             : PortProblem::None;
    }
    if (gpsPort.empty()) {
        return PortProblem::Empty;
    }
    if (gpsPort.find_first_not_of(L' ') == std::wstring_view::npos) {
        return PortProblem::OnlySpaces;  // readers trim it to an empty port
    }
    return gpsPort.front() == L'#' ? PortProblem::Comment : PortProblem::None;
}

unsigned PortProblemText(PortProblem problem)
{
    switch (problem) {
    case PortProblem::ControlCharacter:
        return IDS_PORT_CONTROL_CHARACTER;
    case PortProblem::Empty:
        return IDS_PORT_EMPTY;
    case PortProblem::OnlySpaces:
        return IDS_PORT_ONLY_SPACES;
    case PortProblem::Comment:
        return IDS_PORT_COMMENT;
    case PortProblem::ContainsSpace:
        return IDS_PORT_WITH_SPACE;
    case PortProblem::None:
        break;
    }
    return 0;
}

bool IsValidShortcutName(std::wstring_view name, std::wstring_view programsFolder,
                         std::size_t capacity)
{
    if (name.empty() || name == L"." || name == L".." ||
        std::ranges::any_of(name, IsForbiddenInFileName) || IsReservedDeviceName(name)) {
        return false;
    }
    const std::size_t pathLength =
        programsFolder.size() + 1 + name.size() + 4;  // folder "\" name ".lnk"
    return pathLength <= capacity;
}
