/*
 * Makes the server's TLS context from a certificate chain and a private key in PEM files. Both
 * files are first tried for reading, then the chain is loaded, and the key is read and matched
 * against it before it is put in. A step that fails ends in a std::runtime_error whose message
 * names the file concerned, so a caller gets a complete context or none.
 */
#include "app/server/TlsContext.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace quen {

namespace {

namespace fs = std::filesystem;
namespace ssl = boost::asio::ssl;

[[noreturn]] void refuse(const std::string& message) {
    // What OpenSSL left of the failure would otherwise be taken for a later one's.
    ERR_clear_error();
    throw std::runtime_error(message);
}

// The folder test comes first because opening a folder for reading can succeed on Linux. A missing
// file is no folder, so it falls through to the open, whose errno gives the reason.
void mustRead(const fs::path& file, const std::string& what) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) refuse("the " + what + " " + file.string() + " is a folder");
    std::ifstream in(file);
    if (!in) refuse("cannot read the " + what + " " + file.string() + ": " + std::strerror(errno));
}

// Declines to give a passphrase, so that a locked key fails instead of asking the terminal.
int noPassphrase(char*, int, int, void*) {
    // A length of 0 tells OpenSSL that there is no passphrase, and the read of the key fails.
    return 0;
}

}  // namespace

std::shared_ptr<ssl::context> makeTlsContext(const fs::path& certificate, const fs::path& key) {
    mustRead(certificate, "TLS certificate");
    mustRead(key, "TLS key");
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    SSL_CTX* native = context->native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    boost::system::error_code ec;
    context->use_certificate_chain_file(certificate.string(), ec);
    if (ec)
        refuse("the TLS certificate " + certificate.string() +
               " holds no certificate in PEM form (" + ec.message() + ")");

    // Null when the file cannot be opened; the key is then null too and is refused below.
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_file(key.c_str(), "r"), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        in ? PEM_read_bio_PrivateKey(in.get(), nullptr, noPassphrase, nullptr) : nullptr,
        EVP_PKEY_free);
    if (!pkey)
        refuse("the TLS key " + key.string() +
               " holds no private key in PEM form, or one locked by a passphrase");
    // Needs the chain loaded above: the certificate is borrowed from the context and must not be
    // freed here.
    if (X509_check_private_key(SSL_CTX_get0_certificate(native), pkey.get()) != 1)
        refuse("the TLS key " + key.string() + " is not the key of the certificate " +
               certificate.string());
    // The context takes its own reference to the key, so pkey may free its one on return.
    if (SSL_CTX_use_PrivateKey(native, pkey.get()) != 1)
        refuse("the TLS key " + key.string() + " cannot be used");
    return context;
}

}  // namespace quen
