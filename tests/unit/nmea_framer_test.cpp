/*
 * Runs blocks of text through ScanNmeaBlock and compares the sentences it hands out. One framer
 * serves all the blocks of a run, because an unfinished sentence is carried in it from one block
 * to the next, and carriedLength tells how much is still open. A sentence runs from a $ to the
 * first star, both included, without the checksum. The table pins the rules for restarts, zero
 * bytes and the 255-character limit; the last test checks that the cutting of the stream makes no
 * difference.
 */
#include "locator/nmea/nmea_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

using Sentences = std::vector<std::string>;

// Each sentence is copied into a std::string inside the callback, so the result does not depend on
// how long the pointer stays valid.
Sentences Frame(NmeaFramer& framer, const std::vector<std::string>& blocks)
{
    Sentences sentences;
    for (const std::string& block : blocks) {
        ScanNmeaBlock(framer, block, [&](const char* sentence) { sentences.push_back(sentence); });
    }
    return sentences;
}

std::vector<std::string> Split(const std::string& stream, std::size_t blockSize)
{
    std::vector<std::string> blocks;
    // The last block is shorter when the size does not divide the stream: 10 characters in blocks
    // of 3 give 3, 3, 3 and 1.
    for (std::size_t at = 0; at < stream.size(); at += blockSize) {
        blocks.push_back(stream.substr(at, blockSize));
    }
    return blocks;
}

// A full read of 512 bytes: `head`, blanks, then `tail` at the very end.
std::string FullBlock(const std::string& head, const std::string& tail)
{
    // Head and tail together must not exceed 512, as the unsigned count of blanks would wrap
    // around.
    return head + std::string(512 - head.size() - tail.size(), ' ') + tail;
}

std::string Letters(std::size_t count) { return std::string(count, 'a'); }

// "$" and `count` letters: the start of a sentence of count + 1 characters.
std::string Opening(std::size_t count)
{
    std::string text(1, '$');
    text.append(count, 'a');
    return text;
}

struct BlocksCase {
    const char* legend;
    std::vector<std::string> blocks;
    Sentences sentences;
    // Cases that leave this out also assert that nothing is carried after their last block.
    std::size_t carriedAfter = 0;
};

TEST(NmeaFramer, CutsBlockSequencesIntoSentences)
{
    // The s suffix on literals with a zero byte keeps that byte and what follows; a plain literal
    // would end there. As for lengths, Opening(200) is 201 characters, so 53 letters and the star
    // make 255, which fits, while 54 make 256, which is dropped.
    const BlocksCase cases[] = {
        {"two whole sentences and a third cut by the end of a full block",
         {FullBlock("$GPGGA,1*00\r\n$GPRMC,2*11\r\n", "$GPGSA,A,3"), ",04*22\r\n"},
         {"$GPGGA,1*", "$GPRMC,2*", "$GPGSA,A,3,04*"}},
        {"short block with two sentences",
         {"$GPGGA,1*00\r\n$GPRMC,2*11\r\n"},
         {"$GPGGA,1*", "$GPRMC,2*"}},
        {"tail of a sentence with nothing carried", {"GA,1*00\r\n$GPRMC,2*11\r\n"}, {"$GPRMC,2*"}},
        {"full block ending at the star",
         {FullBlock("", "$GPGGA,1*"), "00\r\n$GPRMC,2*"},
         {"$GPGGA,1*", "$GPRMC,2*"}},
        {"second $ restarts the sentence", {"$GPGG$GPRMC,2*11"}, {"$GPRMC,2*"}},
        {"wrong checksum all the same", {"$GPRMC,2*FF\r\n"}, {"$GPRMC,2*"}},
        {"short read carries like a full one", {"$GPGGA,12", "3519,N*00"}, {"$GPGGA,123519,N*"}},
        {"open sentence at the end is carried", {"$GPGGA,12"}, {}, 9},
        {"carried partial given up at a $", {"$GPGGA,12", "34$GPRMC,2*"}, {"$GPRMC,2*"}},
        {"restart inside a continuation is carried anew",
         {"$GPGGA,1", "2$GPRMC,", "3*"},
         {"$GPRMC,3*"}},
        {"block without $ or * continues the carried partial",
         {"$GPGGA,1", "23", "4*"},
         {"$GPGGA,1234*"}},
        {"empty read keeps the carried partial", {"$GPGGA,1", "", "2*"}, {"$GPGGA,12*"}},
        {"carried partial ends at its first star", {"$GPGGA,1", "2*00\r\n", "GA*"}, {"$GPGGA,12*"}},
        {"star with nothing open or carried", {"*", "**", "x*"}, {}},
        {"zero byte drops the open sentence and the rest of its block",
         {"$GPGGA,1\0$GPRMC,2*"s, "3*00\r\n$GPVTG,4*"},
         {"$GPVTG,4*"}},
        {"zero byte drops the carried partial", {"$GPGGA,1", "2\0*"s, "3*"}, {}},
        {"zero byte after a whole sentence", {"$GPGGA,1*\0$GPRMC,2*"s}, {"$GPGGA,1*"}},
        {"zero byte right after a $", {"$\0"s}, {}},
        {"sentence of 255 characters", {Opening(253) + "*"}, {Opening(253) + "*"}},
        {"sentence of 256 characters dropped, the next kept",
         {Opening(254) + "*$GPRMC,2*"},
         {"$GPRMC,2*"}},
        {"carried partial and continuation of 255",
         {Opening(200), Letters(53) + "*"},
         {Opening(253) + "*"}},
        {"carried partial and continuation of 256 dropped",
         {Opening(200), Letters(54) + "*$GPRMC,2*"},
         {"$GPRMC,2*"}},
        {"partial outgrowing the buffer over blocks, its tail ignored",
         {Opening(200), Letters(100), "b*", "$GPRMC,2*"},
         {"$GPRMC,2*"}},
        {"open sentence too long to carry", {Opening(300), "*$GPRMC,2*"}, {"$GPRMC,2*"}},
    };
    for (const BlocksCase& c : cases) {
        NmeaFramer framer;
        EXPECT_EQ(Frame(framer, c.blocks), c.sentences) << c.legend;
        EXPECT_EQ(framer.carriedLength, c.carriedAfter) << c.legend;
    }
}

TEST(NmeaFramer, CarriedPartialIsKeptAtTheStartOfTheBuffer)
{
    NmeaFramer framer;
    EXPECT_TRUE(Frame(framer, {"xx*$GPGGA,1"}).empty());
    // Stops here on a wrong length, since the next line reads that many characters from the
    // buffer.
    ASSERT_EQ(framer.carriedLength, 8u);
    EXPECT_EQ(std::string(framer.sentence, framer.carriedLength), "$GPGGA,1");
}

// Without zero bytes the sentences do not depend on where the reads cut the stream.
TEST(NmeaFramer, BlockSizesDoNotChangeTheSentences)
{
    // The pieces are a tail without $, a whole sentence, a doubled $, a sentence of 257 characters
    // that is dropped, a lone star, one of exactly 255, and an open end of 8. The 577 characters
    // make two blocks even at 512, cut inside the 255-character sentence.
    const std::string stream = "GA,tail*00\r\n$GPGGA,1*00\r\n$$GPRMC,2,A*11\r\n$GPVTG" +
                               Letters(250) + "*\r\n*$GPZDA,3*\r\n$" + Letters(253) +
                               "*\r\n$GPGSV,4";
    NmeaFramer whole;
    const Sentences expected = Frame(whole, {stream});
    ASSERT_EQ(expected, (Sentences{"$GPGGA,1*", "$GPRMC,2,A*", "$GPZDA,3*", Opening(253) + "*"}));
    for (std::size_t size : {1, 2, 3, 7, 64, 255, 256, 511, 512}) {
        NmeaFramer framer;
        EXPECT_EQ(Frame(framer, Split(stream, size)), expected) << "blocks of " << size;
        EXPECT_EQ(framer.carriedLength, whole.carriedLength) << "blocks of " << size;
    }
}

}  // namespace
