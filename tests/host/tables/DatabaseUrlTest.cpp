// Database URLs of aliases: their parts as libpq's keywords, the password never shown, and
// bad ones refused with what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Failure.h"
#include "host/tables/AliasTarget.h"
#include "host/tables/DatabaseUrl.h"

namespace quen {
namespace {

// One row of the table of good URLs. The loop below passes url through names() and parse(), then
// compares the other three members with connectionString(), redacted() and hasInlinePassword().
struct Accepted {
    const char* url;
    // Compared as whole text, so order and quoting count: user, host, port and dbname come first,
    // then the query parameters as given, and the password last wherever the URL had it.
    const char* connection;  // what libpq is handed
    const char* redacted;    // "" when the same as the URL
    // True for a password before the "@" or in the query, and also for an empty one: "bob:@db"
    // gives password='' and still counts.
    bool inlinePassword;
};

TEST(DatabaseUrl, PartsBecomeLibpqKeywords) {
    // In a host list each port keeps its host's place, so "[::1]:5432,[fe80::1],db2:6000" gives
    // port='5432,,6000' with a blank for the second host. Percent escapes are decoded before
    // quoting: "O'Brien%5C%27s" becomes O'Brien\'s, then each quote and backslash gets its own
    // backslash.
    const std::vector<Accepted> cases = {
        {"postgresql://", "", "", false},
        {"postgresql://localhost", "host='localhost'", "", false},
        {"postgres://alice@db.example:5433/shop",
         "user='alice' host='db.example' port='5433' dbname='shop'", "", false},
        {"postgresql:///quen_test?host=/tmp/quen-pg.a1&user=root",
         "dbname='quen_test' host='/tmp/quen-pg.a1' user='root'", "", false},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/shop", "host='/var/run/postgresql' dbname='shop'",
         "", false},
        {"postgresql://[::1]:5432,[fe80::1],db2:6000/shop?target_session_attrs=read-write",
         "host='::1,fe80::1,db2' port='5432,,6000' dbname='shop' "
         "target_session_attrs='read-write'",
         "", false},
        {"postgresql://db/shop?sslmode=verify-full&passfile=/home/al%20ice/.pgpass"
         "&application_name=quen%20serve",
         "host='db' dbname='shop' sslmode='verify-full' passfile='/home/al ice/.pgpass' "
         "application_name='quen serve'",
         "", false},
        // Quotes and backslashes are escaped, not pasted.
        {"postgresql://db/O'Brien%5C%27s", R"(host='db' dbname='O\'Brien\\\'s')", "", false},
        {"postgresql://alice:s3cr%40t@db/shop",
         "user='alice' host='db' dbname='shop' password='s3cr@t'", "postgresql://alice:***@db/shop",
         true},
        // An "@" left unescaped in a password still belongs to it.
        {"postgresql://bob:p@ss@db", "user='bob' host='db' password='p@ss'",
         "postgresql://bob:***@db", true},
        {"postgresql://bob:@db", "user='bob' host='db' password=''", "postgresql://bob:***@db",
         true},
        {"postgresql://db/shop?password=hunter2&sslmode=require",
         "host='db' dbname='shop' sslmode='require' password='hunter2'",
         "postgresql://db/shop?password=***&sslmode=require", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Fatal, so a URL that names() turns down never reaches parse(); it also ends the test,
        // and later rows do not run.
        ASSERT_TRUE(DatabaseUrl::names(c.url));
        DatabaseUrl url = DatabaseUrl::parse(c.url);
        EXPECT_EQ(url.connectionString(), c.connection);
        // An empty string in the row means the URL must come back unchanged, which is the case
        // where it holds no password to mask.
        EXPECT_EQ(url.redacted(), *c.redacted ? c.redacted : c.url);
        EXPECT_EQ(url.hasInlinePassword(), c.inlinePassword);
    }
    DatabaseUrl url = DatabaseUrl::parse("postgresql://u:pw@db:5433/shop");
    EXPECT_EQ(url.parameter("port"), "5433");
    // The password is withheld here although the URL has one: the answer is the same nullopt as
    // for sslmode, which was never given. Only hasInlinePassword() tells the two apart.
    EXPECT_EQ(url.parameter("password"), std::nullopt);
    EXPECT_EQ(url.parameter("sslmode"), std::nullopt);
}

// A bad URL and a fragment its message must contain. A fragment is enough, so the rest of the
// wording can change without touching the row.
struct Refused {
    const char* url;
    const char* why;
};

// Every URL holds the password hunter2 where it can; no message may show any of it.
TEST(DatabaseUrl, BadOnesAreRefusedWithoutShowingThePassword) {
    // The rows with "/" or "?" inside the password matter because a split at the first such
    // character would take "u:hun" for a host and port, and the rest of the password for a
    // database name or query. Repeats count across both parts of the URL: "u:...@" followed by
    // "?user=v" gives user twice.
    const std::vector<Refused> cases = {
        {"mysql://u:hunter2@db", "does not start with postgresql:// or postgres://"},
        {"postgresql://u:hunter2@db:99999/x", "has the port 99999, not one from 1 to 65535"},
        {"postgresql://u:hunter2@db:0/x", "has the port 0"},
        {"postgresql://u:hunter2@db:/x", "has a port that is not a number"},
        // A forgotten "@host" makes the password look like a port.
        {"postgresql://u:hunter2", "has a port that is not a number"},
        {"postgresql://u:hunter2@db/x?sslmode", "\"sslmode\", which is not keyword=value"},
        {"postgresql://u:hunter2@db/x?a=1&&b=2", "has an empty parameter"},
        {"postgresql://u:hunter2@db/x?=1", "which is not keyword=value"},
        {"postgresql://u:hunter2@db/x?bogus=1", "invalid connection option \"bogus\""},
        {"postgresql://u:hunt%zzer2@db", "has a bad percent escape in its password"},
        {"postgresql://u:hunter2@db/x%00y", "has a bad percent escape in its database name"},
        {"postgresql://u:hunter2@db/x%4", "has a bad percent escape in its database name"},
        {"postgresql://u:hunter2@d%gb/x", "has a bad percent escape in its host"},
        {"postgresql://u:hunter2@db/x?user=v", "gives user twice"},
        {"postgresql://u:hunter2@db/x?password=other", "gives the password twice"},
        {"postgresql://db/x?password=hunter2&sslmode", "which is not keyword=value"},
        {"postgresql://u:hunter2@[::1/x", "has a \"[\" without its \"]\""},
        {"postgresql://u:hunter2@[::1]x/y", "after an address in brackets"},
        {"postgresql://u:hunter2@[]/y", "has an empty address in brackets"},
        {"postgresql://u:hunter2@a%2Cb/y", "has a host with a comma in it"},
        {"postgresql://u:hun/ter2@db/x", "has a \"/\" or \"?\" before its last \"@\""},
        {"postgresql://u:hun?ter2@db/x", "has a \"/\" or \"?\" before its last \"@\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Stays empty when parse() throws nothing, and then the search for the reason fails, so a
        // bad URL that is accepted is caught too.
        std::string message;
        try {
            DatabaseUrl::parse(c.url);
        } catch (const Failure& f) {
            message = f.what();
        }
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        // Position 0 means the message starts with this prefix, not merely that it contains it.
        EXPECT_EQ(message.find("the database URL "), 0u) << message;
        // The shorter pieces catch passwords that a bad character splits: "hunt" from
        // "hunt%zzer2", and "ter2" from "hun/ter2" and "hun?ter2".
        for (const char* piece : {"hunter2", "hunt", "ter2"})
            EXPECT_EQ(message.find(piece), std::string::npos) << message;
    }
}

TEST(DatabaseUrl, AnyTextIsRedactedAsAUrlWouldBe) {
    // redact() has to cope with text that parse() refuses, such as another scheme, a prefix before
    // the URL or a missing "@". A keyword is recognised in its decoded form but shown as written:
    // %77 is "w", so "pass%77ord" is masked. A bare "password" without "=" has no value to mask,
    // and the port after "[::1]" stays visible.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Shared=postgresql://u:hunter2@db/x", "Shared=postgresql://u:***@db/x"},
        {"postgres://u:hunter2@db?pass%77ord=hunter2&password=x&user=u",
         "postgres://u:***@db?pass%77ord=***&password=***&user=u"},
        {"postgresql://u:hunter2,db:5432/x", "postgresql://u:***,db:5432/x"},
        {"postgresql://[::1]:5432/x?a&&password", "postgresql://[::1]:5432/x?a&&password"},
        {"mysql://u:hunter2@db", "mysql://u:***@db"},
        {"/srv/quen/tables", "/srv/quen/tables"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DatabaseUrl::redact(text), shown);
    }
}

TEST(AliasTarget, AUrlNamesADatabaseAndAnythingElseAFolder) {
    // std::get throws if the target holds the other kind, so each of these lines checks the kind
    // as well as the value. A relative folder is joined to the second argument, an absolute one
    // ignores it, and without that argument the path stays as given.
    EXPECT_EQ(std::get<std::filesystem::path>(readAliasTarget("data", "/srv/p")), "/srv/p/data");
    EXPECT_EQ(std::get<std::filesystem::path>(readAliasTarget("/abs/data", "/srv/p")), "/abs/data");
    EXPECT_EQ(std::get<std::filesystem::path>(readAliasTarget("rel")), "rel");
    // A folder whose name only looks like a scheme stays a folder.
    EXPECT_EQ(std::get<std::filesystem::path>(readAliasTarget("postgresql:/x", "/p")),
              "/p/postgresql:/x");
    AliasTarget database = readAliasTarget("postgresql://db/shop", "/srv/p");
    EXPECT_EQ(std::get<DatabaseUrl>(database).parameter("dbname"), "shop");
    // Text with the full scheme is committed to being a URL: a bad port is a Failure, not a reason
    // to treat the text as a folder name.
    EXPECT_THROW(readAliasTarget("postgresql://db:x", "/srv/p"), Failure);
}

}  // namespace
}  // namespace quen
