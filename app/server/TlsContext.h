#pragma once
// What quen serve speaks HTTPS with: its certificate chain and private key, TLS 1.2 and later.
#include <boost/asio/ssl/context.hpp>
#include <filesystem>
#include <memory>

namespace quen {

// Loads the certificate chain and the key (both PEM). Throws std::runtime_error naming the
// file that cannot be read, holds no certificate or key, or whose key is not the
// certificate's. A key locked by a passphrase is refused rather than asked for.
std::shared_ptr<boost::asio::ssl::context> makeTlsContext(const std::filesystem::path& certificate,
                                                          const std::filesystem::path& key);

}  // namespace quen
