/*
 * Checks the conversions that turn the text of one NMEA field into a length, letter, integer,
 * double, time or date parts, identifier or degrees. Most tests are tables of text and expected
 * value, run through ExpectEach where the conversion takes one text and gives one comparable
 * value. The conversions differ in how they treat numbers out of range: NmeaInteger wraps to 32
 * bits, the truncating ones saturate, NmeaNumber goes to infinity or zero, and NmeaDegrees
 * saturates its whole degrees. Malformed or empty text must still give a defined value, usually
 * zero.
 */
#include "locator/nmea/nmea_fields.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t uint32Max = std::numeric_limits<std::uint32_t>::max();
constexpr double infinity = std::numeric_limits<double>::infinity();

// One input of a conversion and what it must give.
template <typename Value>
struct ConversionCase {
    const char* legend;
    const char* text;
    Value value;
};

// The element type and count are deduced from the array, so a table can grow without other
// changes. Values are compared with EXPECT_EQ, which for doubles means no tolerance: a result one
// unit in the last place off fails.
template <typename Value, std::size_t count, typename Conversion>
void ExpectEach(const ConversionCase<Value> (&cases)[count], Conversion convert)
{
    for (const ConversionCase<Value>& c : cases) {
        EXPECT_EQ(convert(c.text), c.value) << c.legend;
    }
}

TEST(NmeaFieldLength, CountsToTheFirstSeparatorAtMostTwenty)
{
    // The limit of twenty holds even when no separator follows, so a field that is never closed
    // cannot make the scan run on.
    const ConversionCase<std::size_t> cases[] = {
        {"comma", "4807.038,N", 8},
        {"star", "A*7D", 1},
        {"end of text", "545.4", 5},
        {"empty between commas", ",,", 0},
        {"empty before star", "*", 0},
        {"empty text", "", 0},
        {"exactly twenty", "12345678901234567890,x", 20},
        {"longer than twenty", "1234567890123456789012345", 20},
    };
    ExpectEach(cases, NmeaFieldLength);
}

TEST(NmeaWorkingCopy, IsTheFieldUpToItsEndAtMostTwentyCharacters)
{
    const char sentence[] = "$GPGGA,N,abcdefghijklmnopqrstuvwxyz*";
    EXPECT_EQ(NmeaWorkingCopyOf(sentence), "$GPGGA");
    EXPECT_EQ(NmeaWorkingCopyOf(sentence + 7), "N");
    // The field has 26 letters and is cut after the twentieth, "t". The equal data pointer below
    // shows that the result refers to the sentence itself and owns no characters, so it must not
    // be used after the sentence is gone.
    const NmeaWorkingCopy cut = NmeaWorkingCopyOf(sentence + 9);
    EXPECT_EQ(cut, "abcdefghijklmnopqrst");
    EXPECT_EQ(cut.data(), sentence + 9);
}

TEST(NmeaLetter, IsTheFirstCharacterOrZero)
{
    EXPECT_EQ(NmeaLetter("N"), 'N');
    EXPECT_EQ(NmeaLetter("West"), 'W');
    EXPECT_EQ(NmeaLetter(""), '\0');
}

TEST(NmeaInteger, ReadsTheLeadingDecimalIntegerAndKeepsItsLow32Bits)
{
    // Values beyond 32 bits wrap: 4294967297 - 2^32 = 1, and -2147483649 + 2^32 = 2147483647.
    // Twenty nines do not fit 64 bits either, so the low 32 bits must survive that overflow too;
    // an accumulator that saturated at 64 bits would give another result. Reading stops at the
    // first character that is not a digit, which makes "1e30" the integer 1.
    const ConversionCase<std::int32_t> cases[] = {
        {"leading zero is not octal", "08", 8},
        {"fraction not read", "545.4", 545},
        {"leading blanks", " \t12", 12},
        {"plus sign", "+7", 7},
        {"minus sign", "-05", -5},
        {"trailing letters", "12abc", 12},
        {"empty", "", 0},
        {"no digits", "abc", 0},
        {"sign only", "-", 0},
        {"blank after sign", "- 5", 0},
        {"largest int32", "2147483647", int32Max},
        {"one past int32 wraps", "2147483648", int32Min},
        {"below int32 wraps", "-2147483649", int32Max},
        {"2^32 + 1 wraps to 1", "4294967297", 1},
        {"twenty nines", "99999999999999999999", 1661992959},
        {"1e30 is the integer 1", "1e30", 1},
    };
    ExpectEach(cases, NmeaInteger);
}

TEST(NmeaNumber, IsTheDoubleNearestToTheWrittenNumber)
{
    // These cases sit where a simple method goes wrong. 9007199254740993 is 2^53 + 1, halfway
    // between two doubles, and goes to the even one. 10^22 is the largest power of ten a double
    // holds exactly, so 1e23 cannot be reached by one exact scaling. In
    // "0.001E-9223372036854775807" the three decimals lower an exponent that is already at the
    // edge of a long long, so adding the two without care would overflow. An "e" without digits
    // after it is not part of the number.
    const ConversionCase<double> cases[] = {
        {"ddmm.mm as written", "4916.45", 4916.45},
        {"tenth", "0.1", 0.1},
        {"many decimals", "3842.86006889", 3842.86006889},
        {"no integer digits", ".5", 0.5},
        {"no fraction digits", "5.", 5.0},
        {"blanks and sign", "  -3.25", -3.25},
        {"exponent", "+2e3", 2000.0},
        {"exponent without digits", "1e", 1.0},
        {"exponent sign without digits", "7E-", 7.0},
        {"2^53", "9007199254740992", 9007199254740992.0},
        {"halfway rounds to even", "9007199254740993", 9007199254740992.0},
        {"sixteen digits and a fraction", "123456789012345.6", 123456789012345.6},
        {"twenty digits", "12345678901234567890", 12345678901234567890.0},
        {"21 fraction digits", "0.000000000000000000001", 1e-21},
        {"largest exact power of ten", "1e22", 1e22},
        {"inexact power of ten", "1e23", 1e23},
        {"scaled beyond 10^22", "0.5e-30", 0.5e-30},
        {"largest double", "1.7976931348623157e308", 1.7976931348623157e308},
        {"smallest subnormal", "4.9e-324", 4.9e-324},
        {"below the double range", "1e-400", 0.0},
        {"beyond the double range", "1e400", infinity},
        {"negative beyond the range", "-1e400", -infinity},
        {"exponent of the largest long long", "1E9223372036854775807", infinity},
        {"small mantissa, largest exponent", "0.001E9223372036854775807", infinity},
        {"small mantissa, most negative exponent", "0.001E-9223372036854775807", 0.0},
        {"exponent beyond a long long", "1e99999999999999999999", infinity},
        {"not a decimal: inf", "inf", 0.0},
        {"not a decimal: nan", "nan", 0.0},
        {"not a decimal: hex", "0x1p3", 0.0},
        {"point only", ".", 0.0},
        {"empty", "", 0.0},
    };
    ExpectEach(cases, NmeaNumber);
}

// Numbers in the shapes receivers write and longer ones, with leading blanks, signs and
// exponents (now and then far beyond the double range either way), against strtod in the C
// locale: a reference that shares no code with NmeaNumber.
TEST(NmeaNumber, AgreesWithStrtodOnGeneratedNumbers)
{
    // strtod takes its decimal point from the locale; with a decimal comma it would stop at the
    // point and give wrong references.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // The fixed start value makes each run generate the same numbers, so a failure can be
    // repeated.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after very few steps (the last one simply
        // alternates), which would spoil the remainders taken below. Dropping eight bits leaves
        // values from 0 to 16777215.
        return state >> 8;
    };
    const char* blanks[] = {"", "", "", " ", "\t", "  \t "};
    const char* signs[] = {"", "", "-", "+"};
    for (int n = 0; n < 20000; ++n) {
        std::string text = blanks[next() % std::size(blanks)];
        text += signs[next() % std::size(signs)];
        text += std::to_string(next() % 100000);
        if (next() % 4 != 0) {
            text += '.';
            text += std::to_string(next()).substr(0, 1 + next() % 9);
        }
        if (next() % 3 == 0) {
            // These digits lengthen the fraction if a point was written and the integer otherwise.
            text += std::to_string(next());  // past 15 digits now and then
        }
        if (next() % 8 == 0) {
            const int range = next() % 4 == 0 ? 800 : 80;  // 10^-400 to 10^400 or 10^-40 to 10^40
            text += next() % 2 == 0 ? 'e' : 'E';
            // The cast must come before the subtraction, because the remainder is unsigned and
            // would wrap below zero. With range 80, a remainder of 5 gives 5 - 40 = -35.
            text += std::to_string(static_cast<int>(next() % range) - range / 2);
        }
        const double expected = std::strtod(text.c_str(), nullptr);
        // Stops at the first mismatch instead of reporting thousands; the quotes make leading
        // blanks visible in the message.
        ASSERT_EQ(NmeaNumber(text), expected) << "'" << text << "'";
    }
}

TEST(NmeaTruncated, DropsTheFractionTowardZeroAndSaturates)
{
    // The limits apply after the fraction is dropped, so 2147483647.9 and -2147483648.9 are still
    // in range, while 2147483648 is the first value to saturate. This is unlike NmeaInteger, which
    // wraps the same text to the smallest int32.
    const ConversionCase<std::int32_t> cases[] = {
        {"below one", "0.9", 0},
        {"negative toward zero", "-3.7", -3},
        {"dilution", "46.9", 46},
        {"exponent", "2.5e2", 250},
        {"largest int32", "2147483647.9", int32Max},
        {"just beyond int32", "2147483648", int32Max},
        {"1e30", "1e30", int32Max},
        {"-1e30", "-1e30", int32Min},
        {"smallest int32", "-2147483648.9", int32Min},
        {"infinite", "1e999", int32Max},
        {"empty", "", 0},
        {"letters", "M", 0},
    };
    ExpectEach(cases, NmeaTruncated);
}

// The fraction is dropped from the number as written, never from a double that 16 or more
// significant digits would round up to the next integer first.
TEST(NmeaTruncated, DropsTheFractionFromTheText)
{
    // The double nearest to 0.99999999999999999 is 1.0, so converting first and truncating
    // afterwards would give 1 instead of 0. The exponent has to move the point within the digits:
    // 199999999999999999e-17 is 1.99999999999999999 and gives 1, and 1.99999999999999999e1 gives
    // 19. Zero digits stay zero whatever the exponent, so "0.000e99999" must not saturate.
    const ConversionCase<std::int32_t> cases[] = {
        {"seventeen nines below one", "0.99999999999999999", 0},
        {"below two", "1.99999999999999999", 1},
        {"below the largest int32", "2147483646.99999999", 2147483646},
        {"negative below one", "-0.99999999999999999", 0},
        {"negative", "-7.99999999999999999", -7},
        {"exponent moves the point right", "1.99999999999999999e1", 19},
        {"exponent moves the point left", "199999999999999999e-17", 1},
        {"exponent past the digits", "12e3", 12000},
        {"leading zeros", "0000000000000000000042.5", 42},
        {"all zeros, huge exponent", "0.000e99999", 0},
        {"largest exponent", "1e9223372036854775807", int32Max},
        {"most negative exponent", "1e-9223372036854775807", 0},
        {"eleven digits", "21474836470", int32Max},
    };
    ExpectEach(cases, NmeaTruncated);
    // The unsigned conversion keeps the same rule: a double would round the first text up to
    // 4294967295.
    const ConversionCase<std::uint32_t> unsignedCases[] = {
        {"below the largest uint32", "4294967294.99999999999", 4294967294u},
        {"negative below zero", "-0.99999999999999999", 0},
    };
    ExpectEach(unsignedCases, NmeaTruncatedUnsigned);
}

TEST(NmeaTruncatedUnsigned, SaturatesToTheUnsignedRange)
{
    // Negative numbers saturate at 0 rather than wrapping to a large value, and the leading zero
    // of "0120" does not make it octal.
    const ConversionCase<std::uint32_t> cases[] = {
        {"station", "0120", 120},
        {"negative", "-3.7", 0},
        {"negative fraction", "-0.5", 0},
        {"largest uint32", "4294967295", uint32Max},
        {"just beyond uint32", "4294967296", uint32Max},
        {"1e30", "1e30", uint32Max},
        {"-1e30", "-1e30", 0},
        {"empty", "", 0},
    };
    ExpectEach(cases, NmeaTruncatedUnsigned);
}

TEST(NmeaPair, ReadsCharacterPairsOnTheirOwn)
{
    // The text is cut into pairs by position before any number is read. " 5-3xx" becomes " 5",
    // "-3" and "xx", hence 5, -3 and 0; read as one number it would stop at the minus sign. A last
    // pair of one character is read as it stands, and a missing pair is 0.
    const struct {
        const char* legend;
        const char* text;
        NmeaPairValues values;
    } cases[] = {
        {"hhmmss", "123519", {12, 35, 19}},
        {"fraction ignored", "225444.123", {22, 54, 44}},
        {"four characters", "1234", {12, 34, 0}},
        {"five characters", "12345", {12, 34, 5}},
        {"one character", "7", {7, 0, 0}},
        {"empty", "", {0, 0, 0}},
        {"each pair on its own", " 5-3xx", {5, -3, 0}},
    };
    for (const auto& c : cases) {
        const NmeaPairValues values = NmeaPair(c.text);
        EXPECT_EQ(values.first, c.values.first) << c.legend;
        EXPECT_EQ(values.second, c.values.second) << c.legend;
        EXPECT_EQ(values.third, c.values.third) << c.legend;
    }
}

TEST(NmeaIdentifier, KeepsSixCharactersPaddedWithZeros)
{
    NmeaIdentifierText identifier;
    NmeaIdentifier("$GPGGAXYZ", identifier);
    // The length is given because six characters leave no room for a terminating zero.
    EXPECT_EQ(std::string(identifier, 6), "$GPGGA");
    NmeaIdentifier("$GP", identifier);
    // The expected string needs its length too: built from the literal alone it would end at the
    // first zero and have three characters instead of six.
    EXPECT_EQ(std::string(identifier, 6), std::string("$GP\0\0\0", 6));
}

TEST(NmeaDegrees, ConvertsDegreesAndMinutes)
{
    // The last two digits before the point, with the fraction, are minutes, and what stands before
    // them is degrees. "12345.678" is 123 degrees and 45.678 minutes: 45.678 / 60 = 0.7613. With
    // two integer digits or fewer there are no degrees, so "07.5" is 7.5 / 60 = 0.125.
    const struct {
        const char* legend;
        const char* text;
        double degrees;
    } cases[] = {
        {"latitude", "4807.038", 48.1173},
        {"longitude below 100", "01131.000", 11.0 + 31.0 / 60.0},
        {"latitude below 10", "0512.345", 5.20575},
        {"longitude of 100 or more", "12345.678", 123.7613},
        {"pole", "9000.000", 90.0},
        {"8-decimal minutes", "11705.43645510", 117.090607585},
        {"no decimal point", "4807", 48.0 + 7.0 / 60.0},
        {"integer part of two: all minutes", "07.5", 0.125},
        {"one digit", "6", 0.1},
        {"empty", "", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(NmeaDegrees(c.text), c.degrees, 1e-12) << c.legend;
    }
}

TEST(NmeaDegrees, MultipliesTheMinutesByTheNearestSixtieth)
{
    // The minutes are multiplied by the double nearest to 1/60; dividing by 60 gives
    // 0.0035, one unit in the last place away.
    EXPECT_EQ(NmeaDegrees("0000.21"), 0.21 * (1.0 / 60.0));
    // Makes sure that this input tells the two formulas apart; if they agreed here, the check
    // above would also pass for a division.
    EXPECT_NE(NmeaDegrees("0000.21"), 0.21 / 60.0);
    EXPECT_EQ(NmeaDegrees("4807.038"), 48.0 + 7.038 * (1.0 / 60.0));
}

TEST(NmeaDegrees, StaysDefinedForMalformedText)
{
    // Text without digits gives zero. In "00.5e999" both integer digits belong to the minutes,
    // which overflow to infinity and carry the degrees with them, whereas too many degree digits
    // alone stay finite.
    EXPECT_EQ(NmeaDegrees("N"), 0.0);
    EXPECT_EQ(NmeaDegrees("00.5e999"), infinity);
    EXPECT_TRUE(std::isfinite(NmeaDegrees("99999999999999999.9")));
}

// Degrees beyond the 32-bit range saturate instead of wrapping: 4294967336 degrees must
// not come out as 40, a latitude that passes for a real one.
TEST(NmeaDegrees, DegreesBeyondTheIntegerRangeStayImpossible)
{
    constexpr double kOneSixtieth = 1.0 / 60.0;
    // Only the degrees saturate; the minutes are still added. "99999999999999999.9" splits into
    // fifteen nines, held at 2147483647, and 99.9 minutes. The last case is exactly the largest
    // int32 and so passes unchanged, which shows that the limit itself is still an ordinary value.
    const struct {
        const char* legend;
        const char* text;
        double degrees;
    } cases[] = {
        {"2^32 + 40 degrees", "429496733600", 2147483647.0},
        {"negative, as written", "-429496733600", -2147483648.0},
        {"fifteen nines and minutes", "99999999999999999.9", 2147483647.0 + 99.9 * kOneSixtieth},
        {"largest int32 degrees", "214748364700", 2147483647.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NmeaDegrees(c.text), c.degrees) << c.legend;
    }
}

}  // namespace
