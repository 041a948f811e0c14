// Field length, working copy and the field conversions of the NMEA parsers (rules in
// nmea_fields.h). None of them allocates or depends on the locale.
#include "locator/nmea/nmea_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using namespace nmea_text;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;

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

// The number from_chars reads; beyond the double range infinite, below it zero.
double ReadRareNumber(std::string_view number, std::string_view mantissa, long long exponent)
{
    double value = 0.0;
    const char* const end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const bool beyond = FirstSignificantPosition(mantissa) + exponent > 0;
        return beyond ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return result.ec == std::errc() ? value : 0.0;
}

// The mantissa of the leading decimal number of a text (blanks, sign, digits, point,
// digits), taken apart: its digits without the point as one integer, and the integer part
// alone, both exact while there are at most 19 digits.
struct ScannedMantissa {
    bool negative = false;
    std::size_t start = 0;   // the first digit or the point
    std::size_t end = 0;     // just past the mantissa
    std::size_t digits = 0;  // 0: the text holds no number
    std::size_t fractionDigits = 0;
    std::uint64_t integerPart = 0;
    std::uint64_t significand = 0;
};

inline ScannedMantissa ScanMantissa(std::string_view text)
{
    ScannedMantissa scanned;
    std::size_t i = scanned.start = SkipBlanksAndSign(text, scanned.negative);
    std::uint64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10u + DigitValue(text[i]);
    scanned.integerPart = value;
    scanned.digits = i - scanned.start;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10u + DigitValue(text[i]);
        scanned.fractionDigits = i - fractionStart;
        scanned.digits += scanned.fractionDigits;
    }
    scanned.significand = value;
    scanned.end = i;
    return scanned;
}

// Whether the number is in the shape receivers write: 1 to 15 digits and no exponent.
// Such a number is below 2^53 without its point, and its truncation is its integer part
// (the nearest double never crosses an integer).
inline bool IsPlain(std::string_view text, const ScannedMantissa& mantissa)
{
    return mantissa.digits >= 1 && mantissa.digits <= 15 &&
           (mantissa.end >= text.size() ||
            (text[mantissa.end] != 'e' && text[mantissa.end] != 'E'));
}

// The exponent at `end` ("e" or "E", optional sign, digits), saturated far beyond the
// double range; `end` moves past it. Without digits the "e" is not part of the number
// ("1e" is 1) and the exponent is 0.
long long ScanExponent(std::string_view text, std::size_t& end)
{
    if (end >= text.size() || (text[end] != 'e' && text[end] != 'E')) return 0;
    std::size_t e = end + 1;
    bool negative = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) negative = text[e++] == '-';
    if (e >= text.size() || !IsDigit(text[e])) return 0;
    long long exponent = 0;
    for (; e < text.size() && IsDigit(text[e]); ++e) {
        exponent = std::min(exponent * 10 + DigitValue(text[e]), 1000000LL);
    }
    end = e;
    return negative ? -exponent : exponent;
}

// The double nearest to a number that is not plain. Digits of at most 2^53, scaled by at
// most 10^22, make one correctly rounded multiplication or division of two exact
// doubles; anything else goes to from_chars.
double GeneralValueOf(std::string_view text, const ScannedMantissa& mantissa)
{
    std::size_t end = mantissa.end;
    const long long exponent = ScanExponent(text, end);
    const long long power = exponent - static_cast<long long>(mantissa.fractionDigits);
    double value;
    if (mantissa.digits <= 19 && mantissa.significand <= kLargestExactInteger && power >= -22 &&
        power <= 22) {
        const double exact = static_cast<double>(mantissa.significand);
        value = power < 0 ? exact / kPowersOfTen[-power] : exact * kPowersOfTen[power];
    } else {
        value =
            ReadRareNumber(text.substr(mantissa.start, end - mantissa.start),
                           text.substr(mantissa.start, mantissa.end - mantissa.start), exponent);
    }
    return mantissa.negative ? -value : value;
}

// The double nearest to the number: for a plain one the division of two exact doubles,
// which rounds correctly.
inline double ValueOf(std::string_view text, const ScannedMantissa& mantissa)
{
    if (IsPlain(text, mantissa)) {
        const double value =
            static_cast<double>(mantissa.significand) / kPowersOfTen[mantissa.fractionDigits];
        return mantissa.negative ? -value : value;
    }
    return mantissa.digits == 0 ? 0.0 : GeneralValueOf(text, mantissa);
}

inline double LeadingNumber(std::string_view text) { return ValueOf(text, ScanMantissa(text)); }

// The truncated conversion into Result's range, saturating.
template <typename Result>
Result Truncated(std::string_view text)
{
    constexpr Result least = std::numeric_limits<Result>::min();
    constexpr Result most = std::numeric_limits<Result>::max();
    const ScannedMantissa mantissa = ScanMantissa(text);
    if (IsPlain(text, mantissa)) {
        const long long whole = static_cast<long long>(mantissa.integerPart);
        return static_cast<Result>(
            std::clamp<long long>(mantissa.negative ? -whole : whole, least, most));
    }
    const double value = ValueOf(text, mantissa);
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(most) + 1.0) return most;
    if (value <= static_cast<double>(least) - 1.0) return least;
    return static_cast<Result>(value);
}

}  // namespace

std::size_t NmeaFieldLength(const char* field) { return NmeaWorkingCopyOf(field).size(); }

double NmeaNumber(std::string_view field) { return LeadingNumber(field); }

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
    return static_cast<double>(degrees) + LeadingNumber(whole.substr(minutesStart)) * kOneSixtieth;
}
