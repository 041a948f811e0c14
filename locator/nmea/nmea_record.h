#pragma once
// The receiver's record of the latest NMEA 0183 values: one group per sentence type that
// a parser knows, and the text of the latest sentence that none took. Each parser writes
// only its own group, field by field, so a group always holds the latest value of each of
// its fields (values of one group may come from different sentences when sentences of a
// type differ in length). Nothing ties the groups to each other.
//
// Types follow the sentences: a letter is one character (zero until first stored), an
// 8-bit slot keeps the low 8 bits of the converted number, identifiers are the six
// characters of field 0 without a terminator.
#include <cstddef>
#include <cstdint>
#include <mutex>

inline constexpr std::size_t kNmeaIdentifierLength = 6;
inline constexpr std::size_t kNmeaOtherSentenceLength = 261;  // characters kept, terminator apart

using NmeaIdentifierText = char[kNmeaIdentifierLength];
using NmeaOtherSentenceText = char[kNmeaOtherSentenceLength + 1];  // zero-terminated

struct NmeaGgaGroup {
    NmeaIdentifierText identifier;
    std::int32_t utcHours;
    std::int32_t utcMinutes;
    std::int32_t utcSeconds;
    double latitude;  // decimal degrees, unsigned magnitude
    char latitudeLetter;
    double longitude;  // decimal degrees, unsigned magnitude
    char longitudeLetter;
    char fixQuality;  // the digit as a character
    std::uint8_t satellitesInUse;
    std::int32_t horizontalDilution;
    std::int32_t altitude;
    char altitudeUnit;
    std::int32_t geoidSeparation;
    char geoidSeparationUnit;
    std::int32_t differentialAge;
    std::uint32_t differentialStation;
};

struct NmeaRmcGroup {
    NmeaIdentifierText identifier;
    std::uint8_t utcHours;
    std::uint8_t utcMinutes;
    std::uint8_t utcSeconds;
    char status;      // 'A' valid, 'V' void
    double latitude;  // decimal degrees, unsigned magnitude
    char latitudeLetter;
    double longitude;  // decimal degrees, unsigned magnitude
    char longitudeLetter;
    std::int32_t speedKnots;
    std::int32_t courseTrue;
    std::uint8_t day;
    std::uint8_t month;
    std::uint8_t year;  // two digits
    std::int32_t magneticVariation;
    char magneticVariationLetter;
};

struct NmeaGllGroup {
    NmeaIdentifierText identifier;
    double latitude;  // the number as written, ddmm.mmmm
    char latitudeLetter;
    double longitude;  // the number as written, dddmm.mmmm
    char longitudeLetter;
    std::uint8_t utcHours;
    std::uint8_t utcMinutes;
    std::uint8_t utcSeconds;
    char status;
};

inline constexpr std::size_t kNmeaGsaSatelliteSlots = 12;

struct NmeaGsaGroup {
    NmeaIdentifierText identifier;
    char selectionMode;                                   // 'M' manual, 'A' automatic
    char fixMode;                                         // the digit 1, 2 or 3 as a character
    std::uint8_t satellitesUsed[kNmeaGsaSatelliteSlots];  // 0: channel without a satellite
    std::int32_t positionDilution;
    std::int32_t horizontalDilution;
    std::int32_t verticalDilution;
};

struct NmeaGsvSatellite {
    std::uint8_t number;
    std::uint8_t elevation;
    std::int32_t azimuth;
    std::uint8_t signalToNoise;
};

inline constexpr std::size_t kNmeaGsvSatelliteBlocks = 4;

// All sentences of a GSV series land here: the group holds the latest one, and a shorter
// sentence (the last of a series) leaves the later blocks as the one before set them.
struct NmeaGsvGroup {
    NmeaIdentifierText identifier;
    char sentenceNumber;  // the digit as a character
    char totalSentences;  // the digit as a character
    std::uint8_t satellitesInView;
    NmeaGsvSatellite satellites[kNmeaGsvSatelliteBlocks];
};

// The four-value form of VTG: fields 1 to 4 carry the numbers without unit letters.
struct NmeaVtgGroup {
    NmeaIdentifierText identifier;
    std::int32_t courseTrue;
    std::int32_t courseMagnetic;
    std::int32_t speedKnots;
    std::int32_t speedKilometres;
};

struct NmeaZdaGroup {
    NmeaIdentifierText identifier;
    std::uint8_t utcHours;
    std::uint8_t utcMinutes;
    std::uint8_t utcSeconds;
    std::uint8_t day;
    std::uint8_t month;
    std::int32_t year;        // four digits
    std::int8_t zoneHours;    // may be negative
    std::int8_t zoneMinutes;  // signed like the hours
};

struct NmeaRecord {
    NmeaGgaGroup gga;
    NmeaRmcGroup rmc;
    NmeaGllGroup gll;
    NmeaGsaGroup gsa;
    NmeaGsvGroup gsv;
    NmeaVtgGroup vtg;
    NmeaZdaGroup zda;
    NmeaOtherSentenceText otherSentence;
};

// The one record of the process, zero-filled at start and never reset. Written only on the
// NMEA reader thread (DecodeNmeaSentence), read by GetNmeaPosition; both hold
// nmeaRecordLock while they touch it.
extern NmeaRecord nmeaRecord;
extern std::mutex nmeaRecordLock;
