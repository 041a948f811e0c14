// The seven sentence parsers. Each is the one field loop over its own table: entry n says
// where field n of the sentence goes and through which conversion (nmea_fields.h); an
// empty entry passes the field over, and the table's length is the parser's field count.
// The callers hold the record lock (DecodeNmeaSentence).
#include <array>
#include <cstddef>
#include <string_view>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_fields.h"
#include "locator/nmea/nmea_record.h"

namespace {

// Converts one field (a view of the zero-terminated working copy) into its group.
template <typename Group>
using FieldStore = void (*)(Group& group, std::string_view field);

template <typename Member>
struct MemberTraits;
template <typename Group, typename Value>
struct MemberTraits<Value Group::*> {
    using GroupType = Group;
};
template <auto member>
using GroupOf = typename MemberTraits<decltype(member)>::GroupType;

// An integer slot keeps the low bits that fit it (C++20 conversions wrap).
template <typename Slot>
void StoreInteger(Slot& slot, std::int32_t value) {
    slot = static_cast<Slot>(value);
}
void StoreTruncated(std::int32_t& slot, std::string_view field) { slot = NmeaTruncated(field); }
void StoreTruncated(std::uint32_t& slot, std::string_view field) { slot = NmeaTruncatedUnsigned(field); }

template <auto member>
void Identifier(GroupOf<member>& group, std::string_view field) {
    NmeaIdentifier(field, group.*member);
}
template <auto member>
void Letter(GroupOf<member>& group, std::string_view field) {
    group.*member = NmeaLetter(field);
}
template <auto member>
void Integer(GroupOf<member>& group, std::string_view field) {
    StoreInteger(group.*member, NmeaInteger(field));
}
template <auto member>
void Truncated(GroupOf<member>& group, std::string_view field) {
    StoreTruncated(group.*member, field);
}
template <auto member>
void Number(GroupOf<member>& group, std::string_view field) {
    group.*member = NmeaNumber(field);
}
template <auto member>
void Degrees(GroupOf<member>& group, std::string_view field) {
    group.*member = NmeaDegrees(field.data());  // the working copy is terminated at field.size()
}
template <auto first, auto second, auto third>
void Pair(GroupOf<first>& group, std::string_view field) {
    const NmeaPairValues values = NmeaPair(field);
    StoreInteger(group.*first, values.first);
    StoreInteger(group.*second, values.second);
    StoreInteger(group.*third, values.third);
}
template <std::size_t slot>
void SatelliteUsed(NmeaGsaGroup& group, std::string_view field) {
    StoreInteger(group.satellitesUsed[slot], NmeaInteger(field));
}
template <std::size_t block, auto member>
void SatelliteInView(NmeaGsvGroup& group, std::string_view field) {
    StoreInteger(group.satellites[block].*member, NmeaInteger(field));
}

// Field 0 starts at the "$". Each field is copied into the working copy (cut at 20
// characters; the character after a cut field is passed over as if it were the
// separator) and stored through its entry. The loop stops after the field that ends at
// the "*", at the text's terminating zero, or after the table's last entry: the group's
// later fields then keep their values.
template <typename Group, std::size_t fieldCount>
void RunFieldLoop(const char* sentence, Group& group, const std::array<FieldStore<Group>, fieldCount>& table) {
    NmeaWorkingCopy work;
    const char* field = sentence;
    for (std::size_t number = 0; number < fieldCount; ++number) {
        const std::size_t length = CopyNmeaField(work, field);
        if (table[number] != nullptr) table[number](group, std::string_view(work.text, length));
        if (field[length] == '*' || field[length] == '\0') return;
        field += length + 1;
    }
}

using Gga = NmeaGgaGroup;
// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*
constexpr std::array<FieldStore<Gga>, 15> ggaFields = {
    Identifier<&Gga::identifier>,
    Pair<&Gga::utcHours, &Gga::utcMinutes, &Gga::utcSeconds>,
    Degrees<&Gga::latitude>,
    Letter<&Gga::latitudeLetter>,
    Degrees<&Gga::longitude>,
    Letter<&Gga::longitudeLetter>,
    Letter<&Gga::fixQuality>,
    Integer<&Gga::satellitesInUse>,
    Truncated<&Gga::horizontalDilution>,
    Integer<&Gga::altitude>,
    Letter<&Gga::altitudeUnit>,
    Truncated<&Gga::geoidSeparation>,
    Letter<&Gga::geoidSeparationUnit>,
    Truncated<&Gga::differentialAge>,
    Truncated<&Gga::differentialStation>,
};

using Rmc = NmeaRmcGroup;
// $GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*
constexpr std::array<FieldStore<Rmc>, 12> rmcFields = {
    Identifier<&Rmc::identifier>,
    Pair<&Rmc::utcHours, &Rmc::utcMinutes, &Rmc::utcSeconds>,
    Letter<&Rmc::status>,
    Degrees<&Rmc::latitude>,
    Letter<&Rmc::latitudeLetter>,
    Degrees<&Rmc::longitude>,
    Letter<&Rmc::longitudeLetter>,
    Truncated<&Rmc::speedKnots>,
    Truncated<&Rmc::courseTrue>,
    Pair<&Rmc::day, &Rmc::month, &Rmc::year>,
    Truncated<&Rmc::magneticVariation>,
    Letter<&Rmc::magneticVariationLetter>,
};

using Gll = NmeaGllGroup;
// $GPGLL,4916.45,N,12311.12,W,225444,A*
constexpr std::array<FieldStore<Gll>, 7> gllFields = {
    Identifier<&Gll::identifier>,
    Number<&Gll::latitude>,
    Letter<&Gll::latitudeLetter>,
    Number<&Gll::longitude>,
    Letter<&Gll::longitudeLetter>,
    Pair<&Gll::utcHours, &Gll::utcMinutes, &Gll::utcSeconds>,
    Letter<&Gll::status>,
};

using Gsa = NmeaGsaGroup;
// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*
constexpr std::array<FieldStore<Gsa>, 18> gsaFields = {
    Identifier<&Gsa::identifier>,
    Letter<&Gsa::selectionMode>,
    Letter<&Gsa::fixMode>,
    SatelliteUsed<0>, SatelliteUsed<1>, SatelliteUsed<2>, SatelliteUsed<3>,
    SatelliteUsed<4>, SatelliteUsed<5>, SatelliteUsed<6>, SatelliteUsed<7>,
    SatelliteUsed<8>, SatelliteUsed<9>, SatelliteUsed<10>, SatelliteUsed<11>,
    Truncated<&Gsa::positionDilution>,
    Truncated<&Gsa::horizontalDilution>,
    Truncated<&Gsa::verticalDilution>,
};

using Gsv = NmeaGsvGroup;
using Sat = NmeaGsvSatellite;
// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*
constexpr std::array<FieldStore<Gsv>, 20> gsvFields = {
    Identifier<&Gsv::identifier>,
    Letter<&Gsv::totalSentences>,
    Letter<&Gsv::sentenceNumber>,
    Integer<&Gsv::satellitesInView>,
    SatelliteInView<0, &Sat::number>, SatelliteInView<0, &Sat::elevation>,
    SatelliteInView<0, &Sat::azimuth>, SatelliteInView<0, &Sat::signalToNoise>,
    SatelliteInView<1, &Sat::number>, SatelliteInView<1, &Sat::elevation>,
    SatelliteInView<1, &Sat::azimuth>, SatelliteInView<1, &Sat::signalToNoise>,
    SatelliteInView<2, &Sat::number>, SatelliteInView<2, &Sat::elevation>,
    SatelliteInView<2, &Sat::azimuth>, SatelliteInView<2, &Sat::signalToNoise>,
    SatelliteInView<3, &Sat::number>, SatelliteInView<3, &Sat::elevation>,
    SatelliteInView<3, &Sat::azimuth>, SatelliteInView<3, &Sat::signalToNoise>,
};

using Vtg = NmeaVtgGroup;
// $GPVTG,054.7,034.4,005.5,010.2*   (four-value form; fields 5 and 6 are passed over)
constexpr std::array<FieldStore<Vtg>, 7> vtgFields = {
    Identifier<&Vtg::identifier>,
    Truncated<&Vtg::courseTrue>,
    Truncated<&Vtg::courseMagnetic>,
    Truncated<&Vtg::speedKnots>,
    Truncated<&Vtg::speedKilometres>,
    nullptr,
    nullptr,
};

using Zda = NmeaZdaGroup;
// $GPZDA,201530.00,04,07,2002,00,00*   (fields 7 to 11 do not occur; the count only bounds the loop)
constexpr std::array<FieldStore<Zda>, 12> zdaFields = {
    Identifier<&Zda::identifier>,
    Pair<&Zda::utcHours, &Zda::utcMinutes, &Zda::utcSeconds>,
    Integer<&Zda::day>,
    Integer<&Zda::month>,
    Integer<&Zda::year>,
    Integer<&Zda::zoneHours>,
    Integer<&Zda::zoneMinutes>,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

void ParseGga(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gga, ggaFields); }
void ParseRmc(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.rmc, rmcFields); }
void ParseGll(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gll, gllFields); }
void ParseGsa(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gsa, gsaFields); }
void ParseGsv(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gsv, gsvFields); }
void ParseVtg(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.vtg, vtgFields); }
void ParseZda(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.zda, zdaFields); }
