// Field length, working copy and the field conversions of the NMEA parsers (rules in
// nmea_fields.h). None of them allocates or depends on the locale.
#include "locator/nmea/nmea_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using namespace nmea_text;

// Decimal position of the first significant digit of digits-and-point text: 2 for "12.5",
// 0 for "0.5", -2 for ".005". Only asked of a number that is not zero.
long long FirstSignificantPosition(std::string_view mantissa)
{
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return 0;
    return first < point ? static_cast<long long>(point - first)
                         : -static_cast<long long>(first - point - 1);
}

// The exponent of a number as from_chars read it ("e" or "E", optional sign, digits), 0
// without one; one too large for a long long stands far beyond the double range either way.
long long ExponentOf(std::string_view number)
{
    const std::size_t e = number.find_first_of("eE");
    if (e == std::string_view::npos) return 0;
    std::string_view digits = number.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    long long exponent = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc()) {
        exponent = std::numeric_limits<long long>::max() / 2;
    }
    return negative ? -exponent : exponent;
}

// A number that from_chars found outside the double range is beyond it (infinite) when its
// first significant digit stands at the units or higher, and below it (zero) otherwise.
// Out of line: numbers from receivers never come here.
[[gnu::noinline]] bool IsBeyondDoubleRange(std::string_view number)
{
    const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
    return FirstSignificantPosition(mantissa) + ExponentOf(number) > 0;
}

// The truncated conversion into Result's range, saturating: the double of the number
// conversion with its fraction dropped. A number in the shape receivers write, 1 to 15
// digits and no exponent, is its integer part: below 2^53 the nearest double never
// crosses an integer, so that is the same value, and the receiver's busiest fields skip
// the floating-point reading.
template <typename Result>
Result Truncated(std::string_view field)
{
    constexpr Result least = std::numeric_limits<Result>::min();
    constexpr Result most = std::numeric_limits<Result>::max();
    bool negative;
    std::size_t i = SkipBlanksAndSign(field, negative);
    const std::size_t start = i;
    std::uint64_t whole = 0;  // wraps for long texts, which do not take this path
    for (; i < field.size() && IsDigit(field[i]); ++i) whole = whole * 10 + DigitValue(field[i]);
    std::size_t digits = i - start;
    if (i < field.size() && field[i] == '.') {
        for (++i; i < field.size() && IsDigit(field[i]); ++i) ++digits;
    }
    const bool exponent = i < field.size() && (field[i] == 'e' || field[i] == 'E');
    if (digits >= 1 && digits <= 15 && !exponent) {
        const auto magnitude = static_cast<long long>(whole);
        return static_cast<Result>(
            std::clamp<long long>(negative ? -magnitude : magnitude, least, most));
    }
    const double value = NmeaNumber(field);
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(most) + 1.0) return most;
    if (value <= static_cast<double>(least) - 1.0) return least;
    return static_cast<Result>(value);
}

}  // namespace

std::size_t NmeaFieldLength(const char* field) { return NmeaWorkingCopyOf(field).size(); }

// Blanks and sign here; the digits, point, fraction and exponent are from_chars's. A text
// without a digit or a point after them holds no number (so "inf", "nan" and a second
// sign give 0.0), and from_chars's general format reads no hexadecimal form.
double NmeaNumber(std::string_view field)
{
    bool negative;
    std::string_view text = field;
    text.remove_prefix(SkipBlanksAndSign(field, negative));
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.')) return 0.0;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::invalid_argument) return 0.0;
    if (error == std::errc::result_out_of_range) {
        const std::string_view number(text.data(), static_cast<std::size_t>(end - text.data()));
        value = IsBeyondDoubleRange(number) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::int32_t NmeaTruncated(std::string_view field) { return Truncated<std::int32_t>(field); }

std::uint32_t NmeaTruncatedUnsigned(std::string_view field)
{
    return Truncated<std::uint32_t>(field);
}

void NmeaIdentifier(std::string_view field, NmeaIdentifierText& identifier)
{
    for (std::size_t i = 0; i < kNmeaIdentifierLength; ++i)
        identifier[i] = i < field.size() ? field[i] : '\0';
}

// ddmm.mmmm / dddmm.mmmm: the two characters before the decimal point (or the end) start
// the minutes, everything before them is whole degrees. The minutes are multiplied by the
// double nearest to 1/60, not divided by 60; the two can differ in the last bit. A sign
// in the text is read as written (receivers write none: the hemisphere is a letter).
double NmeaDegrees(const char* text) { return NmeaDegreesOf(text); }

double NmeaDegreesOf(std::string_view whole)
{
    if (whole.empty()) return 0.0;
    std::size_t point = 0;
    while (point < whole.size() && whole[point] != '.') ++point;
    const std::size_t minutesStart = point >= 2 ? point - 2 : 0;
    constexpr double kOneSixtieth = 1.0 / 60.0;
    const std::int32_t degrees = NmeaInteger(whole.substr(0, minutesStart));
    return static_cast<double>(degrees) + NmeaNumber(whole.substr(minutesStart)) * kOneSixtieth;
}
