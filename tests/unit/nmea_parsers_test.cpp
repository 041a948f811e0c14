/*
 * Feeds single sentences to the parse functions and checks what each leaves in its group. The
 * groups start zeroed, and several tests parse twice into one group, because the parsers write
 * over what is there: a field missing at the end keeps its old value, while an empty one is
 * overwritten with zero. Integer slots lose the fraction, letters are stored as characters, and
 * GGA and RMC positions become degrees while GLL ones stay as written. Apart from one test, the
 * sentences end at the star, as the framer hands them out.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_record.h"

namespace {

// The identifier fills its char array without a terminator, so the length comes from sizeof. That
// works because the parameter is a reference to the array; for a pointer it would be the size of
// the pointer.
std::string IdentifierOf(const NmeaIdentifierText& identifier)
{
    return std::string(identifier, sizeof identifier);
}

TEST(NmeaParsers, GgaFillsItsGroup)
{
    NmeaGgaGroup gga{};
    ParseGga("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*", gga);
    EXPECT_EQ(IdentifierOf(gga.identifier), "$GPGGA");
    EXPECT_EQ(gga.utcHours, 12);
    EXPECT_EQ(gga.utcMinutes, 35);
    EXPECT_EQ(gga.utcSeconds, 19);
    // The field holds degrees times 100 plus minutes: 4807.038 is 48 degrees and 7.038 minutes,
    // and 48 + 7.038 / 60 is 48.1173.
    EXPECT_NEAR(gga.latitude, 48.1173, 1e-12);
    EXPECT_EQ(gga.latitudeLetter, 'N');
    EXPECT_NEAR(gga.longitude, 11.0 + 31.0 / 60.0, 1e-12);
    EXPECT_EQ(gga.longitudeLetter, 'E');
    EXPECT_EQ(gga.fixQuality, '1');
    EXPECT_EQ(gga.satellitesInUse, 8);
    // 0.9 becomes 0, just as 545.4 becomes 545 and 46.9 becomes 46 below: cut, not rounded.
    EXPECT_EQ(gga.horizontalDilution, 0);
    EXPECT_EQ(gga.altitude, 545);
    EXPECT_EQ(gga.altitudeUnit, 'M');
    EXPECT_EQ(gga.geoidSeparation, 46);
    EXPECT_EQ(gga.geoidSeparationUnit, 'M');
    EXPECT_EQ(gga.differentialAge, 0);
    EXPECT_EQ(gga.differentialStation, 0u);
}

TEST(NmeaParsers, GgaOutOfRangeValuesFollowTheConversionRules)
{
    NmeaGgaGroup gga{};
    ParseGga("$GPGGA,123519,4807.038,N,01131.000,E,1,264,1e30,99999999999,M,-1e30,M,2.5,-5*", gga);
    // 264 is 256 + 8. The altitude wraps as well, 99999999999 - 23 * 4294967296 being 1215752191,
    // while the two values of size 1e30 stop at the nearest 32-bit limit.
    EXPECT_EQ(gga.satellitesInUse, 8) << "an 8-bit slot keeps the low 8 bits";
    EXPECT_EQ(gga.horizontalDilution, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(gga.altitude, 1215752191) << "the integer keeps the low 32 bits";
    EXPECT_EQ(gga.geoidSeparation, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(gga.differentialAge, 2);
    EXPECT_EQ(gga.differentialStation, 0u) << "a negative station saturates to 0";
}

TEST(NmeaParsers, ShortSentenceLeavesTheLaterFieldsAsTheyWere)
{
    NmeaGgaGroup gga{};
    ParseGga("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*", gga);
    // This sentence stops after the longitude letter, so the checks from fixQuality on still see
    // the values of the first one.
    ParseGga("$GPGGA,010203,1000.000,S,02000.000,W*", gga);
    EXPECT_EQ(gga.utcHours, 1);
    EXPECT_EQ(gga.utcSeconds, 3);
    EXPECT_NEAR(gga.latitude, 10.0, 1e-12);
    EXPECT_EQ(gga.longitudeLetter, 'W');
    EXPECT_EQ(gga.fixQuality, '1');
    EXPECT_EQ(gga.satellitesInUse, 8);
    EXPECT_EQ(gga.altitude, 545);
    EXPECT_EQ(gga.geoidSeparationUnit, 'M');
}

TEST(NmeaParsers, EmptyFieldsStoreZero)
{
    NmeaGgaGroup gga{};
    // The first sentence gives the fields checked below non-zero values, so a zero afterwards must
    // have been stored by the second.
    ParseGga("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*", gga);
    ParseGga("$GPGGA,,,,,,0,,,,,,,,*", gga);
    EXPECT_EQ(gga.utcHours, 0);
    EXPECT_EQ(gga.latitude, 0.0);
    EXPECT_EQ(gga.latitudeLetter, '\0');
    EXPECT_EQ(gga.longitude, 0.0);
    EXPECT_EQ(gga.fixQuality, '0');
    EXPECT_EQ(gga.satellitesInUse, 0);
    EXPECT_EQ(gga.altitudeUnit, '\0');
}

TEST(NmeaParsers, RmcFillsItsGroupUpToItsFieldCount)
{
    NmeaRmcGroup rmc{};
    // A 13th field (the mode indicator of later NMEA versions) is not looked at.
    ParseRmc("$GPRMC,225446.33,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E,A*", rmc);
    EXPECT_EQ(IdentifierOf(rmc.identifier), "$GPRMC");
    EXPECT_EQ(rmc.utcHours, 22);
    EXPECT_EQ(rmc.utcMinutes, 54);
    EXPECT_EQ(rmc.utcSeconds, 46);
    EXPECT_EQ(rmc.status, 'A');
    EXPECT_NEAR(rmc.latitude, 49.0 + 16.45 / 60.0, 1e-12);
    EXPECT_EQ(rmc.latitudeLetter, 'N');
    // Longitude has three degree digits, so 12311.12 is 123 degrees and 11.12 minutes. The W is
    // stored beside it and does not make the value negative.
    EXPECT_NEAR(rmc.longitude, 123.0 + 11.12 / 60.0, 1e-12);
    EXPECT_EQ(rmc.longitudeLetter, 'W');
    EXPECT_EQ(rmc.speedKnots, 0);
    EXPECT_EQ(rmc.courseTrue, 54);
    EXPECT_EQ(rmc.day, 19);
    EXPECT_EQ(rmc.month, 11);
    // The date 191194 is split into pairs of digits and the year stays at two of them, whereas ZDA
    // stores a four-digit year.
    EXPECT_EQ(rmc.year, 94);
    EXPECT_EQ(rmc.magneticVariation, 20);
    EXPECT_EQ(rmc.magneticVariationLetter, 'E');
}

TEST(NmeaParsers, TimeFieldsOfFourCharactersOrNone)
{
    NmeaRmcGroup rmc{};
    ParseRmc("$GPRMC,1234,V*", rmc);
    EXPECT_EQ(rmc.utcHours, 12);
    EXPECT_EQ(rmc.utcMinutes, 34);
    EXPECT_EQ(rmc.utcSeconds, 0);
    // Parsed into the same group, so zero hours and minutes show that an empty time field
    // overwrites 12 and 34.
    ParseRmc("$GPRMC,,V*", rmc);
    EXPECT_EQ(rmc.utcHours, 0);
    EXPECT_EQ(rmc.utcMinutes, 0);
    EXPECT_EQ(rmc.utcSeconds, 0);
}

TEST(NmeaParsers, FieldLongerThanTwentyIsCutAndItsNextCharacterPassedOver)
{
    NmeaRmcGroup rmc{};
    // Field 3 has 25 characters: its first 20 are the latitude, the 21st is taken for
    // the separator, and "0012" becomes field 4 (latitude letter '0'); "N" then is
    // read as the longitude, which is 0.
    ParseRmc("$GPRMC,225446,A,4916.450000000000000X0012,N,12311.12,W*", rmc);
    EXPECT_NEAR(rmc.latitude, 49.0 + 16.45 / 60.0, 1e-12);
    EXPECT_EQ(rmc.latitudeLetter, '0');
    EXPECT_EQ(rmc.longitude, 0.0);
    EXPECT_EQ(rmc.longitudeLetter, '1');
    EXPECT_EQ(rmc.speedKnots, 0) << "'W', the last field";
}

TEST(NmeaParsers, TextWithoutStarEndsAtItsTerminator)
{
    NmeaGllGroup gll{};
    ParseGll("$GPGLL,4916.45,N", gll);
    EXPECT_EQ(gll.latitude, 4916.45);
    EXPECT_EQ(gll.latitudeLetter, 'N');
    EXPECT_EQ(gll.longitude, 0.0);
}

TEST(NmeaParsers, GllKeepsTheNumbersAsWritten)
{
    NmeaGllGroup gll{};
    ParseGll("$GPGLL,4916.45,N,12311.12,W,225444,A*", gll);
    EXPECT_EQ(IdentifierOf(gll.identifier), "$GPGLL");
    // Compared exactly, because nothing is computed from the number; in a GGA or RMC group 4916.45
    // would become about 49.274.
    EXPECT_EQ(gll.latitude, 4916.45);
    EXPECT_EQ(gll.latitudeLetter, 'N');
    EXPECT_EQ(gll.longitude, 12311.12);
    EXPECT_EQ(gll.longitudeLetter, 'W');
    EXPECT_EQ(gll.utcHours, 22);
    EXPECT_EQ(gll.utcMinutes, 54);
    EXPECT_EQ(gll.utcSeconds, 44);
    EXPECT_EQ(gll.status, 'A');
}

TEST(NmeaParsers, GsaFillsTheTwelveSlotsInOrder)
{
    NmeaGsaGroup gsa{};
    // Fills all twelve slots first, so that the empty fields of the next sentence have to
    // overwrite them with 0. Gaps are not closed up: 24 stays in the eighth slot.
    ParseGsa("$GPGSA,M,2,01,02,03,04,05,06,07,08,09,10,11,12,9.9,9.9,9.9*", gsa);
    ParseGsa("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*", gsa);
    EXPECT_EQ(IdentifierOf(gsa.identifier), "$GPGSA");
    EXPECT_EQ(gsa.selectionMode, 'A');
    EXPECT_EQ(gsa.fixMode, '3');
    const std::array<std::uint8_t, 12> expected = {4, 5, 0, 9, 12, 0, 0, 24, 0, 0, 0, 0};
    for (std::size_t slot = 0; slot < expected.size(); ++slot) {
        EXPECT_EQ(gsa.satellitesUsed[slot], expected[slot]) << slot;
    }
    EXPECT_EQ(gsa.positionDilution, 2);
    EXPECT_EQ(gsa.horizontalDilution, 1);
    EXPECT_EQ(gsa.verticalDilution, 2);
}

TEST(NmeaParsers, GsvSeriesLandsInOneGroup)
{
    NmeaGsvGroup gsv{};
    ParseGsv("$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*", gsv);
    EXPECT_EQ(IdentifierOf(gsv.identifier), "$GPGSV");
    EXPECT_EQ(gsv.totalSentences, '2');
    EXPECT_EQ(gsv.sentenceNumber, '1');
    EXPECT_EQ(gsv.satellitesInView, 8);
    const std::array<std::array<int, 4>, 4> first = {
        {{1, 40, 83, 46}, {2, 17, 308, 41}, {12, 7, 344, 39}, {14, 22, 228, 45}}};
    const auto expectBlocks = [&](const std::array<std::array<int, 4>, 4>& blocks,
                                  const char* when) {
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(gsv.satellites[k].number, blocks[k][0]) << when << " block " << k;
            EXPECT_EQ(gsv.satellites[k].elevation, blocks[k][1]) << when << " block " << k;
            EXPECT_EQ(gsv.satellites[k].azimuth, blocks[k][2]) << when << " block " << k;
            EXPECT_EQ(gsv.satellites[k].signalToNoise, blocks[k][3]) << when << " block " << k;
        }
    };
    expectBlocks(first, "first sentence");
    ParseGsv("$GPGSV,2,2,08,15,10,057,30,19,05,299,28*", gsv);
    EXPECT_EQ(gsv.sentenceNumber, '2');
    // The second sentence brings two satellites and overwrites blocks 0 and 1 only. Blocks 2 and 3
    // still hold those of the first sentence, although sentenceNumber is now '2'.
    expectBlocks({{{15, 10, 57, 30}, {19, 5, 299, 28}, first[2], first[3]}}, "second sentence");
}

TEST(NmeaParsers, VtgReadsFourValuesAndPassesOverTheRest)
{
    NmeaVtgGroup vtg{};
    ParseVtg("$GPVTG,054.7,034.4,005.5,010.2*", vtg);
    EXPECT_EQ(IdentifierOf(vtg.identifier), "$GPVTG");
    EXPECT_EQ(vtg.courseTrue, 54);
    EXPECT_EQ(vtg.courseMagnetic, 34);
    EXPECT_EQ(vtg.speedKnots, 5);
    EXPECT_EQ(vtg.speedKilometres, 10);
    // With unit letters the four slots get true course, 'T', magnetic course, 'M'.
    ParseVtg("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*", vtg);
    EXPECT_EQ(vtg.courseTrue, 54);
    EXPECT_EQ(vtg.courseMagnetic, 0);
    EXPECT_EQ(vtg.speedKnots, 34);
    EXPECT_EQ(vtg.speedKilometres, 0);
}

TEST(NmeaParsers, ZdaFillsTimeDateAndZone)
{
    NmeaZdaGroup zda{};
    ParseZda("$GPZDA,201530.00,04,07,2002,00,00*", zda);
    EXPECT_EQ(IdentifierOf(zda.identifier), "$GPZDA");
    EXPECT_EQ(zda.utcHours, 20);
    EXPECT_EQ(zda.utcMinutes, 15);
    EXPECT_EQ(zda.utcSeconds, 30);
    EXPECT_EQ(zda.day, 4);
    EXPECT_EQ(zda.month, 7);
    EXPECT_EQ(zda.year, 2002);
    EXPECT_EQ(zda.zoneHours, 0);
    EXPECT_EQ(zda.zoneMinutes, 0);
    // The sign goes into zoneHours alone; zoneMinutes is a plain 30.
    ParseZda("$GPZDA,201530.00,04,07,2002,-05,30*", zda);
    EXPECT_EQ(zda.zoneHours, -5);
    EXPECT_EQ(zda.zoneMinutes, 30);
}

TEST(NmeaParsers, EachParserWritesOnlyItsOwnGroup)
{
    NmeaRecord record{};
    ParseGsv("$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*", record.gsv);
    // Copied after the GSV parse, so the record has non-zero bytes outside zda and a parser that
    // cleared another group would show too. With zda then copied over, a changed byte anywhere
    // else fails the comparison.
    NmeaRecord expected = record;
    ParseZda("$GPZDA,201530.00,04,07,2002,00,00*", record.zda);
    expected.zda = record.zda;
    EXPECT_EQ(std::memcmp(&expected, &record, sizeof expected), 0);
}

}  // namespace
