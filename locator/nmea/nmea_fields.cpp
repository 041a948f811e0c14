// Field length, working copy and the field conversions of the NMEA parsers (rules in
// nmea_fields.h). Numbers go through std::from_chars, which gives the double nearest to
// the text without a locale and without allocating.
#include "locator/nmea/nmea_fields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the first character after the leading blanks and the sign; sets `negative`.
std::size_t SkipBlanksAndSign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

// The leading integer, parsed exactly modulo 2^32 (unsigned arithmetic wraps).
std::uint32_t LeadingIntegerBits(std::string_view text) {
    bool negative;
    std::size_t i = SkipBlanksAndSign(text, negative);
    std::uint32_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    return negative ? 0u - value : value;
}

// Whether a number that from_chars found out of range lies above the double range (true)
// or below it (false): the decimal position of its first significant digit decides.
bool IsBeyondDoubleRange(std::string_view mantissa, std::string_view exponent) {
    long long position = 0;
    std::size_t i = 0;
    while (i < mantissa.size() && mantissa[i] == '0') ++i;
    if (i < mantissa.size() && IsDigit(mantissa[i])) {
        position = static_cast<long long>(SkipDigits(mantissa, i) - i);
    } else if (i < mantissa.size() && mantissa[i] == '.') {
        ++i;
        std::size_t firstSignificant = i;
        while (firstSignificant < mantissa.size() && mantissa[firstSignificant] == '0') ++firstSignificant;
        position = -static_cast<long long>(firstSignificant - i);
    }
    bool negativeExponent;
    std::size_t e = SkipBlanksAndSign(exponent, negativeExponent);
    long long exponentValue = 0;
    for (; e < exponent.size(); ++e) {
        if (exponentValue < 1000000) exponentValue = exponentValue * 10 + (exponent[e] - '0');
    }
    return position + (negativeExponent ? -exponentValue : exponentValue) > 0;
}

double LeadingNumber(std::string_view text) {
    bool negative;
    const std::size_t start = SkipBlanksAndSign(text, negative);
    std::size_t i = SkipDigits(text, start);
    std::size_t digits = i - start;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionEnd = SkipDigits(text, i + 1);
        digits += fractionEnd - (i + 1);
        i = fractionEnd;
    }
    if (digits == 0) return 0.0;
    const std::size_t mantissaEnd = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && IsDigit(text[e])) i = SkipDigits(text, e);  // else "1e" is just 1
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view mantissa = text.substr(start, mantissaEnd - start);
        const std::string_view exponent = text.substr(std::min(mantissaEnd + 1, i), i - std::min(mantissaEnd + 1, i));
        value = IsBeyondDoubleRange(mantissa, exponent) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

std::size_t NmeaFieldLength(const char* field) {
    std::size_t length = 0;
    while (length < nmeaFieldCapacity && field[length] != '\0' && field[length] != '*' && field[length] != ',') ++length;
    return length;
}

std::size_t CopyNmeaField(NmeaWorkingCopy& work, const char* field) {
    const std::size_t length = NmeaFieldLength(field);
    std::memcpy(work.text, field, length);
    work.text[length] = '\0';
    return length;
}

char NmeaLetter(std::string_view field) { return field.empty() ? '\0' : field.front(); }

std::int32_t NmeaInteger(std::string_view field) { return static_cast<std::int32_t>(LeadingIntegerBits(field)); }

double NmeaNumber(std::string_view field) { return LeadingNumber(field); }

std::int32_t NmeaTruncated(std::string_view field) {
    const double value = LeadingNumber(field);
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t NmeaTruncatedUnsigned(std::string_view field) {
    const double value = LeadingNumber(field);
    if (std::isnan(value) || value <= -1.0) return 0;
    if (value >= 4294967296.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

NmeaPairValues NmeaPair(std::string_view field) {
    std::int32_t values[3] = {0, 0, 0};
    for (std::size_t pair = 0; pair < 3 && 2 * pair < field.size(); ++pair) values[pair] = NmeaInteger(field.substr(2 * pair, 2));
    return {values[0], values[1], values[2]};
}

void NmeaIdentifier(std::string_view field, NmeaIdentifierText& identifier) {
    const std::size_t length = std::min(field.size(), nmeaIdentifierLength);
    std::memcpy(identifier, field.data(), length);
    std::memset(identifier + length, 0, nmeaIdentifierLength - length);
}

// ddmm.mmmm / dddmm.mmmm: the two characters before the decimal point (or the end) start
// the minutes, everything before them is whole degrees. The minutes are multiplied by the
// double nearest to 1/60, not divided by 60; the two can differ in the last bit.
double NmeaDegrees(const char* text) {
    const std::string_view whole(text);
    if (whole.empty()) return 0.0;
    const std::size_t point = std::min(whole.find('.'), whole.size());
    const std::size_t minutesStart = point >= 2 ? point - 2 : 0;
    constexpr double oneSixtieth = 1.0 / 60.0;
    const std::int32_t degrees = NmeaInteger(whole.substr(0, minutesStart));
    return static_cast<double>(degrees) + LeadingNumber(whole.substr(minutesStart)) * oneSixtieth;
}
