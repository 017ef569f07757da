// The client's address behind a trusted proxy: from the PROXY protocol v2 header or the
// Forwarded headers of a trusted peer, and from no one else's.
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "app/server/TrustedProxies.h"
#include "app/server/WebServer.h"
#include "app/sessions/Session.h"
#include "tests/support/HttpClient.h"
#include "tests/support/ServerTest.h"

namespace quen {
namespace {

namespace fs = std::filesystem;
namespace ip = boost::asio::ip;
using namespace std::chrono_literals;
using testing::RawConnection;

const std::string kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

// A PROXY v2 header: the version and command byte, the family and transport byte, and the
// block after the length.
std::string proxyHeader(unsigned char command, unsigned char family, const std::string& block) {
    // The signature contains a NUL as its fifth byte, which is why it was built with an explicit
    // length of 12; as a plain C string it would end after four bytes.
    std::string out = kSignature;
    out += static_cast<char>(command);
    out += static_cast<char>(family);
    // The length goes high byte first: a block of 4000 bytes, 0x0fa0, is written as 0x0f and 0xa0.
    out += static_cast<char>(block.size() >> 8);
    out += static_cast<char>(block.size() & 0xff);
    return out + block;
}

// Gives the raw address in network byte order, 4 bytes for IPv4 and 16 for IPv6, as the header's
// address block needs it.
std::string bytesOf(const ip::address& address) {
    if (address.is_v4()) {
        auto b = address.to_v4().to_bytes();
        return std::string(b.begin(), b.end());
    }
    auto b = address.to_v6().to_bytes();
    return std::string(b.begin(), b.end());
}

// A client's TCP connection as the balancer saw it, with TLVs after the addresses.
std::string proxied(const std::string& client, const std::string& tlvs = {}) {
    const auto from = ip::make_address(client);
    // Both addresses in a block must be of one family, so the destination follows the client's.
    // With the ports, an IPv4 block is 4 + 4 + 4 = 12 bytes and an IPv6 one 16 + 16 + 4 = 36.
    const auto to = from.is_v4() ? ip::make_address("192.0.2.1") : ip::make_address("2001:db8::1");
    // Ports 8080 and 80, high byte first. The explicit length keeps the NUL byte in the string.
    const std::string ports("\x1f\x90\x00\x50", 4);
    // 0x21 as the first byte is version 2 with the PROXY command; as the second it is TCP over
    // IPv6, where 0x11 is TCP over IPv4.
    return proxyHeader(0x21, from.is_v4() ? 0x11 : 0x21,
                       bytesOf(from) + bytesOf(to) + ports + tlvs);
}

class ClientAddressTest : public testing::ServerTest {
  protected:
    void SetUp() override {
        std::ofstream(root / "web" / "index.html") << "<p>{{token}}</p>";
        serve({});
    }
    // A test may call this again to run with other limits. It should then read server->port()
    // afresh, as the tests do for each connection.
    void serve(const WebLimits& limits) {
        WebServerOptions options = serverOptions();
        options.limits = limits;
        for (const char* network : {"127.0.0.2", "10.0.0.0/8", "2001:db8:aa::/48"})
            options.trustedProxies.add(network);
        startServer(options);
    }
    // The page request with these headers after what the connection starts with.
    std::string pageRequest(const std::string& headers) const {
        // Each header passed in must bring its own line end, because only the blank line that
        // closes the request is added here.
        return "GET /?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    }
    // The address of the session that the tokened page opened, or "closed".
    std::string sessionAddress(RawConnection& connection) {
        // Anything short of a whole page within two seconds counts as "closed". The closing tag
        // comes from the index.html that SetUp writes, so the two must agree.
        if (!connection.readUntil("</p>", 2s)) return "closed";
        std::smatch cookie;
        const std::string& text = connection.received();
        // The cookie's value is the key under which the session is found; the digits in the
        // cookie's name may vary.
        if (!std::regex_search(text, cookie, std::regex("quen-session-\\d+=([0-9a-f]+)")))
            return "no session";
        auto session = sessions->find(cookie[1].str());
        return session ? session->address() : "no session";
    }
};

TEST_F(ClientAddressTest, TakesTheClientFromTrustedProxiesOnly) {
    // The literal is split because a, b and c are hex digits: written together, they would be read
    // as part of the \x03 escape. The TLV is a type byte, the length 3 in two bytes, and three
    // bytes of value.
    const std::string tlv(
        "\x04\x00\x03"
        "abc",
        6);
    struct Case {
        const char* name;
        const char* from;   // the peer that connects
        std::string start;  // what its connection starts with
        std::string headers;
        std::string address;  // the session's, or "closed"
    } cases[] = {
        {"a peer that is no proxy is itself", "127.0.0.3", "", "", "127.0.0.3"},
        {"an untrusted peer's Forwarded is ignored", "127.0.0.3", "",
         "Forwarded: for=198.51.100.7\r\n", "127.0.0.3"},
        {"an untrusted peer's X-Forwarded-For is ignored", "127.0.0.3", "",
         "X-Forwarded-For: 198.51.100.7\r\n", "127.0.0.3"},
        {"an untrusted peer's PROXY header is not HTTP", "127.0.0.3", proxied("198.51.100.7"), "",
         "closed"},
        {"PROXY v2 over IPv4", "127.0.0.2", proxied("198.51.100.7"), "", "198.51.100.7"},
        {"PROXY v2 over IPv6", "127.0.0.2", proxied("2001:db8:77::5"), "", "2001:db8:77::5"},
        {"PROXY v2 with TLVs after the addresses", "127.0.0.2", proxied("198.51.100.8", tlv), "",
         "198.51.100.8"},
        {"PROXY v2 LOCAL is the proxy's own", "127.0.0.2", proxyHeader(0x20, 0x00, ""), "",
         "127.0.0.2"},
        {"PROXY v2 of an unspecified family is the proxy's own", "127.0.0.2",
         proxyHeader(0x21, 0x00, "xyz"), "", "127.0.0.2"},
        {"headers after a PROXY header are the client's own, ignored", "127.0.0.2",
         proxied("198.51.100.7"), "X-Forwarded-For: 203.0.113.66\r\n", "198.51.100.7"},
        {"PROXY v1 is refused", "127.0.0.2", "PROXY TCP4 198.51.100.7 192.0.2.1 80 80\r\n", "",
         "closed"},
        {"a broken signature is refused", "127.0.0.2",
         std::string("\r\n\r\n\0\r\nQUIX\n\x21\x11\x00\x0c", 16) + std::string(12, '\1'), "",
         "closed"},
        {"version 1 in a v2 header is refused", "127.0.0.2",
         proxyHeader(0x11, 0x11, std::string(12, '\1')), "", "closed"},
        {"an unknown command is refused", "127.0.0.2",
         proxyHeader(0x22, 0x11, std::string(12, '\1')), "", "closed"},
        {"an IPv4 block too short is refused", "127.0.0.2",
         proxyHeader(0x21, 0x11, std::string(8, '\1')), "", "closed"},
        {"a TLV that runs past the header is refused", "127.0.0.2",
         proxied("198.51.100.7", std::string("\x20\x00\x09\x01", 4)), "", "closed"},
        {"a TLV cut short in its type and length is refused", "127.0.0.2",
         proxied("198.51.100.7", std::string("\x04\x00", 2)), "", "closed"},
        {"an IPv6 block too short is refused", "127.0.0.2",
         proxyHeader(0x21, 0x21, std::string(20, '\1')), "", "closed"},
        {"a header longer than any balancer sends is refused", "127.0.0.2",
         proxyHeader(0x21, 0x11, std::string(4000, '\1')), "", "closed"},
        {"no PROXY header: the proxy itself without Forwarded", "127.0.0.2", "", "", "127.0.0.2"},
        {"Forwarded for", "127.0.0.2", "", "Forwarded: for=198.51.100.7;proto=https\r\n",
         "198.51.100.7"},
        {"Forwarded quoted IPv6 with a port", "127.0.0.2", "",
         "Forwarded: For=\"[2001:db8:cafe::17]:4711\"\r\n", "2001:db8:cafe::17"},
        {"Forwarded IPv4 with a port", "127.0.0.2", "", "Forwarded: for=\"198.51.100.9:1234\"\r\n",
         "198.51.100.9"},
        {"Forwarded chain: the last hop that is not trusted", "127.0.0.2", "",
         "Forwarded: for=203.0.113.5, for=198.51.100.7, for=10.1.2.3\r\n", "198.51.100.7"},
        {"Forwarded over two headers, in order", "127.0.0.2", "",
         "Forwarded: for=203.0.113.5\r\nForwarded: for=10.9.9.9\r\n", "203.0.113.5"},
        {"spoofed hops left of the client count for nothing", "127.0.0.2", "",
         "X-Forwarded-For: 10.0.0.1, 198.51.100.7\r\n", "198.51.100.7"},
        {"all hops trusted: the farthest", "127.0.0.2", "",
         "X-Forwarded-For: 10.0.0.9, 10.0.0.1\r\n", "10.0.0.9"},
        {"X-Forwarded-For chain with IPv6", "127.0.0.2", "",
         "X-Forwarded-For: 203.0.113.5, 2001:db8:77::9, 2001:db8:aa::1\r\n", "2001:db8:77::9"},
        {"Forwarded wins over X-Forwarded-For", "127.0.0.2", "",
         "X-Forwarded-For: 203.0.113.1\r\nForwarded: for=203.0.113.2\r\n", "203.0.113.2"},
        {"an unknown hop leaves the proxy itself", "127.0.0.2", "", "Forwarded: for=unknown\r\n",
         "127.0.0.2"},
        {"an obfuscated hop leaves the proxy itself", "127.0.0.2", "",
         "Forwarded: for=_hidden, for=10.0.0.1\r\n", "127.0.0.2"},
        {"garbage leaves the proxy itself", "127.0.0.2", "", "X-Forwarded-For: <script>\r\n",
         "127.0.0.2"},
        {"an IPv4-mapped hop is IPv4", "127.0.0.2", "", "X-Forwarded-For: ::ffff:198.51.100.4\r\n",
         "198.51.100.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Different loopback addresses let one machine play both the trusted proxy and the
        // stranger.
        RawConnection connection(net, server->port(), c.from);
        ASSERT_TRUE(connection.isOpen());
        // Header and request leave in one send, so the server has to keep the bytes it reads
        // beyond the header for the HTTP parser.
        connection.send(c.start + pageRequest(c.headers));
        EXPECT_EQ(sessionAddress(connection), c.address) << connection.received();
    }
}

// A balancer that took the client's TLS says so in the PROXY header's SSL TLV: the page's
// origin is then an https one, and its session cookie kept to TLS.
TEST_F(ClientAddressTest, TakesTheClientsTlsFromTheProxyHeader) {
    // The SSL TLV: the client byte (bit 0: over TLS), the verify word, a version sub-TLV.
    const std::string overTls("\x20\x00\x0b\x01\x00\x00\x00\x00\x21\x00\x03TLS", 14);
    // Length 5 covers the client byte and the four bytes of the verify word, 8 bytes in all. The
    // TLV above adds a sub-TLV of 3 + 3 bytes, hence its length 11 and its total of 14.
    const std::string notTls("\x20\x00\x05\x00\x00\x00\x00\x00", 8);
    // The request's Origin must match the scheme the server believes the client used: https passes
    // only where the SSL TLV has its bit set, and then http is refused with 403. A LOCAL header
    // speaks for the proxy itself, so even a TLV that claims TLS changes nothing there.
    struct Case {
        const char* name;
        const char* from;
        std::string start;
        const char* origin;
        const char* status;  // of the page's answer
        bool secure;         // the session cookie is kept to TLS
    } cases[] = {
        {"plain HTTP from the client", "127.0.0.2", proxied("198.51.100.7"), "http://127.0.0.1",
         "200", false},
        {"TLS at the balancer", "127.0.0.2", proxied("198.51.100.7", overTls), "https://127.0.0.1",
         "200", true},
        {"TLS at the balancer is no http origin", "127.0.0.2", proxied("198.51.100.7", overTls),
         "http://127.0.0.1", "403", false},
        {"an SSL TLV without its bit is plain HTTP", "127.0.0.2", proxied("198.51.100.7", notTls),
         "https://127.0.0.1", "403", false},
        {"no TLS without the TLV", "127.0.0.2", proxied("198.51.100.7"), "https://127.0.0.1", "403",
         false},
        {"a LOCAL header says nothing of TLS", "127.0.0.2", proxyHeader(0x20, 0x00, overTls),
         "https://127.0.0.1", "403", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(net, server->port(), c.from);
        ASSERT_TRUE(connection.isOpen());
        connection.send(c.start + pageRequest(std::string("Origin: ") + c.origin + "\r\n"));
        ASSERT_TRUE(connection.readUntil("\r\n\r\n", 2s)) << connection.received();
        const std::string& answer = connection.received();
        // The status code follows "HTTP/1.1 ", which is nine characters long.
        EXPECT_EQ(answer.substr(9, 3), c.status) << answer;
        // The cookie is checked only on pages that were served; for a 403 the value of secure is
        // not used.
        if (std::string(c.status) == "200") {
            EXPECT_EQ(answer.find("; Secure") != std::string::npos, c.secure) << answer;
        }
    }
}

// A header that comes in pieces is read whole before the request behind it.
TEST_F(ClientAddressTest, ReadsAProxyHeaderThatComesInPieces) {
    RawConnection connection(net, server->port(), "127.0.0.2");
    const std::string header = proxied("198.51.100.7");
    // The header is 16 + 12 = 28 bytes, so it goes out as five pieces of 5 and one of 3, with the
    // first two cuts inside the signature.
    for (std::size_t at = 0; at < header.size(); at += 5) {
        connection.send(header.substr(at, 5));
        // The pause gives each piece the chance to arrive by itself; sent back to back, they could
        // be joined into one read.
        std::this_thread::sleep_for(2ms);
    }
    connection.send(pageRequest(""));
    EXPECT_EQ(sessionAddress(connection), "198.51.100.7");
}

// Behind a proxy the cap per address falls on each client, not on the proxy.
TEST_F(ClientAddressTest, CapsConnectionsPerClientBehindAProxy) {
    WebLimits limits;
    limits.connectionsPerAddress = 2;
    serve(limits);
    // The connections must stay open while the third is tried, since closing one would free its
    // place under the cap.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<RawConnection>(net, server->port(), "127.0.0.2"));
        // Only the PROXY header is sent, with no request behind it, and that already counts
        // against the client.
        held.back()->send(proxied("198.51.100.7"));
    }
    RawConnection beyond(net, server->port(), "127.0.0.2");
    beyond.send(proxied("198.51.100.7"));
    EXPECT_TRUE(beyond.closedWithin(1s));
    // The proxy brings in more than two clients.
    for (const char* client : {"198.51.100.8", "198.51.100.9", "2001:db8:77::1"}) {
        RawConnection other(net, server->port(), "127.0.0.2");
        other.send(proxied(client) + pageRequest(""));
        EXPECT_EQ(sessionAddress(other), client);
    }
}

TEST(TrustedProxies, ReadsNetworksOfBothFamilies) {
    TrustedProxies proxies;
    for (const char* network : {"10.0.0.0/8", "192.0.2.7", "2001:db8::/32", "::1", "172.16.0.0/12"})
        proxies.add(network);
    struct Case {
        const char* address;
        bool trusted;
    } cases[] = {{"10.255.1.2", true},  {"11.0.0.1", false},      {"192.0.2.7", true},
                 {"192.0.2.8", false},  {"2001:db8:1::5", true},  {"2001:db9::1", false},
                 {"::1", true},         {"::2", false},           {"172.31.255.255", true},
                 {"172.32.0.0", false}, {"::ffff:10.0.0.1", true}};
    for (const Case& c : cases)
        EXPECT_EQ(proxies.trusts(ip::make_address(c.address)), c.trusted) << c.address;
    TrustedProxies everyone;
    // A prefix of 0 takes in all of IPv4 but nothing of IPv6; the families are kept apart.
    everyone.add("0.0.0.0/0");
    EXPECT_TRUE(everyone.trusts(ip::make_address("203.0.113.1")));
    EXPECT_FALSE(everyone.trusts(ip::make_address("2001:db8::1")));
    // Refused are an empty text, a host name, and prefix lengths that are missing, negative,
    // followed by other characters, or above 32 for IPv4 and 128 for IPv6.
    for (const char* bad : {"", "10.0.0.0/33", "2001:db8::/129", "10.0.0.0/", "10.0.0.0/8x",
                            "example.com", "10.0.0.0/-1"})
        EXPECT_THROW(proxies.add(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace quen
