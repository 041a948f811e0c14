// Real receiver recordings through framer and decoder, checked as a trace. For each log of
// the samples directory, recordings/<log>.trace holds one line per framed sentence: the
// sentence, then what the decoder stored from it (the whole group of its type, every field)
// or that it kept it as the other sentence; the last line is the position snapshot. The
// trace is made with full 512-byte reads and must come out the same with reads of other
// sizes, down to single bytes. GONDREL_REWRITE_TRACES=1 writes the traces from the current
// decoder instead, for review in a diff (tests/unit/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/nmea_framer.h"
#include "locator/nmea/nmea_record.h"

namespace {

// Build paths are Unix paths; under Wine they are reached through the Z: drive.
std::string HostPath(const std::string& path)
{
#ifdef _WIN32
    return "Z:" + path;
#else
    return path;
#endif
}

// Returns an empty string both for a file that cannot be opened and for an empty one; the callers
// assert that the result is not empty. Binary mode keeps the \r\n of the logs and the block
// offsets as they are on disk.
std::string ReadFile(const std::string& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(HostPath(path).c_str(), "rb")) {
        std::array<char, 4096> chunk;
        std::size_t count;
        while ((count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
            bytes.append(chunk.data(), count);
        }
        std::fclose(file);
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode again, so that a trace written on Windows has plain \n line ends and reads back
    // byte for byte.
    std::FILE* file = std::fopen(HostPath(path).c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that it also happens after a short write. Its
    // result counts, because buffered bytes may reach the disk only then and fail there.
    return std::fclose(file) == 0 && written;
}

// ---- the trace's words ----

// A byte as text: printable ASCII as itself, a zero character as \0, anything else (and
// the backslash) escaped, so that every trace is plain text.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // Plain char may be signed. Without this step a byte such as 0xE9 would be negative, pass
        // for a value below 0x20 and give a negative index into kHex; with it the result is \xE9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            out += "\\0";
        } else if (byte == '\\' || byte < 0x20 || byte > 0x7E) {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// The shortest text that reads back as the same double: any change of a bit shows.
std::string Exact(double value)
{
    // Without a precision argument std::to_chars picks the shortest exact form and ignores the
    // locale, so 4916.45 comes out as 4916.45. Such a text always fits in 64 characters, which is
    // why the error code is not looked at. No terminator is written, hence the end taken from
    // result.ptr.
    std::array<char, 64> text;
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// One "name=value" word per field, in the record's order and under its names.
class Fields {
  public:
    // Each overload returns the object itself, so calls can be chained, one pair of parentheses
    // per field. The type of the value picks the spelling: identifier and letters as escaped text,
    // doubles exactly, integers in decimal.
    Fields& operator()(const char* name, const NmeaIdentifierText& identifier)
    {
        return Add(name, Escaped(std::string_view(identifier, kNmeaIdentifierLength)));
    }
    Fields& operator()(const char* name, char letter)
    {
        return Add(name, Escaped(std::string_view(&letter, 1)));
    }
    Fields& operator()(const char* name, double value) { return Add(name, Exact(value)); }
    Fields& operator()(const char* name, long long value)
    {
        return Add(name, std::to_string(value));
    }
    // Open to the callers because the GSA and GSV descriptions append words of their own between
    // or after the chained ones.
    std::string text;

  private:
    Fields& Add(const char* name, const std::string& value)
    {
        // Every word brings its own leading space, so the text can follow the type name directly,
        // as in "GGA identifier=$GPGGA utcHours=12".
        text += ' ';
        text += name;
        text += '=';
        text += value;
        return *this;
    }
};

// Integer fields of every width go through one overload.
template <typename Integer>
long long Wide(Integer value)
{
    // Passed as it is, a std::uint8_t or std::int32_t would convert equally well to char, double
    // or long long, and the call to Fields would be ambiguous. The cast settles it and also keeps
    // small integers from being printed as characters.
    return static_cast<long long>(value);
}

// The names and their order are part of the trace format: renaming, moving or adding a word
// changes every line of this type in the stored traces. The same holds for the other Describe
// overloads. The temporary Fields lives until the end of the full expression, long enough for its
// text to be joined to the type name.
std::string Describe(const NmeaGgaGroup& g)
{
    return "GGA" +
           Fields()("identifier", g.identifier)("utcHours", Wide(g.utcHours))(
               "utcMinutes", Wide(g.utcMinutes))("utcSeconds", Wide(g.utcSeconds))(
               "latitude", g.latitude)("latitudeLetter", g.latitudeLetter)(
               "longitude", g.longitude)("longitudeLetter", g.longitudeLetter)(
               "fixQuality", g.fixQuality)("satellitesInUse", Wide(g.satellitesInUse))(
               "horizontalDilution", Wide(g.horizontalDilution))("altitude", Wide(g.altitude))(
               "altitudeUnit", g.altitudeUnit)("geoidSeparation", Wide(g.geoidSeparation))(
               "geoidSeparationUnit", g.geoidSeparationUnit)(
               "differentialAge", Wide(g.differentialAge))("differentialStation",
                                                           Wide(g.differentialStation))
               .text;
}

std::string Describe(const NmeaRmcGroup& g)
{
    return "RMC" +
           Fields()("identifier", g.identifier)("utcHours", Wide(g.utcHours))(
               "utcMinutes", Wide(g.utcMinutes))("utcSeconds", Wide(g.utcSeconds))(
               "status", g.status)("latitude", g.latitude)("latitudeLetter", g.latitudeLetter)(
               "longitude", g.longitude)("longitudeLetter", g.longitudeLetter)(
               "speedKnots", Wide(g.speedKnots))("courseTrue", Wide(g.courseTrue))(
               "day", Wide(g.day))("month", Wide(g.month))("year", Wide(g.year))(
               "magneticVariation", Wide(g.magneticVariation))("magneticVariationLetter",
                                                               g.magneticVariationLetter)
               .text;
}

// Latitude and longitude appear here as in the sentence, such as 4916.45, while the GGA and RMC
// lines show degrees.
std::string Describe(const NmeaGllGroup& g)
{
    return std::string("GLL") + Fields()("identifier", g.identifier)("latitude", g.latitude)(
                                    "latitudeLetter", g.latitudeLetter)("longitude", g.longitude)(
                                    "longitudeLetter", g.longitudeLetter)(
                                    "utcHours", Wide(g.utcHours))("utcMinutes", Wide(g.utcMinutes))(
                                    "utcSeconds", Wide(g.utcSeconds))("status", g.status)
                                    .text;
}

std::string Describe(const NmeaGsaGroup& g)
{
    Fields fields;
    fields("identifier", g.identifier)("selectionMode", g.selectionMode)("fixMode", g.fixMode);
    std::string used;
    for (const std::uint8_t satellite : g.satellitesUsed) {
        // An empty list marks the first slot, since even a zero adds a digit. Unused slots are
        // therefore visible as 0, as in 4,5,0,9,12,0,0,24,0,0,0,0, and the position of a satellite
        // in the list is its slot.
        if (!used.empty()) {
            used += ',';
        }
        used += std::to_string(satellite);
    }
    fields.text += " satellitesUsed=" + used;
    fields("positionDilution", Wide(g.positionDilution))(
        "horizontalDilution", Wide(g.horizontalDilution))("verticalDilution",
                                                          Wide(g.verticalDilution));
    return std::string("GSA") + fields.text;
}

std::string Describe(const NmeaGsvGroup& g)
{
    Fields fields;
    fields("identifier", g.identifier)("sentenceNumber", g.sentenceNumber)(
        "totalSentences", g.totalSentences)("satellitesInView", Wide(g.satellitesInView));
    // All blocks are written, whatever the sentence brought. After a last sentence with two
    // satellites, the later blocks show what an earlier sentence left there, which makes an
    // unwanted change to them visible as well.
    for (std::size_t block = 0; block < kNmeaGsvSatelliteBlocks; ++block) {
        const NmeaGsvSatellite& s = g.satellites[block];
        // number, elevation, azimuth, signal-to-noise
        fields.text += std::string(" satellite") + std::to_string(block + 1) + "=" +
                       std::to_string(s.number) + "," + std::to_string(s.elevation) + "," +
                       std::to_string(s.azimuth) + "," + std::to_string(s.signalToNoise);
    }
    return std::string("GSV") + fields.text;
}

std::string Describe(const NmeaVtgGroup& g)
{
    return std::string("VTG") +
           Fields()("identifier", g.identifier)("courseTrue", Wide(g.courseTrue))(
               "courseMagnetic", Wide(g.courseMagnetic))("speedKnots", Wide(g.speedKnots))(
               "speedKilometres", Wide(g.speedKilometres))
               .text;
}

std::string Describe(const NmeaZdaGroup& g)
{
    return std::string("ZDA") +
           Fields()("identifier", g.identifier)("utcHours", Wide(g.utcHours))(
               "utcMinutes", Wide(g.utcMinutes))("utcSeconds", Wide(g.utcSeconds))(
               "day", Wide(g.day))("month", Wide(g.month))("year", Wide(g.year))(
               "zoneHours", Wide(g.zoneHours))("zoneMinutes", Wide(g.zoneMinutes))
               .text;
}

// What the decoder did with the sentence it just took: the group whose identifier is the
// sentence's start holds its values; a sentence no parser took is the other sentence.
std::string Stored(const char* sentence)
{
    // The length is bounded on both sides: a sentence shorter than an identifier gives a shorter
    // view that equals none of them, and a longer one is compared by its start only. A group that
    // has not been filled since the reset holds zero bytes, and these cannot match, because
    // strnlen stops at a zero.
    const std::string_view start(sentence, strnlen(sentence, kNmeaIdentifierLength));
    const auto is = [start](const NmeaIdentifierText& identifier) {
        return start == std::string_view(identifier, kNmeaIdentifierLength);
    };
    const NmeaRecord& r = nmeaRecord;
    if (is(r.gga.identifier)) {
        return Describe(r.gga);
    }
    if (is(r.rmc.identifier)) {
        return Describe(r.rmc);
    }
    if (is(r.gll.identifier)) {
        return Describe(r.gll);
    }
    if (is(r.gsa.identifier)) {
        return Describe(r.gsa);
    }
    if (is(r.gsv.identifier)) {
        return Describe(r.gsv);
    }
    if (is(r.vtg.identifier)) {
        return Describe(r.vtg);
    }
    if (is(r.zda.identifier)) {
        return Describe(r.zda);
    }
    // Only the full text counts as kept. If the record holds something else, that text goes into
    // the trace, so a difference can be read there directly.
    if (std::strcmp(r.otherSentence, sentence) == 0) {
        return "other kept";
    }
    return std::string("other ") + Escaped(r.otherSentence);
}

// ---- the trace of one run ----

void TraceSentence(std::string& trace, const char* sentence)
{
    // Decoding has to come first, since Stored reads the global record this call updates. The line
    // is made at once because the next sentence of the same type writes over the same group.
    DecodeNmeaSentence(sentence);
    trace += Escaped(sentence) + " -> " + Stored(sentence) + "\n";
}

// The trace of one run over `log` in reads of the sizes given, cycled.
std::string Trace(const std::string& log, const std::vector<std::size_t>& readSizes)
{
    // The record is global and outlives a run. Without this reset, fields that a short sentence
    // leaves alone would show values from the previous log or read size, and equal runs would give
    // different traces.
    nmeaRecord = NmeaRecord{};
    NmeaFramer framer;
    std::string trace;
    std::size_t next = 0;
    for (std::size_t at = 0; at < log.size();) {
        // The last read is cut to what remains: a log of 1000 bytes with {512} is read as 512 and
        // 488. The list must not be empty, as the remainder would divide by zero, and needs at
        // least one size above zero for the loop to advance.
        const std::size_t size = std::min(readSizes[next++ % readSizes.size()], log.size() - at);
        ScanNmeaBlock(framer, std::span<const char>(log.data() + at, size),
                      [&](const char* sentence) { TraceSentence(trace, sentence); });
        at += size;
    }
    double latitude, longitude;
    bool fixValid;
    // Asked once after the last read, so the closing line shows the position left by the whole
    // log. The three variables have no value until this call fills them.
    GetNmeaPosition(&latitude, &longitude, &fixValid);
    return trace + "position latitude=" + Exact(latitude) + " longitude=" + Exact(longitude) +
           " fixValid=" + (fixValid ? "true" : "false") + "\n";
}

std::vector<std::string_view> Lines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them. A final newline adds no
    // empty line, so "a\nb\n" and "a\nb" both give two lines, and a comparison by lines does not
    // see that difference.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        // Clamped because a last line without newline ends at the size of the text, and removing
        // one character more than there is would be undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// The first space-separated word where two lines part.
std::string FirstWordApart(std::string_view a, std::string_view b)
{
    // Remembers where the current word began while both lines still agree. For "utcHours=12
    // utcMinutes=35" against "utcHours=12 utcMinutes=36" it ends at 12, so the whole words
    // utcMinutes=35 and utcMinutes=36 are reported, not just the digits that differ.
    std::size_t start = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()) && a[i] == b[i]; ++i) {
        if (a[i] == ' ') {
            start = i + 1;
        }
    }
    const auto word = [start](std::string_view line) {
        const std::string_view rest = line.substr(std::min(start, line.size()));
        return std::string(rest.substr(0, rest.find(' ')));
    };
    return std::string("'") + word(a) + "' in the trace, '" + word(b) + "' from the decoder";
}

// Empty when the two traces agree; otherwise the first line where they part.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string_view> want = Lines(expected);
    const std::vector<std::string_view> got = Lines(actual);
    // Runs to the longer of the two, so a missing or an extra line at the end is reported against
    // the "(no more lines)" text.
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string_view a = i < want.size() ? want[i] : "(no more lines)";
        const std::string_view b = i < got.size() ? got[i] : "(no more lines)";
        if (a != b) {
            return std::string("line ") + std::to_string(i + 1) + ": " + FirstWordApart(a, b) +
                   "\n  trace:   " + std::string(a) + "\n  decoder: " + std::string(b);
        }
    }
    return "";
}

std::string TraceDirectory()
{
    // The traces are found beside this source file through the path the compiler recorded, so that
    // path must still be reachable when the test runs. Both kinds of slash are accepted:
    // /src/unit/a.cpp gives /src/unit/recordings/.
    const std::string source = __FILE__;
    return source.substr(0, source.find_last_of("/\\")) + "/recordings/";
}

bool RewriteTraces()
{
    const char* rewrite = std::getenv("GONDREL_REWRITE_TRACES");
    return rewrite != nullptr && std::string_view(rewrite) == "1";
}

std::vector<std::string> RecordingNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath(GONDREL_SAMPLES_DIR))) {
        if (entry.path().extension() == ".log") {
            names.push_back(entry.path().filename().string());
        }
    }
    // The order of a directory iteration is unspecified; sorting gives the parameterized tests the
    // same order on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NmeaRecordings, EveryLogHasATrace)
{
    const std::vector<std::string> names = RecordingNames();
    // A lower bound, because the tests below are generated from the logs found: with logs missing
    // there would simply be fewer tests and no failure.
    EXPECT_GE(names.size(), 7u) << "recordings in " << GONDREL_SAMPLES_DIR;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath(TraceDirectory()))) {
        // Only the last extension is dropped, so drive.log.trace gives drive.log, the form of the
        // names in the list. This finds traces without a log; a log without a trace fails in the
        // parameterized test.
        const std::string log = entry.path().stem().string();
        EXPECT_TRUE(std::find(names.begin(), names.end(), log) != names.end())
            << entry.path().filename().string() << " traces no recording";
    }
}

// The parameter is the file name of a log, with its extension.
class NmeaRecording : public testing::TestWithParam<std::string> {};

TEST_P(NmeaRecording, DecodesAsItsTraceInReadsOfAnySize)
{
    const std::string& name = GetParam();
    const std::string log = ReadFile(std::string(GONDREL_SAMPLES_DIR) + "/" + name);
    ASSERT_FALSE(log.empty()) << name;
    const std::string tracePath = TraceDirectory() + name + ".trace";
    const std::string actual = Trace(log, {512});
    // Writing comes before the trace is read, so a rewriting run goes on to compare with the new
    // file. The 512-byte check then holds by construction, but the other read sizes are still
    // tested against it.
    if (RewriteTraces()) {
        ASSERT_TRUE(WriteFile(tracePath, actual)) << "cannot write " << tracePath;
    }
    const std::string expected = ReadFile(tracePath);
    ASSERT_FALSE(expected.empty())
        << "no trace " << tracePath << " (GONDREL_REWRITE_TRACES=1 writes it)";
    const std::string difference = FirstDifference(expected, actual);
    EXPECT_TRUE(difference.empty()) << name << ".trace, in 512-byte reads, " << difference;

    // Single bytes put a boundary between every two characters, and 511 shifts the cuts by one
    // byte per block against the full reads. The last list mixes tiny and full reads within one
    // run, 1130 bytes per round.
    const std::vector<std::vector<std::size_t>> otherReads = {
        {1}, {2}, {3}, {7}, {61}, {255}, {511}, {1, 512, 13, 200, 5, 97, 2, 300},
    };
    for (const auto& sizes : otherReads) {
        const std::string apart = FirstDifference(expected, Trace(log, sizes));
        EXPECT_TRUE(apart.empty())
            << name << ".trace, first read of " << sizes.front() << " bytes, " << apart;
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, NmeaRecording, testing::ValuesIn(RecordingNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension goes and a-b.log becomes a_b. The results must differ
                             // from each other, so two logs may not be told apart by a dash
                             // against an underscore, or only by what follows the first dot.
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
