#pragma once
// Cuts gpsd's byte stream into lines. gpsd ends every report with CR LF; a line longer
// than the buffer is dropped whole (up to its line end) instead of being cut into pieces
// that could each parse as something else.
#include <cstddef>
#include <span>
#include <string_view>

// Longer than any report gpsd writes, SKY with a full sky included. A line's CR counts.
inline constexpr std::size_t kGpsdLineCapacity = 16384;

struct GpsdLineBuffer {
    char bytes[kGpsdLineCapacity];
    std::size_t length = 0;
    bool dropping = false;  // inside an over-long line: skip to its end
};

// Appends received bytes; calls onLine(std::string_view) for every complete line, without
// its CR LF. Empty lines are not passed on.
template <typename OnLine>
void FeedGpsdLines(GpsdLineBuffer& buffer, std::span<const char> received, OnLine&& onLine)
{
    for (char c : received) {
        if (c == '\n') {
            if (!buffer.dropping) {
                std::string_view line(buffer.bytes, buffer.length);
                while (!line.empty() && line.back() == '\r') {
                    line.remove_suffix(1);
                }
                if (!line.empty()) {
                    onLine(line);
                }
            }
            buffer.length = 0;
            buffer.dropping = false;
        } else if (buffer.dropping) {
            continue;
        } else if (buffer.length == kGpsdLineCapacity) {
            buffer.length = 0;
            buffer.dropping = true;
        } else {
            buffer.bytes[buffer.length++] = c;
        }
    }
}

// Forgets a partial line, for a new connection.
inline void ResetGpsdLines(GpsdLineBuffer& buffer)
{
    buffer.length = 0;
    buffer.dropping = false;
}
