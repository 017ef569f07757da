#pragma once
// Throwaway TLS material for the server's tests, made afresh in each test's own folder so that
// no private key is kept anywhere: a self-signed certificate for 127.0.0.1 and its key.
#include <filesystem>
#include <string>

namespace quen::testing {

// Writes the certificate and its key as PEM; with a passphrase the key is locked by it.
void writeTestCertificate(const std::filesystem::path& certificate,
                          const std::filesystem::path& key, const std::string& passphrase = {});

}  // namespace quen::testing
