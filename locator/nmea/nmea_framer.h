#pragma once
// The reader thread's framing scan: cuts blocks of serial bytes into sentences from "$"
// through "*" and carries a sentence cut by the end of a block over to the next block.
#include <cstddef>
#include <span>

struct NmeaFramer {
    char sentence[256] = {};        // one sentence of at most 255 characters, or the carried partial
    std::size_t carriedLength = 0;  // characters of a partial carried over from the block before
};

// Called once per framed sentence, in arrival order, with the zero-terminated text.
using NmeaSentenceSink = void (*)(void* context, const char* sentence);

// Scans one block: the bytes one read returned. The scan ends at the first zero byte (the
// open sentence is then dropped) or at the end of the bytes (the open sentence is carried
// over). Allocates nothing.
void ScanNmeaBlock(NmeaFramer& framer, std::span<const char> block, NmeaSentenceSink sink, void* context);
