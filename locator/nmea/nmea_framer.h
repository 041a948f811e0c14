#pragma once
// The reader thread's framing scan: cuts blocks of serial bytes into sentences from "$"
// through "*" and carries a sentence cut by the end of a block over to the next block.
#include <cstddef>
#include <span>

#include "common/function_ref.h"

struct NmeaFramer {
    char sentence[256] = {};  // one sentence of at most 255 characters, or the carried partial
    std::size_t carriedLength = 0;  // characters of a partial carried over from the block before
};

// Called once per framed sentence, in arrival order, with the zero-terminated text.
using NmeaSentenceSink = FunctionRef<void(const char* sentence)>;

// Scans one block: exactly the bytes one read returned (not the zero stored after them).
// The scan ends at the first zero byte (what is open or carried is then dropped, and the
// rest of the block is ignored) or at the end of the bytes, where an open sentence is
// carried over, after a short read as after a full one; an empty block keeps what is
// carried. A sentence longer than 255 characters, carried part included, is dropped.
// Each sentence handed to the sink starts with "$", ends with "*" and holds no other
// "$", "*" or zero byte. Allocates nothing.
void ScanNmeaBlock(NmeaFramer& framer, std::span<const char> block, NmeaSentenceSink sink);
