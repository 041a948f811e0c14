// Real receiver recordings through framer and decoder. Each log of the samples directory
// sits beside the outcome it must give (recordings/<log>.expected, checked by hand against
// the log): the number of sentences framed, the final position snapshot, the latest GGA
// time, RMC date and the other-sentence text. Every log is fed as full 512-byte reads and
// as reads of other sizes, down to single bytes; the outcome must not change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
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

std::string SixDecimals(double value)
{
    std::array<char, 64> text;
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6);
    return std::string(text.data(), result.ptr);
}

std::string TwoDigits(int value)
{
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
           static_cast<char>('0' + value % 10);
}

void DecodeAndCount(void* context, const char* sentence)
{
    ++*static_cast<int*>(context);
    DecodeNmeaSentence(sentence);
}

// The outcome of one run over `log` in reads of the sizes given, cycled.
std::string Outcome(const std::string& log, const std::vector<std::size_t>& readSizes)
{
    nmeaRecord = NmeaRecord{};
    NmeaFramer framer;
    int sentences = 0;
    std::size_t next = 0;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t size = std::min(readSizes[next++ % readSizes.size()], log.size() - at);
        ScanNmeaBlock(framer, std::span<const char>(log.data() + at, size), DecodeAndCount,
                      &sentences);
        at += size;
    }
    double latitude, longitude;
    bool fixValid;
    GetNmeaPosition(&latitude, &longitude, &fixValid);
    const NmeaGgaGroup& gga = nmeaRecord.gga;
    const NmeaRmcGroup& rmc = nmeaRecord.rmc;
    return "sentences " + std::to_string(sentences) + "\n" + "latitude " + SixDecimals(latitude) +
           "\n" + "longitude " + SixDecimals(longitude) + "\n" + "fixValid " +
           (fixValid ? "true" : "false") + "\n" + "ggaTime " + TwoDigits(gga.utcHours) + ":" +
           TwoDigits(gga.utcMinutes) + ":" + TwoDigits(gga.utcSeconds) + "\n" + "rmcDate " +
           TwoDigits(rmc.day) + "-" + TwoDigits(rmc.month) + "-" + TwoDigits(rmc.year) + "\n" +
           "other " + nmeaRecord.otherSentence + "\n";
}

std::string ExpectedDirectory()
{
    const std::string source = __FILE__;
    return source.substr(0, source.find_last_of("/\\")) + "/recordings/";
}

std::vector<std::string> RecordingNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath(GONDREL_SAMPLES_DIR))) {
        if (entry.path().extension() == ".log") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NmeaRecordings, EveryLogGivesItsExpectedOutcomeInReadsOfAnySize)
{
    const std::vector<std::vector<std::size_t>> readPatterns = {
        {512}, {1}, {2}, {3}, {7}, {61}, {255}, {511}, {1, 512, 13, 200, 5, 97, 2, 300},
    };
    const std::vector<std::string> names = RecordingNames();
    ASSERT_GE(names.size(), 7u) << "recordings in " << GONDREL_SAMPLES_DIR;
    for (const std::string& name : names) {
        const std::string log = ReadFile(std::string(GONDREL_SAMPLES_DIR) + "/" + name);
        const std::string expected = ReadFile(ExpectedDirectory() + name + ".expected");
        ASSERT_FALSE(log.empty()) << name;
        ASSERT_FALSE(expected.empty()) << "no expected outcome for " << name;
        for (const auto& sizes : readPatterns) {
            EXPECT_EQ(Outcome(log, sizes), expected)
                << name << ", first read of " << sizes.front() << " bytes";
        }
    }
}

}  // namespace
