// The framer over arbitrary block sequences. The first two bytes seed the block sizes
// (1 to 512 bytes, as reads return them); the rest is the byte stream. Every sentence
// handed out must start with "$", end with "*", hold no other "$", "*" or zero byte and
// be at most 255 characters long, and the sentences must be exactly those of a plain
// byte-by-byte framing of the same blocks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "locator/nmea/nmea_framer.h"

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

using Sentences = std::vector<std::string>;

void Collect(Sentences& sentences, const char* sentence)
{
    const std::size_t length = std::strlen(sentence);
    Require(length >= 2 && length <= 255);
    Require(sentence[0] == '$' && sentence[length - 1] == '*');
    Require(std::memchr(sentence + 1, '$', length - 1) == nullptr &&
            std::memchr(sentence, '*', length - 1) == nullptr);
    sentences.push_back(sentence);
}

// The same framing written as the plainest state machine: a "$" opens (and restarts),
// a "*" closes and hands out what fits 255 characters, a zero byte drops what is open and
// ends its block; whatever is open at the end of a block goes on in the next.
struct ReferenceFramer {
    std::string open;
    bool isOpen = false;
    Sentences sentences;

    void Scan(std::span<const char> block)
    {
        for (const char c : block) {
            if (c == '\0') {
                isOpen = false;
                return;
            }
            if (c == '$') {
                isOpen = true;
                open = "$";
            } else if (isOpen) {
                open += c;
                if (c == '*') {
                    if (open.size() <= 255) {
                        sentences.push_back(open);
                    }
                    isOpen = false;
                }
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t state = 0x9e3779b9u;
    if (size >= 2) {
        state ^= static_cast<std::uint32_t>(data[0]) << 8 | data[1];
        data += 2;
        size -= 2;
    }
    const char* stream = reinterpret_cast<const char*>(data);

    NmeaFramer framer;
    Sentences sentences;
    ReferenceFramer reference;
    for (std::size_t at = 0; at < size;) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t length = std::min<std::size_t>(1 + state % 512, size - at);
        const std::span<const char> block(stream + at, length);
        ScanNmeaBlock(framer, block, [&](const char* sentence) { Collect(sentences, sentence); });
        reference.Scan(block);
        at += length;
    }
    Require(sentences == reference.sentences);
    if (reference.isOpen && reference.open.size() <= 255) {
        Require(framer.carriedLength == reference.open.size());
        Require(std::memcmp(framer.sentence, reference.open.data(), framer.carriedLength) == 0);
    } else {
        Require(framer.carriedLength == 0);
    }
    return 0;
}
