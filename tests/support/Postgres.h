#pragma once
// The PostgreSQL server of a test run: scripts/with-postgres starts a throwaway one and
// names it in QUEN_TEST_POSTGRES.
#include <string>

namespace quen::testing {

// Sets url to the test server's connection URL. Where no server was started, the calling
// test is skipped, or fails where QUEN_REQUIRE_POSTGRES=1 (as bash scripts/test sets it).
// Call it from a fixture's SetUp(), which then leaves the test body out; from a test body,
// return when url is still empty.
void testPostgresUrl(std::string& url);

}  // namespace quen::testing
