// One framed sentence through dispatch and every parser, and the field conversions on the
// same text. The input up to its first zero byte is the sentence text; nothing may read
// past it, and the record must stay within its fields.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_fields.h"
#include "locator/nmea/nmea_record.h"

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* sentence = text.c_str();

    DecodeNmeaSentence(sentence);
    NmeaRecord record{};
    ParseGga(sentence, record.gga);
    ParseRmc(sentence, record.rmc);
    ParseGll(sentence, record.gll);
    ParseGsa(sentence, record.gsa);
    ParseGsv(sentence, record.gsv);
    ParseVtg(sentence, record.vtg);
    ParseZda(sentence, record.zda);
    KeepOtherSentence(sentence, record.otherSentence);
    for (const NmeaOtherSentenceText* text : {&record.otherSentence, &nmeaRecord.otherSentence}) {
        Require(std::memchr(*text, '\0', sizeof *text) != nullptr);
    }

    double latitude, longitude;
    bool fixValid;
    GetNmeaPosition(&latitude, &longitude, &fixValid);
    Require(!std::isnan(latitude) && !std::isnan(longitude));

    const std::size_t length = NmeaFieldLength(sentence);
    Require(length <= kNmeaFieldCapacity);
    const NmeaWorkingCopy work = NmeaWorkingCopyOf(sentence);
    Require(work.data() == sentence && work.size() == length &&
            work.find_first_of(std::string_view(",*\0", 3)) == std::string_view::npos);

    const std::string_view whole(sentence);
    Require(!std::isnan(NmeaNumber(whole)) && !std::isnan(NmeaDegrees(sentence)));
    const double number = NmeaNumber(whole);
    if (number < 0.0) {
        Require(NmeaTruncatedUnsigned(whole) == 0);
    }
    // The truncated conversion reads the text, the number conversion rounds it: within the
    // int32 range they part by at most the one integer that the rounding can cross.
    if (std::fabs(number) < 2e9) {
        Require(std::fabs(std::trunc(number) - static_cast<double>(NmeaTruncated(whole))) <= 1.0);
    }
    NmeaInteger(whole);
    NmeaPair(whole);
    return 0;
}
