// The seven sentence parsers. Each is the one field loop over its own table: a field count
// and one row per field it keeps, saying the field number, the conversion (nmea_fields.h)
// and where in the record the value goes. A field number without a row is read and passed
// over. The tables are plain data; the loop is laid out for each table when it compiles, so
// every store goes straight to its field. The callers hold the record lock
// (DecodeNmeaSentence).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_fields.h"
#include "locator/nmea/nmea_record.h"

namespace {

enum class Conversion {
    Identifier,
    Letter,
    Integer,
    Truncated,
    TruncatedUnsigned,
    Number,
    Degrees,
    Pair,  // three destinations: characters 1-2, 3-4 and 5-6
};
using enum Conversion;

// A field of the record, by its type; std::monostate where a row has no such destination.
using Destination = std::variant<std::monostate, NmeaIdentifierText*, char*, std::int8_t*,
                                 std::uint8_t*, std::int32_t*, std::uint32_t*, double*>;

struct FieldRow {
    int field;
    Conversion conversion;
    Destination to;
    Destination second = {};  // Pair only
    Destination third = {};   // Pair only
};

template <std::size_t rowCount>
struct FieldTable {
    int fieldCount;
    std::array<FieldRow, rowCount> rows;  // in field order
};

template <std::size_t rowCount>
constexpr FieldTable<rowCount> Table(int fieldCount, const std::array<FieldRow, rowCount>& rows)
{
    return {fieldCount, rows};
}

// ---- what a table may say: checked once for each table where it is written ----

template <typename... Slots>
constexpr bool HoldsOneOf(const Destination& destination)
{
    return (std::holds_alternative<Slots>(destination) || ...);
}

constexpr bool HoldsInteger(const Destination& destination)
{
    return HoldsOneOf<std::int8_t*, std::uint8_t*, std::int32_t*>(destination);
}

constexpr bool FitsItsDestinations(const FieldRow& row)
{
    const bool single =
        HoldsOneOf<std::monostate>(row.second) && HoldsOneOf<std::monostate>(row.third);
    switch (row.conversion) {
    case Identifier:
        return single && HoldsOneOf<NmeaIdentifierText*>(row.to);
    case Letter:
        return single && HoldsOneOf<char*>(row.to);
    case Integer:
        return single && HoldsInteger(row.to);
    case Truncated:
        return single && HoldsOneOf<std::int32_t*>(row.to);
    case TruncatedUnsigned:
        return single && HoldsOneOf<std::uint32_t*>(row.to);
    case Number:
    case Degrees:
        return single && HoldsOneOf<double*>(row.to);
    case Pair:
        return HoldsInteger(row.to) && HoldsInteger(row.second) && HoldsInteger(row.third);
    }
    return false;
}

// Rows in rising field order below the field count, each conversion into fields that can
// take its result.
template <std::size_t rowCount>
constexpr bool IsSound(const FieldTable<rowCount>& table)
{
    int previous = -1;
    for (const FieldRow& row : table.rows) {
        if (row.field <= previous || row.field >= table.fieldCount || !FitsItsDestinations(row)) {
            return false;
        }
        previous = row.field;
    }
    return true;
}

// ---- the field loop ----

// An integer field keeps the low bits that fit it (C++20 conversions wrap).
template <typename Slot>
void StoreInteger(Slot* slot, std::int32_t value)
{
    *slot = static_cast<Slot>(value);
}

// Row `index` of the table applied to the working copy of its field.
template <const auto& table, std::size_t index>
[[gnu::always_inline]] inline void Convert(NmeaWorkingCopy work)
{
    constexpr FieldRow row = table.rows[index];
    constexpr auto to = std::get<row.to.index()>(row.to);
    if constexpr (row.conversion == Identifier) {
        NmeaIdentifier(work, *to);
    } else if constexpr (row.conversion == Letter) {
        *to = NmeaLetter(work);
    } else if constexpr (row.conversion == Integer) {
        StoreInteger(to, NmeaInteger(work));
    } else if constexpr (row.conversion == Truncated) {
        *to = NmeaTruncated(work);
    } else if constexpr (row.conversion == TruncatedUnsigned) {
        *to = NmeaTruncatedUnsigned(work);
    } else if constexpr (row.conversion == Number) {
        *to = NmeaNumber(work);
    } else if constexpr (row.conversion == Degrees) {
        *to = NmeaDegreesOf(work);
    } else if constexpr (row.conversion == Pair) {
        const NmeaPairValues values = NmeaPair(work);
        StoreInteger(to, values.first);
        StoreInteger(std::get<row.second.index()>(row.second), values.second);
        StoreInteger(std::get<row.third.index()>(row.third), values.third);
    }
}

template <const auto& table>
constexpr std::size_t RowIndexOf(int field)
{
    std::size_t index = 0;
    while (index < table.rows.size() && table.rows[index].field != field) ++index;
    return index;
}

// Reads field `number`, which starts at `field`, through its row if it has one; false after
// the sentence's last field. The working copy is cut at 20 characters; the character after
// a cut field is passed over as if it were the separator.
template <const auto& table, int number>
[[gnu::always_inline]] inline bool ReadField(const char*& field)
{
    const NmeaWorkingCopy work = NmeaWorkingCopyOf(field);
    constexpr std::size_t index = RowIndexOf<table>(number);
    if constexpr (index < table.rows.size()) Convert<table, index>(work);
    const char next = field[work.size()];
    if (next == '*' || next == '\0') return false;
    field += work.size() + 1;
    return true;
}

// Field 0 starts at the "$". The loop stops after the field that ends at the "*", at the
// text's terminating zero, or after the table's field count: the group's later fields then
// keep their values.
template <const auto& table>
void RunFieldLoop(const char* sentence)
{
    [sentence]<int... number>(std::integer_sequence<int, number...>)
    {
        const char* field = sentence;
        bool more = true;
        ((more = more && ReadField<table, number>(field)), ...);
    }
    (std::make_integer_sequence<int, table.fieldCount>());
}

// ---- the tables ----

constexpr NmeaGgaGroup& gga = nmeaRecord.gga;
// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*
constexpr auto kGgaTable = Table(15, std::to_array<FieldRow>({
                                         {0, Identifier, &gga.identifier},
                                         {1, Pair, &gga.utcHours, &gga.utcMinutes, &gga.utcSeconds},
                                         {2, Degrees, &gga.latitude},
                                         {3, Letter, &gga.latitudeLetter},
                                         {4, Degrees, &gga.longitude},
                                         {5, Letter, &gga.longitudeLetter},
                                         {6, Letter, &gga.fixQuality},
                                         {7, Integer, &gga.satellitesInUse},
                                         {8, Truncated, &gga.horizontalDilution},
                                         {9, Integer, &gga.altitude},
                                         {10, Letter, &gga.altitudeUnit},
                                         {11, Truncated, &gga.geoidSeparation},
                                         {12, Letter, &gga.geoidSeparationUnit},
                                         {13, Truncated, &gga.differentialAge},
                                         {14, TruncatedUnsigned, &gga.differentialStation},
                                     }));
static_assert(IsSound(kGgaTable));

constexpr NmeaRmcGroup& rmc = nmeaRecord.rmc;
// $GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*
constexpr auto kRmcTable = Table(12, std::to_array<FieldRow>({
                                         {0, Identifier, &rmc.identifier},
                                         {1, Pair, &rmc.utcHours, &rmc.utcMinutes, &rmc.utcSeconds},
                                         {2, Letter, &rmc.status},
                                         {3, Degrees, &rmc.latitude},
                                         {4, Letter, &rmc.latitudeLetter},
                                         {5, Degrees, &rmc.longitude},
                                         {6, Letter, &rmc.longitudeLetter},
                                         {7, Truncated, &rmc.speedKnots},
                                         {8, Truncated, &rmc.courseTrue},
                                         {9, Pair, &rmc.day, &rmc.month, &rmc.year},
                                         {10, Truncated, &rmc.magneticVariation},
                                         {11, Letter, &rmc.magneticVariationLetter},
                                     }));
static_assert(IsSound(kRmcTable));

constexpr NmeaGllGroup& gll = nmeaRecord.gll;
// $GPGLL,4916.45,N,12311.12,W,225444,A*   (the position as written, not in degrees)
constexpr auto kGllTable = Table(7, std::to_array<FieldRow>({
                                        {0, Identifier, &gll.identifier},
                                        {1, Number, &gll.latitude},
                                        {2, Letter, &gll.latitudeLetter},
                                        {3, Number, &gll.longitude},
                                        {4, Letter, &gll.longitudeLetter},
                                        {5, Pair, &gll.utcHours, &gll.utcMinutes, &gll.utcSeconds},
                                        {6, Letter, &gll.status},
                                    }));
static_assert(IsSound(kGllTable));

constexpr NmeaGsaGroup& gsa = nmeaRecord.gsa;
// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*
constexpr auto kGsaTable = Table(18, std::to_array<FieldRow>({
                                         {0, Identifier, &gsa.identifier},
                                         {1, Letter, &gsa.selectionMode},
                                         {2, Letter, &gsa.fixMode},
                                         {3, Integer, &gsa.satellitesUsed[0]},
                                         {4, Integer, &gsa.satellitesUsed[1]},
                                         {5, Integer, &gsa.satellitesUsed[2]},
                                         {6, Integer, &gsa.satellitesUsed[3]},
                                         {7, Integer, &gsa.satellitesUsed[4]},
                                         {8, Integer, &gsa.satellitesUsed[5]},
                                         {9, Integer, &gsa.satellitesUsed[6]},
                                         {10, Integer, &gsa.satellitesUsed[7]},
                                         {11, Integer, &gsa.satellitesUsed[8]},
                                         {12, Integer, &gsa.satellitesUsed[9]},
                                         {13, Integer, &gsa.satellitesUsed[10]},
                                         {14, Integer, &gsa.satellitesUsed[11]},
                                         {15, Truncated, &gsa.positionDilution},
                                         {16, Truncated, &gsa.horizontalDilution},
                                         {17, Truncated, &gsa.verticalDilution},
                                     }));
static_assert(IsSound(kGsaTable));

constexpr NmeaGsvGroup& gsv = nmeaRecord.gsv;
// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*
constexpr auto kGsvTable = Table(
    20,
    std::to_array<FieldRow>({
        {0, Identifier, &gsv.identifier},          {1, Letter, &gsv.totalSentences},
        {2, Letter, &gsv.sentenceNumber},          {3, Integer, &gsv.satellitesInView},
        {4, Integer, &gsv.satellites[0].number},   {5, Integer, &gsv.satellites[0].elevation},
        {6, Integer, &gsv.satellites[0].azimuth},  {7, Integer, &gsv.satellites[0].signalToNoise},
        {8, Integer, &gsv.satellites[1].number},   {9, Integer, &gsv.satellites[1].elevation},
        {10, Integer, &gsv.satellites[1].azimuth}, {11, Integer, &gsv.satellites[1].signalToNoise},
        {12, Integer, &gsv.satellites[2].number},  {13, Integer, &gsv.satellites[2].elevation},
        {14, Integer, &gsv.satellites[2].azimuth}, {15, Integer, &gsv.satellites[2].signalToNoise},
        {16, Integer, &gsv.satellites[3].number},  {17, Integer, &gsv.satellites[3].elevation},
        {18, Integer, &gsv.satellites[3].azimuth}, {19, Integer, &gsv.satellites[3].signalToNoise},
    }));
static_assert(IsSound(kGsvTable));

constexpr NmeaVtgGroup& vtg = nmeaRecord.vtg;
// $GPVTG,054.7,034.4,005.5,010.2*   (the four-value form; fields 5 and 6 are passed over)
constexpr auto kVtgTable = Table(7, std::to_array<FieldRow>({
                                        {0, Identifier, &vtg.identifier},
                                        {1, Truncated, &vtg.courseTrue},
                                        {2, Truncated, &vtg.courseMagnetic},
                                        {3, Truncated, &vtg.speedKnots},
                                        {4, Truncated, &vtg.speedKilometres},
                                    }));
static_assert(IsSound(kVtgTable));

constexpr NmeaZdaGroup& zda = nmeaRecord.zda;
// $GPZDA,201530.00,04,07,2002,00,00*   (fields 7 to 11 do not occur; the count only bounds
// the loop)
constexpr auto kZdaTable = Table(12, std::to_array<FieldRow>({
                                         {0, Identifier, &zda.identifier},
                                         {1, Pair, &zda.utcHours, &zda.utcMinutes, &zda.utcSeconds},
                                         {2, Integer, &zda.day},
                                         {3, Integer, &zda.month},
                                         {4, Integer, &zda.year},
                                         {5, Integer, &zda.zoneHours},
                                         {6, Integer, &zda.zoneMinutes},
                                     }));
static_assert(IsSound(kZdaTable));

}  // namespace

void ParseGga(const char* sentence) { RunFieldLoop<kGgaTable>(sentence); }
void ParseRmc(const char* sentence) { RunFieldLoop<kRmcTable>(sentence); }
void ParseGll(const char* sentence) { RunFieldLoop<kGllTable>(sentence); }
void ParseGsa(const char* sentence) { RunFieldLoop<kGsaTable>(sentence); }
void ParseGsv(const char* sentence) { RunFieldLoop<kGsvTable>(sentence); }
void ParseVtg(const char* sentence) { RunFieldLoop<kVtgTable>(sentence); }
void ParseZda(const char* sentence) { RunFieldLoop<kZdaTable>(sentence); }
