/*
 * Takes the server's URL from the environment. Without one, the gtest macros fail or skip the test
 * and return from this function alone, so url stays empty for the caller to check.
 */
#include "tests/support/Postgres.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace quen::testing {

void testPostgresUrl(std::string& url) {
    url.clear();
    if (const char* set = std::getenv("QUEN_TEST_POSTGRES"); set && *set) {
        url = set;
        return;
    }
    const char* required = std::getenv("QUEN_REQUIRE_POSTGRES");
    if (required && std::string_view(required) == "1") {
        FAIL() << "QUEN_REQUIRE_POSTGRES=1 but QUEN_TEST_POSTGRES is not set: run the tests "
                  "under bash scripts/with-postgres";
    }
    GTEST_SKIP() << "no PostgreSQL server for tests: run them under bash scripts/with-postgres";
}

}  // namespace quen::testing
