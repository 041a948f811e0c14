// Dispatch of framed sentences to their parsers, the other-sentence text and the position
// snapshot. The record has one writer (the reader thread, here) and one reader
// (GetNmeaPosition); the lock makes every snapshot come from whole sentences.
#include "locator/nmea/nmea_decoder.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>

#include "locator/nmea/nmea_record.h"

NmeaRecord nmeaRecord;
std::mutex nmeaRecordLock;

namespace {

struct SentenceParser {
    std::string_view identifier;
    void (*parse)(const char* sentence);
};

// Only the GPS talker: the same types from other talkers are other sentences.
constexpr std::array<SentenceParser, 7> sentenceParsers = {{
    {"$GPGGA", ParseGga},
    {"$GPGLL", ParseGll},
    {"$GPGSA", ParseGsa},
    {"$GPGSV", ParseGsv},
    {"$GPRMC", ParseRmc},
    {"$GPVTG", ParseVtg},
    {"$GPZDA", ParseZda},
}};

}  // namespace

void DecodeNmeaSentence(const char* sentence) {
    // The first six characters, fewer when the text is shorter; "$GPGGAX" still is GGA.
    const std::string_view identifier(sentence, strnlen(sentence, nmeaIdentifierLength));
    void (*parse)(const char*) = KeepOtherSentence;
    for (const SentenceParser& parser : sentenceParsers) {
        if (identifier == parser.identifier) {
            parse = parser.parse;
            break;
        }
    }
    const std::lock_guard<std::mutex> hold(nmeaRecordLock);
    parse(sentence);
}

void KeepOtherSentence(const char* sentence) {
    const std::size_t length = strnlen(sentence, nmeaOtherSentenceLength);
    std::memcpy(nmeaRecord.otherSentence, sentence, length);
    nmeaRecord.otherSentence[length] = '\0';
}

void GetNmeaPosition(double* latitude, double* longitude, bool* fixValid) {
    double ggaLatitude, ggaLongitude;
    char latitudeLetter, longitudeLetter, status;
    {
        const std::lock_guard<std::mutex> hold(nmeaRecordLock);
        ggaLatitude = nmeaRecord.gga.latitude;
        ggaLongitude = nmeaRecord.gga.longitude;
        latitudeLetter = nmeaRecord.gga.latitudeLetter;
        longitudeLetter = nmeaRecord.gga.longitudeLetter;
        status = nmeaRecord.rmc.status;
    }
    if (latitude != nullptr) *latitude = latitudeLetter == 'S' ? -ggaLatitude : ggaLatitude;
    if (longitude != nullptr) *longitude = longitudeLetter == 'W' ? -ggaLongitude : ggaLongitude;
    if (fixValid != nullptr) *fixValid = status == 'A';
}
