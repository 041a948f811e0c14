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

enum class SentenceType { Gga, Gll, Gsa, Gsv, Rmc, Vtg, Zda, Other };

struct SentenceName {
    std::string_view name;
    SentenceType type;
};

// Only the GPS talker: the same types from other talkers are other sentences.
constexpr std::string_view kGpsTalker = "$GP";
constexpr std::array<SentenceName, 7> kSentenceNames = {{
    {"GGA", SentenceType::Gga},
    {"GLL", SentenceType::Gll},
    {"GSA", SentenceType::Gsa},
    {"GSV", SentenceType::Gsv},
    {"RMC", SentenceType::Rmc},
    {"VTG", SentenceType::Vtg},
    {"ZDA", SentenceType::Zda},
}};

// Whether the text begins with `start`. The comparison stops at the first difference, so
// it never reads past the terminator of a shorter text.
bool BeginsWith(const char* text, std::string_view start)
{
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (text[i] != start[i]) {
            return false;
        }
    }
    return true;
}

// The first six characters decide, talker and type; "$GPGGAX" still is GGA.
SentenceType TypeOf(const char* sentence)
{
    if (!BeginsWith(sentence, kGpsTalker)) {
        return SentenceType::Other;
    }
    for (const SentenceName& known : kSentenceNames) {
        if (BeginsWith(sentence + kGpsTalker.size(), known.name)) {
            return known.type;
        }
    }
    return SentenceType::Other;
}

}  // namespace

void DecodeNmeaSentence(const char* sentence)
{
    const SentenceType type = TypeOf(sentence);
    const std::lock_guard<std::mutex> hold(nmeaRecordLock);
    switch (type) {
    case SentenceType::Gga:
        ParseGga(sentence, nmeaRecord.gga);
        break;
    case SentenceType::Gll:
        ParseGll(sentence, nmeaRecord.gll);
        break;
    case SentenceType::Gsa:
        ParseGsa(sentence, nmeaRecord.gsa);
        break;
    case SentenceType::Gsv:
        ParseGsv(sentence, nmeaRecord.gsv);
        break;
    case SentenceType::Rmc:
        ParseRmc(sentence, nmeaRecord.rmc);
        break;
    case SentenceType::Vtg:
        ParseVtg(sentence, nmeaRecord.vtg);
        break;
    case SentenceType::Zda:
        ParseZda(sentence, nmeaRecord.zda);
        break;
    case SentenceType::Other:
        KeepOtherSentence(sentence, nmeaRecord.otherSentence);
        break;
    }
}

void KeepOtherSentence(const char* sentence, NmeaOtherSentenceText& text)
{
    const std::size_t length = strnlen(sentence, kNmeaOtherSentenceLength);
    std::memcpy(text, sentence, length);
    text[length] = '\0';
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
    if (latitude != nullptr) {
        *latitude = latitudeLetter == 'S' ? -ggaLatitude : ggaLatitude;
    }
    if (longitude != nullptr) {
        *longitude = longitudeLetter == 'W' ? -ggaLongitude : ggaLongitude;
    }
    if (fixValid != nullptr) {
        *fixValid = status == 'A';
    }
}
