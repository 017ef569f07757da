/*
 * Checks the functions that guard the web server: fresh tokens and their comparison, file names
 * and hosts as a request may give them, and the verdict on which address may be listened on. Most
 * work through lists of inputs to accept and inputs to refuse, where the refused ones are near
 * misses of the accepted. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/sessions/WebGuard.h"

namespace quen {
namespace {

// 32 hex digits of 4 bits each make 128 bits. With that many random bits a repeat among 100 tokens
// is practically impossible, so one would mean the source is not random.
TEST(WebGuard, TokensAreFreshHexOf128Bits) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string t = makeToken();
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(WebGuard, TokenMustMatchWhole) {
    EXPECT_TRUE(sameToken("abc123", "abc123"));
    // Each near miss catches a different shortcut: comparing only up to the shorter length,
    // skipping the last character, or ignoring case.
    for (const char* other : {"", "abc12", "abc1234", "abc124", "ABC123"})
        EXPECT_FALSE(sameToken(other, "abc123")) << other;
}

TEST(WebGuard, PlainFileNames) {
    for (const char* ok : {"quen.js", "btnup.svg", "a-b_c.1.png", "README"})
        EXPECT_TRUE(isPlainFileName(ok)) << ok;
    // "%2e%2e" is ".." percent-encoded and is refused undecoded. "C:foo" has no slash, yet Windows
    // reads it as a path on a drive.
    for (const char* bad :
         {"", ".", "..", ".hidden", "../x", "a/b", "a\\b", "%2e%2e", "a b", "C:foo"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    // Every character is allowed here, so the length alone is what gets refused.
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

// A Host header is a host and a port at most; anything more is no host at all.
TEST(WebGuard, HostHeaderIsAHostAndAPortOnly) {
    struct Case {
        const char* header;
        std::optional<std::string_view> host;  // nothing: refused
        // Empty when the header has no port, which is allowed. A colon with nothing after it is
        // refused, and so is 65536, one past the highest port.
        std::optional<int> port = std::nullopt;
    } cases[] = {
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {"localhost", "localhost"},
        {"[::1]:8080", "[::1]", 8080},
        {"[::1]", "[::1]"},
        {"[::ffff:127.0.0.1]:1", "[::ffff:127.0.0.1]", 1},
        {"evil.example:80", "evil.example", 80},
        {"quen-host.example", "quen-host.example"},
        {"127.0.0.1:80@evil.com", std::nullopt},
        {"user@127.0.0.1", std::nullopt},
        {"127.0.0.1:80/path", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:123456", std::nullopt},
        {"127.0.0.1:8a", std::nullopt},
        {"127.0.0.1 evil", std::nullopt},
        {"127.0.0.1:80:81", std::nullopt},
        {"127..0.1", std::nullopt},
        {".", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"[evil.com]", std::nullopt},
        {"[::1]:80@evil", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto parsed = parseHostHeader(c.header);
        ASSERT_EQ(parsed.has_value(), c.host.has_value());
        // The assertion above made both sides agree, so past this line c.host holds a value as
        // well and may be dereferenced.
        if (!parsed) continue;
        EXPECT_EQ(parsed->host, *c.host);
        EXPECT_EQ(parsed->port, c.port);
    }
}

// Loopback needs nothing; beyond it, people and TLS both, or the operator's --insecure,
// which warns of what is missing and what that exposes.
TEST(WebGuard, ListeningBeyondLoopbackNeedsUsersAndTlsOrInsecure) {
    struct Case {
        const char* host;
        bool users, tls, insecure;
        bool refused;
        std::vector<std::string> said;  // empty: nothing is said
        // Texts that must be absent, because a warning names only what is missing: with TLS but no
        // users it says nothing of unencrypted traffic, and with users but no TLS nothing of
        // strangers getting a desktop.
        std::vector<std::string> unsaid = {};
    } cases[] = {
        {"127.0.0.1", false, false, false, false, {}},
        {"127.3.2.1", false, false, false, false, {}},
        {"::1", false, false, false, false, {}},
        {"localhost", false, false, true, false, {}},
        {"0.0.0.0",
         false,
         false,
         false,
         true,
         {"0.0.0.0 can be reached from other machines", "needs --users FILE and TLS",
          "--tls-cert FILE --tls-key FILE", "no --users and no TLS", "pass --insecure"}},
        {"0.0.0.0", true, false, false, true, {"here there is no TLS;"}},
        {"192.168.1.5",
         false,
         true,
         false,
         true,
         {"192.168.1.5 can be", "here there is no --users;"}},
        {"::", true, true, false, false, {}},
        {"10.0.0.1", true, true, true, false, {}},
        {"0.0.0.0",
         false,
         false,
         true,
         false,
         {"warning: listening on 0.0.0.0 with no --users and no TLS (--insecure)",
          "whoever has the printed address gets a desktop", "cross the network unencrypted"}},
        {"::",
         false,
         true,
         true,
         false,
         {"warning: listening on [::] with no --users (--insecure)", "gets a desktop"},
         {"unencrypted"}},
        {"10.0.0.1",
         true,
         false,
         true,
         false,
         {"with no TLS (--insecure): the token, the session cookie"},
         {"gets a desktop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.users ? " users" : "") + (c.tls ? " tls" : "") +
                     (c.insecure ? " insecure" : ""));
        // The three flags have the same type, so the compiler would not notice two of them
        // swapped; the cases where only one is set would.
        ListenVerdict verdict = judgeListen(c.host, c.users, c.tls, c.insecure);
        EXPECT_EQ(verdict.refused, c.refused);
        // A message is there exactly when one is expected, so --insecure given where nothing is
        // missing stays silent.
        EXPECT_EQ(verdict.message.empty(), c.said.empty()) << verdict.message;
        for (const auto& text : c.said)
            EXPECT_NE(verdict.message.find(text), std::string::npos) << verdict.message;
        for (const auto& text : c.unsaid)
            EXPECT_EQ(verdict.message.find(text), std::string::npos) << verdict.message;
    }
}

TEST(WebGuard, UrlHostBracketsIpv6) {
    EXPECT_EQ(urlHost("127.0.0.1"), "127.0.0.1");
    // The colons of an IPv6 address would run into the one before a port, hence the brackets. A
    // host that already has them must not get a second pair.
    EXPECT_EQ(urlHost("::1"), "[::1]");
    EXPECT_EQ(urlHost("[::1]"), "[::1]");
}

}  // namespace
}  // namespace quen
