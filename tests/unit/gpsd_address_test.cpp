// The gpsd address of GONDREL_GPSD.
#include "platform/gpsapi/gpsd_address.h"

#include <gtest/gtest.h>

namespace {

TEST(GpsdAddress, AcceptedForms)
{
    struct Case {
        const char* text;
        const char* host;
        const char* port;
    };
    // The brackets of an IPv6 address only separate it from the port and are not part of the host;
    // a zone such as %eth0 stays in it.
    const Case cases[] = {
        {"127.0.0.1:2947", "127.0.0.1", "2947"},
        {"localhost:1", "localhost", "1"},
        {"gps.example.org:65535", "gps.example.org", "65535"},
        {"[::1]:2947", "::1", "2947"},
        {"[fe80::1%eth0]:30000", "fe80::1%eth0", "30000"},
    };
    for (const Case& c : cases) {
        GpsdAddress address;
        ASSERT_TRUE(ParseGpsdAddress(c.text, address)) << c.text;
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
    GpsdAddress address;
    // The built-in default has to pass the same parser.
    EXPECT_TRUE(ParseGpsdAddress(kDefaultGpsdAddress, address));
}

TEST(GpsdAddress, RefusedForms)
{
    const char* texts[] = {
        "",
        "localhost",   // no port
        "localhost:",  // empty port
        ":2947",       // no host
        "host:0",      // port 0
        "host:65536",  // beyond 16 bits
        "host:02947",  // leading zero: probably a typo
        "host:29a7",
        "host:+2947",
        "host:2947 ",  // trailing blank
        "my host:2947",
        "::1:2947",  // IPv6 without brackets: which part is the port?
        "[::1]2947",
        "[::1]:",
        "[]:2947",
        "[::1:2947",
        "host/path:2947",
        "ho\tst:2947",
    };
    for (const char* text : texts) {
        GpsdAddress address;
        EXPECT_FALSE(ParseGpsdAddress(text, address)) << "'" << text << "'";
    }
    // A DNS name has at most 253 characters in text form, so 254 is the first length to refuse.
    GpsdAddress address;
    EXPECT_FALSE(ParseGpsdAddress(std::string(254, 'a') + ":2947", address))
        << "longer than a DNS name";
    // The length of 11 is given because a plain literal would end at the zero: the parser would
    // then see "host" and refuse it merely for its missing port, leaving the embedded zero
    // untested.
    EXPECT_FALSE(ParseGpsdAddress(std::string_view("host\0x:2947", 11), address))
        << "embedded zero";
}

}  // namespace
