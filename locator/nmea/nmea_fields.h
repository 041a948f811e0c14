#pragma once
// Field access and field conversions shared by all NMEA parsers. A parser takes the working
// copy of the field it looks at (at most 20 characters) and converts only that.
// NmeaFieldLength is declared with the decoder's interface.
//
// Every conversion is defined for every input and gives the same result on every build:
//   integer    leading blanks (space, tab, line and page breaks), optional sign, decimal
//              digits up to the first other character (no digits: 0). The value is parsed
//              exactly and wraps: the result keeps its low 32 bits, and an 8-bit slot keeps
//              the low 8 of those.
//   number     leading blanks, optional sign, digits with an optional decimal point and
//              fraction, optional exponent (no digits: 0.0). The result is the double
//              nearest to the number as written (std::from_chars reads it after the blanks
//              and the sign); beyond the double range it is infinite, below it zero. "inf",
//              "nan" and hexadecimal forms are not numbers here.
//   truncated  the number above, its fraction dropped toward zero: the digits before the
//              point (once the exponent has moved it) as written, never the double, which
//              16 or more digits could round to the next integer (0.99999999999999999
//              gives 0). Outside the target's range it saturates: INT32_MIN / INT32_MAX, or
//              0 / UINT32_MAX for unsigned targets (so -3.7 gives 0 there).
//   degrees    the whole degrees read like an integer, but saturating to the int32 range
//              instead of wrapping, so that garbage stays an impossible position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_record.h"
inline constexpr std::size_t kNmeaFieldCapacity = 20;

// The working copy of a field: its first NmeaFieldLength characters (at most 20), up to the
// first ",", "*" or zero byte. It is a view into the sentence, not copied bytes: no
// conversion reads past it, so the results are those of a copy, without copying every field.
using NmeaWorkingCopy = std::string_view;
inline NmeaWorkingCopy NmeaWorkingCopyOf(const char* field);

// The field's first character; a zero character for an empty field.
inline char NmeaLetter(std::string_view field);
// The integer conversion, as a wrapping 32-bit value.
inline std::int32_t NmeaInteger(std::string_view field);
// The number conversion.
double NmeaNumber(std::string_view field);
// The truncated conversion, saturating to the signed or the unsigned 32-bit range.
std::int32_t NmeaTruncated(std::string_view field);
std::uint32_t NmeaTruncatedUnsigned(std::string_view field);

// Characters 1-2, 3-4 and 5-6 of the field, each read on its own by the integer
// conversion: hours, minutes, seconds or day, month, year. A pair wholly past the end of
// the field gives 0; what follows character 6 (a fraction of the seconds) is ignored.
struct NmeaPairValues {
    std::int32_t first;
    std::int32_t second;
    std::int32_t third;
};
inline NmeaPairValues NmeaPair(std::string_view field);

// ddmm.mmmm / dddmm.mmmm as decimal degrees (unsigned magnitude); "" gives 0.0.
double NmeaDegrees(std::string_view field);

// The first six characters of field 0; a shorter field is padded with zero characters.
void NmeaIdentifier(std::string_view field, NmeaIdentifierText& identifier);

// Inline definitions: the field loop runs these for most fields of every sentence.

namespace nmea_text {

inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline unsigned DigitValue(char c) { return static_cast<unsigned>(c - '0'); }

// Index of the first character after the leading blanks and the sign; sets `negative`.
inline std::size_t SkipBlanksAndSign(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

}  // namespace nmea_text

// Which bytes end a field: ",", "*" and the terminating zero. One look-up a character.
inline constexpr std::array<bool, 256> kNmeaFieldEnds = [] {
    std::array<bool, 256> ends{};
    ends['\0'] = ends['*'] = ends[','] = true;
    return ends;
}();

inline NmeaWorkingCopy NmeaWorkingCopyOf(const char* field)
{
    // The whole field is measured, then cut to 20 characters: the text is terminated, so
    // this stops, and a loop without the bound stays small enough to be inlined where it
    // runs for every field.
    std::size_t length = 0;
    while (!kNmeaFieldEnds[static_cast<unsigned char>(field[length])]) {
        ++length;
    }
    return NmeaWorkingCopy(field, length < kNmeaFieldCapacity ? length : kNmeaFieldCapacity);
}

inline char NmeaLetter(std::string_view field) { return field.empty() ? '\0' : field.front(); }

// Parsed exactly modulo 2^32: unsigned arithmetic wraps, and the conversion to int32
// keeps the bits.
inline std::int32_t NmeaInteger(std::string_view field)
{
    using namespace nmea_text;
    bool negative;
    std::size_t i = SkipBlanksAndSign(field, negative);
    std::uint32_t value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
        value = value * 10u + DigitValue(field[i]);
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

inline NmeaPairValues NmeaPair(std::string_view field)
{
    std::int32_t values[3] = {0, 0, 0};
    for (std::size_t pair = 0; pair < 3 && 2 * pair < field.size(); ++pair) {
        values[pair] = NmeaInteger(field.substr(2 * pair, 2));
    }
    return {values[0], values[1], values[2]};
}
