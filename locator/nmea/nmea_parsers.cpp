// The seven sentence parsers. Each is the one field loop over its own table: a row per
// field that it keeps, saying the field number, the conversion (nmea_fields.h) and the
// field of the group that takes the value. A field number without a row is read and passed
// over. The caller gives the group and holds the record lock (DecodeNmeaSentence).
#include <cstddef>
#include <cstdint>
#include <span>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_fields.h"
#include "locator/nmea/nmea_record.h"

namespace {

// What a row does with its field. The name says the type of the destination, too.
enum class Conversion {
    Identifier,         // NmeaIdentifierText
    Letter,             // char
    Integer8,           // std::uint8_t or std::int8_t: the low 8 bits
    Integer32,          // std::int32_t
    Truncated,          // std::int32_t
    TruncatedUnsigned,  // std::uint32_t
    Number,             // double
    Degrees,            // double
    Pair8,              // three std::uint8_t: characters 1-2, 3-4 and 5-6
    Pair32,             // three std::int32_t
};

struct FieldRow {
    int field;
    Conversion conversion;
    void* to;
    void* second = nullptr;  // pairs only
    void* third = nullptr;   // pairs only
};

// A row for each kind of destination: the compiler picks the conversion that fits the
// field's type, so that no row can store a value into a field of another size.
FieldRow Identifier(NmeaIdentifierText& to) { return {0, Conversion::Identifier, &to}; }
FieldRow Letter(int field, char& to) { return {field, Conversion::Letter, &to}; }
FieldRow Integer(int field, std::uint8_t& to) { return {field, Conversion::Integer8, &to}; }
FieldRow Integer(int field, std::int8_t& to) { return {field, Conversion::Integer8, &to}; }
FieldRow Integer(int field, std::int32_t& to) { return {field, Conversion::Integer32, &to}; }
FieldRow Truncated(int field, std::int32_t& to) { return {field, Conversion::Truncated, &to}; }
FieldRow Truncated(int field, std::uint32_t& to)
{
    return {field, Conversion::TruncatedUnsigned, &to};
}
FieldRow Number(int field, double& to) { return {field, Conversion::Number, &to}; }
FieldRow Degrees(int field, double& to) { return {field, Conversion::Degrees, &to}; }
FieldRow Pair(int field, std::uint8_t& first, std::uint8_t& second, std::uint8_t& third)
{
    return {field, Conversion::Pair8, &first, &second, &third};
}
FieldRow Pair(int field, std::int32_t& first, std::int32_t& second, std::int32_t& third)
{
    return {field, Conversion::Pair32, &first, &second, &third};
}

// An 8-bit field keeps the low 8 bits of the value; the same bits whether it is signed.
void StoreLow8(void* to, std::int32_t value)
{
    *static_cast<std::uint8_t*>(to) = static_cast<std::uint8_t>(value);
}

void Convert(const FieldRow& row, NmeaWorkingCopy work)
{
    switch (row.conversion) {
    case Conversion::Identifier:
        NmeaIdentifier(work, *static_cast<NmeaIdentifierText*>(row.to));
        break;
    case Conversion::Letter:
        *static_cast<char*>(row.to) = NmeaLetter(work);
        break;
    case Conversion::Integer8:
        StoreLow8(row.to, NmeaInteger(work));
        break;
    case Conversion::Integer32:
        *static_cast<std::int32_t*>(row.to) = NmeaInteger(work);
        break;
    case Conversion::Truncated:
        *static_cast<std::int32_t*>(row.to) = NmeaTruncated(work);
        break;
    case Conversion::TruncatedUnsigned:
        *static_cast<std::uint32_t*>(row.to) = NmeaTruncatedUnsigned(work);
        break;
    case Conversion::Number:
        *static_cast<double*>(row.to) = NmeaNumber(work);
        break;
    case Conversion::Degrees:
        *static_cast<double*>(row.to) = NmeaDegrees(work);
        break;
    case Conversion::Pair8: {
        const NmeaPairValues values = NmeaPair(work);
        StoreLow8(row.to, values.first);
        StoreLow8(row.second, values.second);
        StoreLow8(row.third, values.third);
        break;
    }
    case Conversion::Pair32: {
        const NmeaPairValues values = NmeaPair(work);
        *static_cast<std::int32_t*>(row.to) = values.first;
        *static_cast<std::int32_t*>(row.second) = values.second;
        *static_cast<std::int32_t*>(row.third) = values.third;
        break;
    }
    }
}

// Field 0 starts at the "$". Each field's working copy is cut at 20 characters; the
// character after it is passed over as if it were the separator. The loop stops after the
// field that ends at the "*", at the text's terminating zero, or after fieldCount fields:
// the group's later fields then keep their values. The rows are in rising field order, so
// once the last one is done the fields left would only be passed over.
void RunFieldLoop(const char* sentence, int fieldCount, std::span<const FieldRow> rows)
{
    const char* field = sentence;
    std::size_t row = 0;
    for (int number = 0; number < fieldCount && row < rows.size(); ++number) {
        const NmeaWorkingCopy work = NmeaWorkingCopyOf(field);
        if (rows[row].field == number) {
            Convert(rows[row++], work);
        }
        const char next = field[work.size()];
        if (next == '*' || next == '\0') {
            return;
        }
        field += work.size() + 1;
    }
}

}  // namespace

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*
void ParseGga(const char* sentence, NmeaGgaGroup& gga)
{
    const FieldRow rows[] = {
        Identifier(gga.identifier),
        Pair(1, gga.utcHours, gga.utcMinutes, gga.utcSeconds),
        Degrees(2, gga.latitude),
        Letter(3, gga.latitudeLetter),
        Degrees(4, gga.longitude),
        Letter(5, gga.longitudeLetter),
        Letter(6, gga.fixQuality),
        Integer(7, gga.satellitesInUse),
        Truncated(8, gga.horizontalDilution),
        Integer(9, gga.altitude),
        Letter(10, gga.altitudeUnit),
        Truncated(11, gga.geoidSeparation),
        Letter(12, gga.geoidSeparationUnit),
        Truncated(13, gga.differentialAge),
        Truncated(14, gga.differentialStation),
    };
    RunFieldLoop(sentence, 15, rows);
}

// $GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*
void ParseRmc(const char* sentence, NmeaRmcGroup& rmc)
{
    const FieldRow rows[] = {
        Identifier(rmc.identifier),
        Pair(1, rmc.utcHours, rmc.utcMinutes, rmc.utcSeconds),
        Letter(2, rmc.status),
        Degrees(3, rmc.latitude),
        Letter(4, rmc.latitudeLetter),
        Degrees(5, rmc.longitude),
        Letter(6, rmc.longitudeLetter),
        Truncated(7, rmc.speedKnots),
        Truncated(8, rmc.courseTrue),
        Pair(9, rmc.day, rmc.month, rmc.year),
        Truncated(10, rmc.magneticVariation),
        Letter(11, rmc.magneticVariationLetter),
    };
    RunFieldLoop(sentence, 12, rows);
}

// $GPGLL,4916.45,N,12311.12,W,225444,A*   (the position as written, not in degrees)
void ParseGll(const char* sentence, NmeaGllGroup& gll)
{
    const FieldRow rows[] = {
        Identifier(gll.identifier),     Number(1, gll.latitude),
        Letter(2, gll.latitudeLetter),  Number(3, gll.longitude),
        Letter(4, gll.longitudeLetter), Pair(5, gll.utcHours, gll.utcMinutes, gll.utcSeconds),
        Letter(6, gll.status),
    };
    RunFieldLoop(sentence, 7, rows);
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*
void ParseGsa(const char* sentence, NmeaGsaGroup& gsa)
{
    const FieldRow rows[] = {
        Identifier(gsa.identifier),
        Letter(1, gsa.selectionMode),
        Letter(2, gsa.fixMode),
        Integer(3, gsa.satellitesUsed[0]),
        Integer(4, gsa.satellitesUsed[1]),
        Integer(5, gsa.satellitesUsed[2]),
        Integer(6, gsa.satellitesUsed[3]),
        Integer(7, gsa.satellitesUsed[4]),
        Integer(8, gsa.satellitesUsed[5]),
        Integer(9, gsa.satellitesUsed[6]),
        Integer(10, gsa.satellitesUsed[7]),
        Integer(11, gsa.satellitesUsed[8]),
        Integer(12, gsa.satellitesUsed[9]),
        Integer(13, gsa.satellitesUsed[10]),
        Integer(14, gsa.satellitesUsed[11]),
        Truncated(15, gsa.positionDilution),
        Truncated(16, gsa.horizontalDilution),
        Truncated(17, gsa.verticalDilution),
    };
    RunFieldLoop(sentence, 18, rows);
}

// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*
void ParseGsv(const char* sentence, NmeaGsvGroup& gsv)
{
    NmeaGsvSatellite* block = gsv.satellites;
    const FieldRow rows[] = {
        Identifier(gsv.identifier),    Letter(1, gsv.totalSentences),
        Letter(2, gsv.sentenceNumber), Integer(3, gsv.satellitesInView),
        Integer(4, block[0].number),   Integer(5, block[0].elevation),
        Integer(6, block[0].azimuth),  Integer(7, block[0].signalToNoise),
        Integer(8, block[1].number),   Integer(9, block[1].elevation),
        Integer(10, block[1].azimuth), Integer(11, block[1].signalToNoise),
        Integer(12, block[2].number),  Integer(13, block[2].elevation),
        Integer(14, block[2].azimuth), Integer(15, block[2].signalToNoise),
        Integer(16, block[3].number),  Integer(17, block[3].elevation),
        Integer(18, block[3].azimuth), Integer(19, block[3].signalToNoise),
    };
    RunFieldLoop(sentence, 20, rows);
}

// $GPVTG,054.7,034.4,005.5,010.2*   (the four-value form; fields 5 and 6 are passed over)
void ParseVtg(const char* sentence, NmeaVtgGroup& vtg)
{
    const FieldRow rows[] = {
        Identifier(vtg.identifier),        Truncated(1, vtg.courseTrue),
        Truncated(2, vtg.courseMagnetic),  Truncated(3, vtg.speedKnots),
        Truncated(4, vtg.speedKilometres),
    };
    RunFieldLoop(sentence, 7, rows);
}

// $GPZDA,201530.00,04,07,2002,00,00*   (fields 7 to 11 do not occur; the count only bounds
// the loop)
void ParseZda(const char* sentence, NmeaZdaGroup& zda)
{
    const FieldRow rows[] = {
        Identifier(zda.identifier),  Pair(1, zda.utcHours, zda.utcMinutes, zda.utcSeconds),
        Integer(2, zda.day),         Integer(3, zda.month),
        Integer(4, zda.year),        Integer(5, zda.zoneHours),
        Integer(6, zda.zoneMinutes),
    };
    RunFieldLoop(sentence, 12, rows);
}
