/*
 * Pins down the string checks that guard a web address meant for the local machine. Tokens are
 * made and compared here, file names are sorted into plain and not plain, and hosts into loopback
 * and others. hostOfHostHeader cuts off the port and keeps IPv6 brackets, a form that
 * isLoopbackHost accepts too.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/WebGuard.h"

namespace quen {
namespace {

TEST(WebGuard, TokensAreFreshHexOf128Bits) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string t = makeToken();
        // Each hex digit holds 4 bits, so 32 digits make 128 bits.
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(WebGuard, TokenMustMatchWhole) {
    EXPECT_TRUE(sameToken("abc123", "abc123"));
    for (const char* other : {"", "abc12", "abc1234", "abc124", "ABC123"})
        EXPECT_FALSE(sameToken(other, "abc123")) << other;
}

TEST(WebGuard, PlainFileNames) {
    for (const char* ok : {"quen.js", "btnup.svg", "a-b_c.1.png", "README"})
        EXPECT_TRUE(isPlainFileName(ok)) << ok;
    for (const char* bad :
         {"", ".", "..", ".hidden", "../x", "a/b", "a\\b", "%2e%2e", "a b", "C:foo"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    // The letter is allowed, so it is the length that refuses this name.
    EXPECT_FALSE(isPlainFileName(std::string(256, 'a')));
}

TEST(WebGuard, LoopbackHosts) {
    for (const char* ok : {"127.0.0.1", "127.1.2.3", "localhost", "::1", "[::1]"})
        EXPECT_TRUE(isLoopbackHost(ok)) << ok;
    for (const char* bad :
         {"", "0.0.0.0", "128.0.0.1", "127.0.0", "127.0.0.1.evil.example", "127.0.0.256",
          "127..0.1", "localhost.evil.example", "evil.example", "[::2]", "10.0.0.1"})
        EXPECT_FALSE(isLoopbackHost(bad)) << bad;
}

TEST(WebGuard, HostOfHostHeader) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1:8080", "127.0.0.1"},
        {"localhost", "localhost"},
        {"[::1]:8080", "[::1]"},
        {"[::1]", "[::1]"},
        {"evil.example:80", "evil.example"},
    };
    for (const auto& [header, host] : cases) EXPECT_EQ(hostOfHostHeader(header), host) << header;
}

TEST(WebGuard, UrlHostBracketsIpv6) {
    EXPECT_EQ(urlHost("127.0.0.1"), "127.0.0.1");
    // The colons of a bare IPv6 address would clash with the port separator; an address already in
    // brackets is not wrapped twice.
    EXPECT_EQ(urlHost("::1"), "[::1]");
    EXPECT_EQ(urlHost("[::1]"), "[::1]");
}

}  // namespace
}  // namespace quen
