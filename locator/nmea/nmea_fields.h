#pragma once
// Field access and field conversions shared by all NMEA parsers. A parser copies the field
// it looks at into a working copy (at most 20 characters) and converts only that copy.
// NmeaFieldLength and NmeaDegrees are declared with the decoder's interface.
//
// Every conversion is defined for every input and gives the same result on every build:
//   integer    leading blanks, optional sign, decimal digits up to the first other
//              character (no digits: 0). The value is parsed exactly and wraps: the result
//              keeps its low 32 bits, and an 8-bit slot keeps the low 8 of those.
//   number     leading blanks, optional sign, digits with an optional decimal point and
//              fraction, optional exponent (no digits: 0.0). The result is the double
//              nearest to the number as written; beyond the double range it is infinite,
//              below it zero. "inf", "nan" and hexadecimal forms are not numbers here.
//   truncated  the number above, its fraction dropped toward zero. Outside the target's
//              range it saturates: INT32_MIN / INT32_MAX, or 0 / UINT32_MAX for unsigned
//              targets (so -3.7 gives 0 there); NaN would give 0.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_record.h"

inline constexpr std::size_t nmeaFieldCapacity = 20;

struct NmeaWorkingCopy {
    char text[nmeaFieldCapacity + 1];
};

// Copies the field that starts at `field` (NmeaFieldLength characters) into the working
// copy, terminates it and gives its length.
std::size_t CopyNmeaField(NmeaWorkingCopy& work, const char* field);

// The field's first character; a zero character for an empty field.
char NmeaLetter(std::string_view field);
// The integer conversion, as a wrapping 32-bit value.
std::int32_t NmeaInteger(std::string_view field);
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
NmeaPairValues NmeaPair(std::string_view field);

// The first six characters of field 0; a shorter field is padded with zero characters.
void NmeaIdentifier(std::string_view field, NmeaIdentifierText& identifier);
