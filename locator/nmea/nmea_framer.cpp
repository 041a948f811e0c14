// The framing scan of the serial reader. A sentence runs from a "$" to the next "*" with no
// other "$" between (a second "$" restarts it); bytes outside such a stretch, the
// checksum and the line end among them, are ignored. The scan jumps from "$" to "$" and
// "*" with memchr, which keeps it close to the cost of merely finding those bytes.
//
// A sentence still open when the bytes of a block end is carried over in the sentence
// buffer, whether the read was full or short (reads return early on the port's read
// time-outs), and the next block continues it: its bytes up to the first "*" complete
// it unless a "$" comes first. A block with neither continues the carried partial
// as a whole. A zero byte ends the scan of its block and drops whatever is open or
// carried. A sentence longer than the buffer's 255 characters, carried part and
// continuation together, is dropped, and nothing is written past the buffer.
#include "locator/nmea/nmea_framer.h"

#include <cstring>

namespace {

constexpr std::size_t sentenceCapacity = sizeof(NmeaFramer::sentence) - 1;

const char* Find(const char* from, const char* end, char wanted)
{
    if (from == end) {
        return nullptr;  // also keeps a null pointer of an empty block from memchr
    }
    return static_cast<const char*>(
        std::memchr(from, wanted, static_cast<std::size_t>(end - from)));
}

// Puts `length` bytes behind the first `kept` characters of the sentence buffer and
// terminates them; false (and nothing written) when the result would not fit.
bool PutInBuffer(NmeaFramer& framer, std::size_t kept, const char* bytes, std::size_t length)
{
    if (length > sentenceCapacity - kept) {
        return false;
    }
    std::memcpy(framer.sentence + kept, bytes, length);
    framer.sentence[kept + length] = '\0';
    return true;
}

}  // namespace

void ScanNmeaBlock(NmeaFramer& framer, std::span<const char> block, NmeaSentenceSink sink)
{
    const char* const begin = block.data();
    const char* const blockEnd = begin + block.size();
    const char* const zero = Find(begin, blockEnd, '\0');
    const char* const end = zero != nullptr ? zero : blockEnd;

    const char* dollar = Find(begin, end, '$');
    if (framer.carriedLength > 0) {
        const char* star = Find(begin, dollar != nullptr ? dollar : end, '*');
        if (star != nullptr) {
            const std::size_t continuation = static_cast<std::size_t>(star + 1 - begin);
            if (PutInBuffer(framer, framer.carriedLength, begin, continuation)) {
                sink(framer.sentence);
            }
        } else if (dollar == nullptr) {
            // No end and no new start: the whole block continues the carried partial.
            const std::size_t length = static_cast<std::size_t>(end - begin);
            const bool carried =
                zero == nullptr && PutInBuffer(framer, framer.carriedLength, begin, length);
            framer.carriedLength = carried ? framer.carriedLength + length : 0;
            return;
        }
        framer.carriedLength = 0;
    }

    const char* open = nullptr;
    while (dollar != nullptr) {
        const char* next = Find(dollar + 1, end, '$');
        const char* star = Find(dollar + 1, next != nullptr ? next : end, '*');
        if (star != nullptr) {
            const std::size_t length = static_cast<std::size_t>(star + 1 - dollar);
            if (PutInBuffer(framer, 0, dollar, length)) {
                sink(framer.sentence);
            }
        } else if (next == nullptr) {
            open = dollar;
        }
        dollar = next;
    }

    if (open != nullptr && zero == nullptr) {
        const std::size_t length = static_cast<std::size_t>(end - open);
        if (PutInBuffer(framer, 0, open, length)) {
            framer.carriedLength = length;
        }
    }
}
