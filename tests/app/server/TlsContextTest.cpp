// The certificate and key that quen serve speaks HTTPS with: each fault of the files is
// refused with a message naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/server/TlsContext.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificate.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

// A matching pair is taken first, so each refusal in the table after it comes from the one path
// that was swapped, not from the fixtures.
TEST(TlsContext, TakesACertificateWithItsKeyAndRefusesEachFaultNamingTheFile) {
    const testing::TempFolder dir("tls");
    fs::create_directories(dir / "folder");
    testing::writeTestCertificate(dir / "cert.pem", dir / "key.pem");
    // A second sound pair: its key can be read, so pairing it with cert.pem fails only because the
    // two do not belong together.
    testing::writeTestCertificate(dir / "other.pem", dir / "other-key.pem");
    testing::writeTestCertificate(dir / "locked.pem", dir / "locked-key.pem", "secret");
    // Framed like PEM but labelled as neither certificate nor key, so the one file serves as the
    // bad input in both positions.
    std::ofstream(dir / "junk.pem") << "-----BEGIN NOTHING-----\nAAAA\n-----END NOTHING-----\n";
    const std::string cert = (dir / "cert.pem").string();
    const std::string key = (dir / "key.pem").string();

    EXPECT_NO_THROW(makeTlsContext(cert, key));
    struct Case {
        std::string certificate;
        std::string key;
        // Matched as a part of the exception's text, so a case may give only its start: "holds no
        // private key" also fits the longer "holds no private key in PEM form, or one locked by a
        // passphrase".
        std::string message;
    } cases[] = {
        {(dir / "missing.pem").string(), key,
         "cannot read the TLS certificate " + (dir / "missing.pem").string() +
             ": No such file or directory"},
        {cert, (dir / "missing.pem").string(),
         "cannot read the TLS key " + (dir / "missing.pem").string()},
        {(dir / "folder").string(), key,
         "the TLS certificate " + (dir / "folder").string() + " is a folder"},
        {(dir / "junk.pem").string(), key,
         "the TLS certificate " + (dir / "junk.pem").string() + " holds no certificate"},
        {key, key, "the TLS certificate " + key + " holds no certificate"},
        {cert, (dir / "junk.pem").string(),
         "the TLS key " + (dir / "junk.pem").string() + " holds no private key"},
        {cert, cert, "the TLS key " + cert + " holds no private key"},
        {cert, (dir / "locked-key.pem").string(),
         "the TLS key " + (dir / "locked-key.pem").string() +
             " holds no private key in PEM form, or one locked by a passphrase"},
        {cert, (dir / "other-key.pem").string(),
         "the TLS key " + (dir / "other-key.pem").string() + " is not the key of the certificate " +
             cert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certificate + " " + c.key);
        // Only a std::runtime_error counts as a refusal; an exception of another type leaves the
        // loop and fails the test, with the later cases not run.
        try {
            makeTlsContext(c.certificate, c.key);
            // Reached only when the call returns without throwing; the failure is recorded and the
            // loop goes on to the next case.
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace quen
