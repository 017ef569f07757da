#include "app/server/ProxyHeader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace quen {

namespace {

namespace ip = boost::asio::ip;

constexpr std::array<unsigned char, 12> kSignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                      0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::size_t kFixedBytes = 16;
// The addresses' block of each family: two addresses and two ports.
constexpr std::size_t kInetBytes = 4 + 4 + 2 + 2;
constexpr std::size_t kInet6Bytes = 16 + 16 + 2 + 2;
// The TLV that tells of the client's TLS, and its bit saying the client used it.
constexpr unsigned char kSslType = 0x20;
constexpr unsigned char kClientSsl = 0x01;

// Whether the TLVs, which must fill the block exactly, say the client came over TLS; none
// when one runs past the block's end.
std::optional<bool> clientTls(std::span<const unsigned char> tlvs) {
    bool tls = false;
    while (!tlvs.empty()) {
        if (tlvs.size() < 3) return std::nullopt;
        const std::size_t length = (std::size_t(tlvs[1]) << 8) | tlvs[2];
        if (tlvs.size() - 3 < length) return std::nullopt;
        if (tlvs[0] == kSslType && length >= 1) tls = tls || (tlvs[3] & kClientSsl) != 0;
        tlvs = tlvs.subspan(3 + length);
    }
    return tls;
}

}  // namespace

bool startsProxyHeader(std::span<const unsigned char> bytes) {
    return !bytes.empty() && bytes[0] == kSignature[0];
}

ProxyHeader readProxyHeader(std::span<const unsigned char> bytes) {
    ProxyHeader header;
    const std::size_t known = std::min(bytes.size(), kSignature.size());
    if (!std::equal(bytes.begin(), bytes.begin() + known, kSignature.begin()))
        return {ProxyHeader::State::Malformed, 0, {}};
    if (bytes.size() < kFixedBytes) return header;
    const unsigned version = bytes[12] >> 4, command = bytes[12] & 0x0F;
    const unsigned family = bytes[13] >> 4, transport = bytes[13] & 0x0F;
    const std::size_t rest = (std::size_t(bytes[14]) << 8) | bytes[15];
    if (version != 2 || command > 1 || family > 3 || transport > 2 ||
        kFixedBytes + rest > kMaxProxyHeaderBytes)
        return {ProxyHeader::State::Malformed, 0, {}};
    if (bytes.size() < kFixedBytes + rest) return header;
    header.length = kFixedBytes + rest;
    const unsigned char* block = bytes.data() + kFixedBytes;
    // LOCAL carries no client, and neither do the unspecified and the Unix families, whose
    // connection the receiver takes as it came.
    header.state = ProxyHeader::State::Local;
    if (command == 0 || family == 0 || family == 3) return header;
    const std::size_t addresses = family == 1 ? kInetBytes : kInet6Bytes;
    if (rest < addresses) return {ProxyHeader::State::Malformed, 0, {}};
    const auto tls = clientTls({block + addresses, rest - addresses});
    if (!tls) return {ProxyHeader::State::Malformed, 0, {}};
    if (family == 1) {
        ip::address_v4::bytes_type source;
        std::memcpy(source.data(), block, source.size());
        header.client = ip::address_v4(source);
    } else {
        ip::address_v6::bytes_type source;
        std::memcpy(source.data(), block, source.size());
        header.client = ip::address_v6(source);
    }
    header.tls = *tls;
    header.state = ProxyHeader::State::Proxied;
    return header;
}

}  // namespace quen
