// The seven sentence parsers. Each is the one field loop over its own table: entry n says
// where field n of the sentence goes and through which conversion (nmea_fields.h);
// PassOver passes the field over, and the table's length is the parser's field count.
// A table is a list of template arguments, so the loop is unrolled at compile time and
// every store is a direct call. The callers hold the record lock (DecodeNmeaSentence).
#include <cstddef>
#include <string_view>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_fields.h"
#include "locator/nmea/nmea_record.h"

namespace {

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
void StoreInteger(Slot& slot, std::int32_t value)
{
    slot = static_cast<Slot>(value);
}
void StoreTruncated(std::int32_t& slot, std::string_view field) { slot = NmeaTruncated(field); }
void StoreTruncated(std::uint32_t& slot, std::string_view field)
{
    slot = NmeaTruncatedUnsigned(field);
}

// The stores of the tables: each converts the field one way and puts the result into
// the member (or members) it names.
template <auto member>
void Identifier(GroupOf<member>& group, std::string_view field)
{
    NmeaIdentifier(field, group.*member);
}
template <auto member>
void Letter(GroupOf<member>& group, std::string_view field)
{
    group.*member = NmeaLetter(field);
}
template <auto member>
void Integer(GroupOf<member>& group, std::string_view field)
{
    StoreInteger(group.*member, NmeaInteger(field));
}
template <auto member>
void Truncated(GroupOf<member>& group, std::string_view field)
{
    StoreTruncated(group.*member, field);
}
template <auto member>
void Number(GroupOf<member>& group, std::string_view field)
{
    group.*member = NmeaNumber(field);
}
template <auto member>
void Degrees(GroupOf<member>& group, std::string_view field)
{
    group.*member = NmeaDegreesOf(field);
}
template <auto first, auto second, auto third>
void Pair(GroupOf<first>& group, std::string_view field)
{
    const NmeaPairValues values = NmeaPair(field);
    StoreInteger(group.*first, values.first);
    StoreInteger(group.*second, values.second);
    StoreInteger(group.*third, values.third);
}
template <typename Group>
void PassOver(Group&, std::string_view)
{
}
template <std::size_t slot>
void SatelliteUsed(NmeaGsaGroup& group, std::string_view field)
{
    StoreInteger(group.satellitesUsed[slot], NmeaInteger(field));
}
template <std::size_t block, auto member>
void SatelliteInView(NmeaGsvGroup& group, std::string_view field)
{
    StoreInteger(group.satellites[block].*member, NmeaInteger(field));
}

// A sentence's field table: one store for each field number from 0, in order.
template <typename Group, void (*... stores)(Group&, std::string_view)>
struct FieldTable {
};

// Reads the field at `field` through its store; false after the sentence's last field.
// The working copy is cut at 20 characters; the character after a cut field is passed over
// as if it were the separator.
template <typename Group, void (*store)(Group&, std::string_view)>
[[gnu::always_inline]] inline bool ReadField(const char*& field, Group& group)
{
    const NmeaWorkingCopy work = NmeaWorkingCopyOf(field);
    store(group, work);
    const char next = field[work.size()];
    if (next == '*' || next == '\0') return false;
    field += work.size() + 1;
    return true;
}

// Field 0 starts at the "$". The loop stops after the field that ends at the "*", at the
// text's terminating zero, or after the table's last entry: the group's later fields
// then keep their values.
template <typename Group, void (*... stores)(Group&, std::string_view)>
void RunFieldLoop(const char* sentence, Group& group, FieldTable<Group, stores...>)
{
    const char* field = sentence;
    bool more = true;
    ((more = more && ReadField<Group, stores>(field, group)), ...);
}

using Gga = NmeaGgaGroup;
// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*
constexpr FieldTable<
    Gga, Identifier<&Gga::identifier>, Pair<&Gga::utcHours, &Gga::utcMinutes, &Gga::utcSeconds>,
    Degrees<&Gga::latitude>, Letter<&Gga::latitudeLetter>, Degrees<&Gga::longitude>,
    Letter<&Gga::longitudeLetter>, Letter<&Gga::fixQuality>, Integer<&Gga::satellitesInUse>,
    Truncated<&Gga::horizontalDilution>, Integer<&Gga::altitude>, Letter<&Gga::altitudeUnit>,
    Truncated<&Gga::geoidSeparation>, Letter<&Gga::geoidSeparationUnit>,
    Truncated<&Gga::differentialAge>, Truncated<&Gga::differentialStation>>
    kGgaFields;

using Rmc = NmeaRmcGroup;
// $GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*
constexpr FieldTable<
    Rmc, Identifier<&Rmc::identifier>, Pair<&Rmc::utcHours, &Rmc::utcMinutes, &Rmc::utcSeconds>,
    Letter<&Rmc::status>, Degrees<&Rmc::latitude>, Letter<&Rmc::latitudeLetter>,
    Degrees<&Rmc::longitude>, Letter<&Rmc::longitudeLetter>, Truncated<&Rmc::speedKnots>,
    Truncated<&Rmc::courseTrue>, Pair<&Rmc::day, &Rmc::month, &Rmc::year>,
    Truncated<&Rmc::magneticVariation>, Letter<&Rmc::magneticVariationLetter>>
    kRmcFields;

using Gll = NmeaGllGroup;
// $GPGLL,4916.45,N,12311.12,W,225444,A*
constexpr FieldTable<Gll, Identifier<&Gll::identifier>, Number<&Gll::latitude>,
                     Letter<&Gll::latitudeLetter>, Number<&Gll::longitude>,
                     Letter<&Gll::longitudeLetter>,
                     Pair<&Gll::utcHours, &Gll::utcMinutes, &Gll::utcSeconds>, Letter<&Gll::status>>
    kGllFields;

using Gsa = NmeaGsaGroup;
// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*
constexpr FieldTable<Gsa, Identifier<&Gsa::identifier>, Letter<&Gsa::selectionMode>,
                     Letter<&Gsa::fixMode>, SatelliteUsed<0>, SatelliteUsed<1>, SatelliteUsed<2>,
                     SatelliteUsed<3>, SatelliteUsed<4>, SatelliteUsed<5>, SatelliteUsed<6>,
                     SatelliteUsed<7>, SatelliteUsed<8>, SatelliteUsed<9>, SatelliteUsed<10>,
                     SatelliteUsed<11>, Truncated<&Gsa::positionDilution>,
                     Truncated<&Gsa::horizontalDilution>, Truncated<&Gsa::verticalDilution>>
    kGsaFields;

using Gsv = NmeaGsvGroup;
using Sat = NmeaGsvSatellite;
// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*
constexpr FieldTable<Gsv, Identifier<&Gsv::identifier>, Letter<&Gsv::totalSentences>,
                     Letter<&Gsv::sentenceNumber>, Integer<&Gsv::satellitesInView>,
                     SatelliteInView<0, &Sat::number>, SatelliteInView<0, &Sat::elevation>,
                     SatelliteInView<0, &Sat::azimuth>, SatelliteInView<0, &Sat::signalToNoise>,
                     SatelliteInView<1, &Sat::number>, SatelliteInView<1, &Sat::elevation>,
                     SatelliteInView<1, &Sat::azimuth>, SatelliteInView<1, &Sat::signalToNoise>,
                     SatelliteInView<2, &Sat::number>, SatelliteInView<2, &Sat::elevation>,
                     SatelliteInView<2, &Sat::azimuth>, SatelliteInView<2, &Sat::signalToNoise>,
                     SatelliteInView<3, &Sat::number>, SatelliteInView<3, &Sat::elevation>,
                     SatelliteInView<3, &Sat::azimuth>, SatelliteInView<3, &Sat::signalToNoise>>
    kGsvFields;

using Vtg = NmeaVtgGroup;
// $GPVTG,054.7,034.4,005.5,010.2*   (four-value form; fields 5 and 6 are passed over)
constexpr FieldTable<Vtg, Identifier<&Vtg::identifier>, Truncated<&Vtg::courseTrue>,
                     Truncated<&Vtg::courseMagnetic>, Truncated<&Vtg::speedKnots>,
                     Truncated<&Vtg::speedKilometres>, PassOver<Vtg>, PassOver<Vtg>>
    kVtgFields;

using Zda = NmeaZdaGroup;
// $GPZDA,201530.00,04,07,2002,00,00*   (fields 7 to 11 do not occur; the count only bounds the
// loop)
constexpr FieldTable<Zda, Identifier<&Zda::identifier>,
                     Pair<&Zda::utcHours, &Zda::utcMinutes, &Zda::utcSeconds>, Integer<&Zda::day>,
                     Integer<&Zda::month>, Integer<&Zda::year>, Integer<&Zda::zoneHours>,
                     Integer<&Zda::zoneMinutes>, PassOver<Zda>, PassOver<Zda>, PassOver<Zda>,
                     PassOver<Zda>, PassOver<Zda>>
    kZdaFields;

}  // namespace

void ParseGga(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gga, kGgaFields); }
void ParseRmc(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.rmc, kRmcFields); }
void ParseGll(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gll, kGllFields); }
void ParseGsa(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gsa, kGsaFields); }
void ParseGsv(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.gsv, kGsvFields); }
void ParseVtg(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.vtg, kVtgFields); }
void ParseZda(const char* sentence) { RunFieldLoop(sentence, nmeaRecord.zda, kZdaFields); }
