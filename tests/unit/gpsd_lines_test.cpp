// Cutting gpsd's byte stream into lines, however recv happens to split it.
#include "platform/gpsapi/gpsd_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plays recv by handing over the bytes in pieces of `chunk`, the last one possibly shorter.
// `chunk` must not be 0, or the loop would not advance. Each line is copied into a string, so the
// results do not depend on the buffer afterwards.
std::vector<std::string> Feed(GpsdLineBuffer& buffer, std::string_view bytes, std::size_t chunk)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        std::string_view piece = bytes.substr(at, chunk);
        FeedGpsdLines(buffer, std::span<const char>(piece.data(), piece.size()),
                      [&](std::string_view line) { lines.emplace_back(line); });
    }
    return lines;
}

TEST(GpsdLines, SameLinesWhateverTheChunks)
{
    // Holds CR LF and bare LF endings, an empty line that must not be reported, and a last line
    // without an end.
    const std::string stream =
        "{\"class\":\"VERSION\"}\r\n\r\n{\"class\":\"TPV\"}\r\n{\"class\":\"SKY\"}\n{\"part";
    const std::vector<std::string> expected = {R"({"class":"VERSION"})", R"({"class":"TPV"})",
                                               R"({"class":"SKY"})"};
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, stream.size()}) {
        auto buffer = std::make_unique<GpsdLineBuffer>();
        EXPECT_EQ(Feed(*buffer, stream, chunk), expected) << "chunks of " << chunk;
        EXPECT_EQ(Feed(*buffer, "\"}\r\n", 4), std::vector<std::string>{R"({"part"})"})
            << "a partial line waits for its end";
    }
}

TEST(GpsdLines, OverLongLineIsDroppedWhole)
{
    auto buffer = std::make_unique<GpsdLineBuffer>();
    // The capacity counts gpsd's CR.
    std::string fits(kGpsdLineCapacity - 1, 'a');
    // With its CR this line is one byte over the capacity, while the one before fills it to the
    // last byte.
    std::string tooLong(kGpsdLineCapacity, 'b');
    std::string stream = fits + "\r\n" + tooLong + "\r\n" + "after\r\n";
    auto lines = Feed(*buffer, stream, 1000);
    ASSERT_EQ(lines.size(), 2u) << "no piece of the long line may come through";
    EXPECT_EQ(lines[0], fits);
    EXPECT_EQ(lines[1], "after");
}

TEST(GpsdLines, ResetForgetsPartialLine)
{
    auto buffer = std::make_unique<GpsdLineBuffer>();
    Feed(*buffer, std::string(kGpsdLineCapacity + 5, 'x'), 64);  // dropping, no line end yet
    // Must also end the dropping state; otherwise "next" would be swallowed as the tail of the
    // long line.
    ResetGpsdLines(*buffer);
    EXPECT_EQ(Feed(*buffer, "next\n", 5), std::vector<std::string>{"next"});
}

}  // namespace
