/*
 * Feeds whole NMEA sentences to the decoder and checks what they leave in the global nmeaRecord
 * and what GetNmeaPosition makes of it. A sentence goes to one of seven groups by its first six
 * characters, or else is kept as text in otherSentence. The position comes from the latest GGA and
 * the validity flag from the latest RMC, so the two can disagree. As all tests share the one
 * record, it is cleared before each test, and the last test uses it from two threads.
 */
#include "locator/nmea/nmea_decoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "locator/fix_report.h"
#include "locator/nmea/nmea_record.h"

namespace {

class NmeaDecoder : public ::testing::Test {
  protected:
    // Without this a sentence decoded by an earlier test would still be in the global record, and
    // results would depend on the order in which tests run.
    void SetUp() override { nmeaRecord = NmeaRecord{}; }
};

// The first six characters of the groups' identifiers, in dispatch order, and the
// other-sentence text: what a sentence changed shows which one took it.
std::string Touched()
{
    // This list and names below are matched by index, so a new group must be added at the same
    // place in both and the loop bound raised.
    const NmeaIdentifierText* identifiers[] = {
        &nmeaRecord.gga.identifier, &nmeaRecord.gll.identifier, &nmeaRecord.gsa.identifier,
        &nmeaRecord.gsv.identifier, &nmeaRecord.rmc.identifier, &nmeaRecord.vtg.identifier,
        &nmeaRecord.zda.identifier};
    const char* names[] = {"gga", "gll", "gsa", "gsv", "rmc", "vtg", "zda"};
    std::string touched;
    for (std::size_t i = 0; i < 7; ++i) {
        // An identifier fills its array without a terminating zero, so only its first character is
        // tested; a cleared record has zero there.
        if ((*identifiers[i])[0] != '\0') {
            touched += std::string(names[i]) + " ";
        }
    }
    if (nmeaRecord.otherSentence[0] != '\0') {
        touched += std::string("other:") + nmeaRecord.otherSentence;
    }
    return touched;
}

TEST_F(NmeaDecoder, RoutesByTheFirstSixCharacters)
{
    // Only six characters are compared, with case, so "$GPGGAX" still counts as GGA while "$GNGGA"
    // and "$gpgga" are kept as other sentences. "$GPGG*" has six characters too, but the star
    // takes the place of the last letter and no group matches.
    const struct {
        const char* legend;
        const char* sentence;
        const char* touched;
    } cases[] = {
        {"GGA", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*", "gga "},
        {"GLL", "$GPGLL,4916.45,N,12311.12,W,225444,A*", "gll "},
        {"GSA", "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*", "gsa "},
        {"GSV", "$GPGSV,2,2,08,15,10,057,30,19,05,299,28*", "gsv "},
        {"RMC", "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*", "rmc "},
        {"VTG", "$GPVTG,054.7,034.4,005.5,010.2*", "vtg "},
        {"ZDA", "$GPZDA,201530.00,04,07,2002,00,00*", "zda "},
        {"seven-character identifier", "$GPGGAX,1*", "gga "},
        {"other talker", "$GNGGA,123519,4807.038,N*", "other:$GNGGA,123519,4807.038,N*"},
        {"lower case", "$gpgga,123519*", "other:$gpgga,123519*"},
        {"unknown GP type", "$GPRMB,A,,,,,,,,,,,,V*", "other:$GPRMB,A,,,,,,,,,,,,V*"},
        {"proprietary", "$PGRME,9.1,M,15.0,M,12.0,M*", "other:$PGRME,9.1,M,15.0,M,12.0,M*"},
        {"shorter than six", "$GPGG", "other:$GPGG"},
        {"star inside the identifier", "$GPGG*", "other:$GPGG*"},
    };
    for (const auto& c : cases) {
        // Touched reports everything that is filled, so traces of the previous case would show up
        // in this one.
        nmeaRecord = NmeaRecord{};
        DecodeNmeaSentence(c.sentence);
        EXPECT_EQ(Touched(), c.touched) << c.legend;
    }
}

TEST_F(NmeaDecoder, OtherSentenceKeepsItsFirst261CharactersAndIsReplacedWhole)
{
    // The text has 300 characters: "$", 298 times x, and "*". The first 261 are kept, so the
    // closing star is lost. The short sentence that follows must end at its own last character,
    // with none of the old x showing behind it.
    const std::string longText = "$" + std::string(298, 'x') + "*";
    KeepOtherSentence(longText.c_str(), nmeaRecord.otherSentence);
    EXPECT_EQ(std::string(nmeaRecord.otherSentence), longText.substr(0, 261));
    DecodeNmeaSentence("$PGRMZ,48,f,3*");
    EXPECT_STREQ(nmeaRecord.otherSentence, "$PGRMZ,48,f,3*");
}

// The starting values are ones an empty record must not give, so a destination that
// GetNmeaPosition failed to write would be noticed instead of passing as zero or false.
struct Position {
    double latitude = -1.0;
    double longitude = -1.0;
    bool fixValid = true;
};

Position CurrentPosition()
{
    Position position;
    GetNmeaPosition(&position.latitude, &position.longitude, &position.fixValid);
    return position;
}

TEST_F(NmeaDecoder, NothingReceivedGivesNoPositionAndNoFix)
{
    const Position position = CurrentPosition();
    EXPECT_EQ(position.latitude, 0.0);
    EXPECT_EQ(position.longitude, 0.0);
    EXPECT_FALSE(position.fixValid);
}

TEST_F(NmeaDecoder, PositionIsSignedByTheGgaHemisphereLetters)
{
    // 4807.038 is 48 degrees and 7.038 minutes, and 7.038 / 60 = 0.1173. The letters S and W only
    // turn the sign.
    DecodeNmeaSentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*");
    Position position = CurrentPosition();
    EXPECT_NEAR(position.latitude, 48.1173, 1e-12);
    EXPECT_NEAR(position.longitude, 11.0 + 31.0 / 60.0, 1e-12);
    DecodeNmeaSentence("$GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,*");
    position = CurrentPosition();
    EXPECT_NEAR(position.latitude, -48.1173, 1e-12);
    EXPECT_NEAR(position.longitude, -(11.0 + 31.0 / 60.0), 1e-12);
    // An RMC position never moves the snapshot; a GGA without a fix clears it.
    DecodeNmeaSentence("$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*");
    EXPECT_NEAR(CurrentPosition().latitude, -48.1173, 1e-12);
    // Empty position fields convert to zero, so the old position does not outlive the loss of the
    // fix.
    DecodeNmeaSentence("$GPGGA,123520,,,,,0,00,,,M,,M,,*");
    position = CurrentPosition();
    EXPECT_EQ(position.latitude, 0.0);
    EXPECT_EQ(position.longitude, 0.0);
}

TEST_F(NmeaDecoder, FixIsValidExactlyWhenTheLatestRmcSaysA)
{
    DecodeNmeaSentence("$GPRMC,225446,V,,,,,,,191194,,*");
    EXPECT_FALSE(CurrentPosition().fixValid);
    DecodeNmeaSentence("$GPRMC,225446,A,,,,,,,191194,,*");
    const Position position = CurrentPosition();
    EXPECT_TRUE(position.fixValid) << "even without a GGA position";
    EXPECT_EQ(position.latitude, 0.0);
    // Lower-case "a" does not count as "A", and it also replaces the valid status of the sentence
    // before.
    DecodeNmeaSentence("$GPRMC,225447,a*");
    EXPECT_FALSE(CurrentPosition().fixValid);
}

// Garbage in a position field must give a position that the fix acceptance refuses, never
// a plausible one: degrees that a 32-bit reading would wrap to 40 stay beyond 90.
TEST_F(NmeaDecoder, GarbageDegreesGiveAnImpossiblePosition)
{
    // The last two integer digits are minutes, so the first text means 4294967336 degrees, which
    // is 2^32 + 40.
    const char* latitudes[] = {"429496733600", "-429496733600", "99999999999999999999"};
    for (const char* latitude : latitudes) {
        // The RMC makes the fix valid first, so the refusal below cannot be due to a missing fix.
        DecodeNmeaSentence("$GPRMC,1,A*");
        DecodeNmeaSentence(("$GPGGA,1," + std::string(latitude) + ",N,1,E*").c_str());
        PositionSample sample;
        GetNmeaPosition(&sample.latitude, &sample.longitude, &sample.fixValid);
        EXPECT_FALSE(IsAcceptableFix(sample, true)) << latitude << " gave " << sample.latitude;
    }
}

TEST_F(NmeaDecoder, EachDestinationIsOptional)
{
    DecodeNmeaSentence("$GPGGA,123519,4807.038,N,01131.000,E*");
    DecodeNmeaSentence("$GPRMC,225446,A*");
    double longitude = 0.0;
    GetNmeaPosition(nullptr, &longitude, nullptr);
    EXPECT_NEAR(longitude, 11.0 + 31.0 / 60.0, 1e-12);
    bool fixValid = false;
    GetNmeaPosition(nullptr, nullptr, &fixValid);
    EXPECT_TRUE(fixValid);
    GetNmeaPosition(nullptr, nullptr, nullptr);
}

// One thread decodes two alternating positions while another takes snapshots: under the
// record lock every snapshot is one whole GGA sentence, never a mix of both.
TEST_F(NmeaDecoder, SnapshotsNeverMixTwoSentences)
{
    // The two sentences differ in both latitude and longitude, signs included, so a latitude from
    // one with a longitude from the other matches neither reference.
    const char* north = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*";
    const char* south = "$GPGGA,123520,3340.8472,S,15117.3205,W,1,08,0.9,545.4,M,46.9,M,,*";
    DecodeNmeaSentence(north);
    // The references are taken before the writer starts and come from the same conversions, so the
    // comparisons below can be exact.
    const Position northPosition = CurrentPosition();
    DecodeNmeaSentence(south);
    const Position southPosition = CurrentPosition();

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            DecodeNmeaSentence(i % 2 == 0 ? north : south);
        }
        writing = false;
    });
    int mixed = 0;
    int snapshots = 0;
    // The second condition guarantees at least one snapshot even if the writer finishes before
    // this loop is first reached.
    while (writing || snapshots == 0) {
        const Position p = CurrentPosition();
        const bool isNorth =
            p.latitude == northPosition.latitude && p.longitude == northPosition.longitude;
        const bool isSouth =
            p.latitude == southPosition.latitude && p.longitude == southPosition.longitude;
        if (!isNorth && !isSouth) {
            ++mixed;
        }
        ++snapshots;
    }
    // The writer must be joined before the thread object is destroyed, as destroying a joinable
    // std::thread ends the program.
    writer.join();
    EXPECT_EQ(mixed, 0) << "of " << snapshots << " snapshots";
}

}  // namespace
