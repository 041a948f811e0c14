/*
 * Cuts "host:port" or "[host]:port" at its separators, then checks both parts, and writes the
 * caller's address only when both have passed, so a refused text leaves it unchanged.
 */
#include "platform/gpsapi/gpsd_address.h"

namespace {

constexpr std::size_t kMaxHostLength = 253;  // the longest DNS name

bool IsPort(std::string_view text)
{
    // Five digits at most keep the sum below from overflowing; refusing a leading zero rules out
    // port 0 too.
    if (text.empty() || text.size() > 5 || text.front() == '0') {
        return false;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535;
}

bool IsHostCharacter(char c)
{
    // Printable ASCII except blanks and what would make the text ambiguous.
    return c > ' ' && c < 127 && c != '[' && c != ']' && c != '/';
}

}  // namespace

bool ParseGpsdAddress(std::string_view text, GpsdAddress& address)
{
    std::string_view host;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        // In "[::1]:2947" close is 4, so the host is the 3 characters from 1 and the port starts
        // at 6. The size test must precede the read of text[close + 1].
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        std::size_t colon = text.find(':');
        // A second colon means an IPv6 literal without its brackets: which part is the port?
        if (colon == std::string_view::npos ||
            text.find(':', colon + 1) != std::string_view::npos) {
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty() || host.size() > kMaxHostLength || !IsPort(port)) {
        return false;
    }
    // Colons pass here because a bracketed host may contain them; the other branch has already
    // refused a second one.
    for (char c : host) {
        if (!IsHostCharacter(c)) {
            return false;
        }
    }
    address.host.assign(host);
    address.port.assign(port);
    return true;
}
