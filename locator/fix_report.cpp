// The fix acceptance rule, the lamp's wait steps and the texts of the location report.
// Every text is written into its fixed area with bounded calls whose results are checked,
// so no input, however corrupt, writes past an area or leaves it unterminated.
#include "locator/fix_report.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <span>
#include <string_view>

namespace {

bool IsPossiblePosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

// swprintf into the whole area; on failure (an error or a text that does not fit) the
// area holds the empty text. msvcrt's _vsnwprintf neither terminates nor reports the
// length of a cut text, so both the result and the terminator are taken care of here.
bool FormatInto(std::span<wchar_t> area, const wchar_t* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int written = std::vswprintf(area.data(), area.size(), format, arguments);
    va_end(arguments);
    if (written < 0 || static_cast<std::size_t>(written) >= area.size()) {
        area[0] = L'\0';
        return false;
    }
    area[static_cast<std::size_t>(written)] = L'\0';
    return true;
}

// A zero-terminated text being built in a fixed area; a piece that does not fit is cut.
struct TextArea {
    std::span<wchar_t> room;
    std::size_t length = 0;
};

TextArea StartText(std::span<wchar_t> room)
{
    room[0] = L'\0';
    return TextArea{room, 0};
}

void Append(TextArea& text, std::wstring_view piece)
{
    for (wchar_t c : piece) {
        if (text.length + 1 >= text.room.size()) {
            break;
        }
        text.room[text.length++] = c;
    }
    text.room[text.length] = L'\0';
}

// One coordinate of the map link: "%3.6f", a minus sign for south and west.
void AppendDecimalDegrees(TextArea& text, double degrees)
{
    wchar_t number[16];
    FormatInto(number, L"%3.6f", degrees + 0.0);  // + 0.0: -0.0 is no south, so no minus sign
    Append(text, number);
}

// The text of a fixed-size field up to its terminator, at most N - 1 characters even when
// the terminator is missing, so nothing is read past the field.
template <std::size_t N>
std::wstring_view FieldText(const wchar_t (&field)[N])
{
    std::size_t length = 0;
    while (length + 1 < N && field[length] != L'\0') {
        ++length;
    }
    return std::wstring_view(field, length);
}

}  // namespace

bool IsAcceptableFix(const PositionSample& sample, bool verifyGpsData)
{
    if (!IsPossiblePosition(sample.latitude, sample.longitude)) {
        return false;
    }
    if (sample.latitude == 0.0 && sample.longitude == 0.0) {
        return false;  // no position yet
    }
    return !verifyGpsData || sample.fixValid;
}

LampPicture NextWaitStep(int& waitCounter)
{
    const LampPicture picture = waitCounter == 0   ? LampPicture::Red
                                : waitCounter == 2 ? LampPicture::Green
                                                   : LampPicture::Unchanged;
    waitCounter = waitCounter >= 3 ? 0 : waitCounter + 1;
    return picture;
}

const wchar_t* FormatDms(double degrees)
{
    static wchar_t area[30];
    // Only magnitudes of a possible coordinate are written; others (not finite, or beyond
    // 180 degrees, which would overflow the integer parts) give the empty text.
    const double x = std::fabs(degrees);  // also turns -0.0 into 0.0, so no "-0.00"
    if (!(x <= 180.0)) {
        area[0] = L'\0';
        return area;
    }
    const int wholeDegrees = static_cast<int>(x);
    const double minutesValue = (x - wholeDegrees) * 60.0;
    const int minutes = static_cast<int>(minutesValue);
    const double seconds = (minutesValue - minutes) * 60.0;
    // The seconds are rounded only by the formatting: 59.995 and more give "60.00".
    FormatInto(area, L"%d\u00B0%d'%3.2f\"", wholeDegrees, minutes, seconds);
    return area;
}

void ComposeCoordinatesText(const PositionSample& sample, wchar_t (&text)[100])
{
    // A coordinate of exactly zero takes "N" or "E".
    TextArea composed = StartText(text);
    Append(composed, sample.latitude < 0.0 ? L"S" : L"N");
    Append(composed, FormatDms(sample.latitude));
    Append(composed, L" ");
    Append(composed, sample.longitude < 0.0 ? L"W" : L"E");
    Append(composed, FormatDms(sample.longitude));
}

void ComposeMapLink(const PositionSample& sample, const LaunchSettings& settings,
                    wchar_t (&link)[256])
{
    TextArea composed = StartText(link);
    Append(composed, L"http://");
    Append(composed, GONDREL_MAP_HOST);
    Append(composed, L"/soft/gondrel/map.php?lat=");
    AppendDecimalDegrees(composed, sample.latitude);
    Append(composed, L"&lon=");
    AppendDecimalDegrees(composed, sample.longitude);
    const std::wstring_view mapType = FieldText(settings.mapType);
    if (!mapType.empty()) {
        Append(composed, L"&t=");
        Append(composed, mapType);
    }
    if (settings.liteMap) {
        Append(composed, L"&s=1");
    }
}
