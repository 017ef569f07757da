/*
 * Builds a self-signed certificate in memory around a new P-256 key, then writes both as PEM. The
 * fields and the extension are filled in before signing, because the signature covers them. Where
 * must() finds a step has failed it throws, and the owning pointers free what was made so far.
 */
#include "tests/support/TestCertificate.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace quen::testing {

namespace {

// The Free function is part of the deleter's type, so the pointer stores no function pointer;
// unique_ptr does not call it on null.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

void must(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("cannot make the test certificate: ") + what);
}

}  // namespace

void writeTestCertificate(const std::filesystem::path& certificate,
                          const std::filesystem::path& key, const std::string& passphrase) {
    Owned<EVP_PKEY, EVP_PKEY_free> pkey(EVP_EC_gen("P-256"));
    must(pkey != nullptr, "key");
    Owned<X509, X509_free> cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, which extensions need.
    must(cert && X509_set_version(cert.get(), 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting a minute back keeps a slightly slower clock from finding the certificate not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 60 * 60);
    must(X509_set_pubkey(cert.get(), pkey.get()) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, as a self-signed certificate requires.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> names(
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"));
    must(names && X509_add_ext(cert.get(), names.get(), -1) == 1, "names");
    must(X509_sign(cert.get(), pkey.get(), EVP_sha256()) > 0, "signature");

    Owned<BIO, BIO_free_all> certOut(BIO_new_file(certificate.c_str(), "w"));
    must(certOut && PEM_write_bio_X509(certOut.get(), cert.get()) == 1, "certificate file");
    Owned<BIO, BIO_free_all> keyOut(BIO_new_file(key.c_str(), "w"));
    // A null cipher writes the key unencrypted.
    const EVP_CIPHER* cipher = passphrase.empty() ? nullptr : EVP_aes_128_cbc();
    must(keyOut &&
             PEM_write_bio_PrivateKey(keyOut.get(), pkey.get(), cipher,
                                      reinterpret_cast<const unsigned char*>(passphrase.data()),
                                      static_cast<int>(passphrase.size()), nullptr, nullptr) == 1,
         "key file");
}

}  // namespace quen::testing
