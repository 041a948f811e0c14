#pragma once
// Where the driver finds gpsd: "host:port" or "[IPv6 address]:port", taken from the
// environment variable GONDREL_GPSD; unset or empty means 127.0.0.1:2947.
#include <string>
#include <string_view>

inline constexpr std::string_view kDefaultGpsdAddress = "127.0.0.1:2947";

struct GpsdAddress {
    std::string host;  // without the brackets of an IPv6 literal
    std::string port;  // decimal, 1 to 65535
};

// False for anything else: no port, a port out of range or with other characters, an
// empty host, blanks or control characters anywhere.
bool ParseGpsdAddress(std::string_view text, GpsdAddress& address);
