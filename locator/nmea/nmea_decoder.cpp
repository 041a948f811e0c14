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
    std::string_view type;
    void (*parse)(const char* sentence);
};

// Only the GPS talker: the same types from other talkers are other sentences.
constexpr std::string_view kGpsTalker = "$GP";
constexpr std::array<SentenceParser, 7> kSentenceParsers = {{
    {"GGA", ParseGga},
    {"GLL", ParseGll},
    {"GSA", ParseGsa},
    {"GSV", ParseGsv},
    {"RMC", ParseRmc},
    {"VTG", ParseVtg},
    {"ZDA", ParseZda},
}};

// Whether the text begins with `start`. The comparison stops at the first difference, so
// it never reads past the terminator of a shorter text.
bool BeginsWith(const char* text, std::string_view start)
{
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (text[i] != start[i]) return false;
    }
    return true;
}

}  // namespace

// The first six characters decide, talker and type; "$GPGGAX" still is GGA.
void DecodeNmeaSentence(const char* sentence)
{
    void (*parse)(const char*) = KeepOtherSentence;
    if (BeginsWith(sentence, kGpsTalker)) {
        for (const SentenceParser& parser : kSentenceParsers) {
            if (BeginsWith(sentence + kGpsTalker.size(), parser.type)) {
                parse = parser.parse;
                break;
            }
        }
    }
    const std::lock_guard<std::mutex> hold(nmeaRecordLock);
    parse(sentence);
}

void KeepOtherSentence(const char* sentence)
{
    const std::size_t length = strnlen(sentence, kNmeaOtherSentenceLength);
    std::memcpy(nmeaRecord.otherSentence, sentence, length);
    nmeaRecord.otherSentence[length] = '\0';
}

void GetNmeaPosition(double* latitude, double* longitude, bool* fixValid)
{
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
