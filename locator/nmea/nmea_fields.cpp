// Field length, working copy and the field conversions of the NMEA parsers (rules in
// nmea_fields.h). None of them allocates or depends on the locale.
#include "locator/nmea/nmea_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using namespace nmea_text;

// Far beyond the exponent of any double, and far from overflowing when a position within a
// text is added to it.
constexpr long long kFarExponent = std::numeric_limits<long long>::max() / 4;

// A leading decimal number as the number conversion reads it, after the blanks and the
// sign: digits, an optional point with digits, an optional exponent ("e" or "E", optional
// sign, digits). The digits before and after the point are views into the text.
struct DecimalText {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    long long exponent = 0;  // 0 without one; beyond kFarExponent it is kFarExponent
};

std::string_view DigitsFrom(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return text.substr(start, at - start);
}

// The exponent's digits saturate instead of overflowing: an exponent of about kFarExponent
// or more counts as kFarExponent, which puts the number beyond (or below) the double range
// as far as any larger one would.
long long ExponentOf(std::string_view digits)
{
    long long exponent = 0;
    for (const char digit : digits) {
        if (exponent >= kFarExponent / 10) {
            return kFarExponent;
        }
        exponent = exponent * 10 + static_cast<long long>(DigitValue(digit));
    }
    return exponent;
}

// False when the text holds no number (no digit before or after the point).
bool ReadDecimal(std::string_view field, DecimalText& number)
{
    std::size_t at = SkipBlanksAndSign(field, number.negative);
    number.whole = DigitsFrom(field, at);
    if (at < field.size() && field[at] == '.') {
        number.fraction = DigitsFrom(field, ++at);
    }
    if (number.whole.empty() && number.fraction.empty()) {
        return false;
    }
    if (at < field.size() && (field[at] == 'e' || field[at] == 'E')) {
        std::size_t digitsAt = at + 1;
        bool negativeExponent = false;
        if (digitsAt < field.size() && (field[digitsAt] == '+' || field[digitsAt] == '-')) {
            negativeExponent = field[digitsAt] == '-';
            ++digitsAt;
        }
        const std::string_view digits = DigitsFrom(field, digitsAt);
        // An "e" without digits is not part of the number.
        if (!digits.empty()) {
            number.exponent = negativeExponent ? -ExponentOf(digits) : ExponentOf(digits);
        }
    }
    return true;
}

// Digit `index` of the digits before and after the point, taken as one row.
unsigned DigitAt(const DecimalText& number, std::size_t index)
{
    return DigitValue(index < number.whole.size() ? number.whole[index]
                                                  : number.fraction[index - number.whole.size()]);
}

std::size_t DigitCount(const DecimalText& number)
{
    return number.whole.size() + number.fraction.size();
}

// Index of the first digit that is not 0; DigitCount when the number is zero.
std::size_t FirstSignificantDigit(const DecimalText& number)
{
    std::size_t first = 0;
    while (first < DigitCount(number) && DigitAt(number, first) == 0) {
        ++first;
    }
    return first;
}

// Decimal position of the first significant digit: 2 for "12.5", 0 for "0.5", -2 for
// ".005". With the exponent of the number added, it is 1 or more exactly when the number is
// 1 or more.
long long FirstSignificantPosition(const DecimalText& number)
{
    return static_cast<long long>(number.whole.size()) -
           static_cast<long long>(FirstSignificantDigit(number));
}

// A number that from_chars found outside the double range is beyond it (infinite) when its
// first significant digit stands at the units or higher, and below it (zero) otherwise.
bool IsBeyondDoubleRange(const DecimalText& number)
{
    return FirstSignificantPosition(number) + number.exponent > 0;
}

// The digits read as one integer, saturating: anything from 2^32 up is 2^32, beyond every
// 32-bit value.
constexpr long long kSaturated = 1LL << 32;

long long SaturatedMagnitude(std::string_view digits)
{
    long long magnitude = 0;
    for (const char digit : digits) {
        magnitude =
            std::min(magnitude * 10 + static_cast<long long>(DigitValue(digit)), kSaturated);
    }
    return magnitude;
}

// The integer part of a number with an exponent: the digits that stand before the point
// once the exponent has moved it, saturating.
long long ShiftedIntegerPart(const DecimalText& number)
{
    const std::size_t first = FirstSignificantDigit(number);
    const long long integerDigits = FirstSignificantPosition(number) + number.exponent;
    if (first == DigitCount(number) || integerDigits <= 0) {
        return 0;
    }
    if (integerDigits > 10) {
        return kSaturated;  // eleven digits are beyond every 32-bit value
    }
    long long magnitude = 0;
    for (std::size_t i = first; i < first + static_cast<std::size_t>(integerDigits); ++i) {
        magnitude = magnitude * 10 + (i < DigitCount(number) ? DigitAt(number, i) : 0);
    }
    return magnitude;
}

// A signed magnitude in Result's range, saturating at its ends.
template <typename Result>
Result ClampedTo(bool negative, long long magnitude)
{
    return static_cast<Result>(std::clamp<long long>(negative ? -magnitude : magnitude,
                                                     std::numeric_limits<Result>::min(),
                                                     std::numeric_limits<Result>::max()));
}

// The truncated conversion into Result's range, saturating: the integer part of the number
// as written, read from the text, so that no rounding to a double can carry it to the next
// integer. Without an exponent that is the digits before the point; an exponent moves the
// point first.
template <typename Result>
Result Truncated(std::string_view field)
{
    DecimalText number;
    if (!ReadDecimal(field, number)) {
        return 0;  // no number
    }
    const long long magnitude =
        number.exponent == 0 ? SaturatedMagnitude(number.whole) : ShiftedIntegerPart(number);
    return ClampedTo<Result>(number.negative, magnitude);
}

// The integer conversion, saturating to the int32 range instead of wrapping.
std::int32_t SaturatedInteger(std::string_view text)
{
    bool negative;
    std::size_t at = SkipBlanksAndSign(text, negative);
    return ClampedTo<std::int32_t>(negative, SaturatedMagnitude(DigitsFrom(text, at)));
}

}  // namespace

std::size_t NmeaFieldLength(const char* field) { return NmeaWorkingCopyOf(field).size(); }

// Blanks and sign here; the digits, point, fraction and exponent are from_chars's. A text
// without a digit or a point after them holds no number (so "inf", "nan" and a second sign
// give 0.0), and from_chars's general format reads no hexadecimal form.
double NmeaNumber(std::string_view field)
{
    bool negative;
    std::string_view text = field;
    text.remove_prefix(SkipBlanksAndSign(field, negative));
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.')) {
        return 0.0;
    }
    double value = 0.0;
    const std::errc error =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general)
            .ec;
    if (error == std::errc::invalid_argument) {
        return 0.0;
    }
    if (error == std::errc::result_out_of_range) {
        DecimalText number;
        ReadDecimal(field, number);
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
    for (std::size_t i = 0; i < kNmeaIdentifierLength; ++i) {
        identifier[i] = i < field.size() ? field[i] : '\0';
    }
}

// ddmm.mmmm / dddmm.mmmm: the two characters before the decimal point (or the end) start
// the minutes, everything before them is whole degrees. The minutes are multiplied by the
// double nearest to 1/60, not divided by 60; the two can differ in the last bit. A sign
// in the text is read as written (receivers write none: the hemisphere is a letter).
double NmeaDegrees(std::string_view whole)
{
    if (whole.empty()) {
        return 0.0;
    }
    std::size_t point = 0;
    while (point < whole.size() && whole[point] != '.') {
        ++point;
    }
    const std::size_t minutesStart = point >= 2 ? point - 2 : 0;
    constexpr double kOneSixtieth = 1.0 / 60.0;
    // Saturated, not wrapped: a number of degrees beyond the 32-bit range must stay an
    // impossible position, not turn into a plausible one.
    const std::int32_t degrees = SaturatedInteger(whole.substr(0, minutesStart));
    return static_cast<double>(degrees) + NmeaNumber(whole.substr(minutesStart)) * kOneSixtieth;
}
