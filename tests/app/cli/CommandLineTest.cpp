// The quen program's command line, run as a person would: each case gives the arguments,
// the exit status and what must be printed (on standard output for success, on standard
// error otherwise, with nothing on the other stream).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/tables/TCursor.h"
#include "tests/support/DesktopOnStore.h"
#include "tests/support/RunQuen.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

namespace fs = std::filesystem;

// Runs each argument list as its own process and compares the exact status, then the stream that
// status selects. Successful cases ask only for help or the version, and the others are refused
// for their arguments, so no case needs a server, a database or a file prepared beforehand.
TEST(CommandLine, EachUseGivesItsStatusAndMessage) {
    struct Case {
        std::vector<std::string> args;
        // Either 0 or 2 in this table. The range cases sit one step outside a limit: 15 where 16
        // is the least, 36601 where 36600 is the most, 65536 where 65535 is the most.
        int status;
        // Pieces of text that must all occur in the output, in whatever order, so the wording
        // around them may change without breaking a case.
        std::vector<std::string> printed;
    } cases[] = {
        // Help and version, on standard output.
        {{"--help"},
         0,
         {"Usage: quen", "run", "serve", "check", "new", "build-data", "user", "help", "QUEN_DIR",
          "QUEN_DESIGN_SCHEMA"}},
        {{"-h"}, 0, {"Usage: quen"}},
        {{"help"}, 0, {"Usage: quen", "Print the help of a command"}},
        {{"help", "run"},
         0,
         {"Usage: quen run", "SCRIPT", "The scenario script", "--trace", "every method call",
          "--alias NAME=DIR", "replaces the Quen directory", "--project DIR", "quen.json"}},
        {{"run", "-h"}, 0, {"Usage: quen run", "--trace"}},
        {{"run", "--help"}, 0, {"Usage: quen run"}},
        {{"help", "serve"},
         0,
         {"Usage: quen serve", "MODULE", "Pravel", "--port N", "takes a free one", "--host H",
          "127.0.0.1", "--alias", "--tls-cert FILE", "TLS 1.2 or later", "--tls-key FILE",
          "--max-sessions N", "--idle-minutes M", "--drain-seconds S", "--history-days N",
          "--metrics-port N"}},
        {{"serve", "-h"}, 0, {"Usage: quen serve", "--port"}},
        {{"help", "check"},
         0,
         {"Usage: quen check", "DESIGN", "every design", "design schema", "--alias",
          "--project DIR"}},
        {{"help", "new"}, 0, {"Usage: quen new", "DIR", "must not exist", "--name NAME"}},
        {{"help", "build-data"},
         0,
         {"Usage: quen build-data", "SOURCE_DATA_DIR", "data folder", "QUEN_DIR", "to write"}},
        {{"help", "help"}, 0, {"COMMAND", "The command to explain"}},
        {{"help", "user"}, 0, {"Usage: quen user", "add", "remove", "unseen"}},
        {{"user", "add", "--help"},
         0,
         {"NAME", "at most 64 bytes", "--users FILE", "quen-users.json", "never passwords",
          "unseen"}},
        {{"--version"}, 0, {"quen ", "page: ", "Quen directory: ", "design schema: "}},
        // Misuse, on standard error with status 2.
        {{}, 2, {"Usage: quen"}},
        {{"bogus"}, 2, {"unknown command bogus"}},
        {{"help", "bogus"}, 2, {"unknown command bogus"}},
        {{"help", "run", "check"}, 2, {"quen help: names one command"}},
        {{"--bogus"}, 2, {"quen: unexpected argument --bogus; 'quen help' lists the options"}},
        {{"serve", "--port", "abc"}, 2, {"quen serve: bad value for --port: abc"}},
        {{"serve", "--port", "65536"}, 2, {"bad value for --port: 65536"}},
        {{"serve", "--port=-1"}, 2, {"bad value for --port: -1"}},
        {{"serve", "--port"}, 2, {"quen serve: --port needs a value"}},
        {{"serve", "--max-sessions", "0"},
         2,
         {"quen serve: --max-sessions: value 0 not in range 1 to 100000"}},
        {{"serve", "--max-connections", "15"},
         2,
         {"quen serve: --max-connections: value 15 not in range 16 to 10000000"}},
        {{"serve", "--idle-minutes", "0"},
         2,
         {"quen serve: --idle-minutes: value 0 not in range 1 to 5256000"}},
        {{"serve", "--history-days", "36601"},
         2,
         {"quen serve: --history-days: value 36601 not in range 1 to 36600"}},
        {{"serve", "--metrics-port", "65536"},
         2,
         {"quen serve: --metrics-port: value 65536 not in range 0 to 65535"}},
        {{"serve", "--drain-seconds", "86401"},
         2,
         {"quen serve: --drain-seconds: value 86401 not in range 0 to 86400"}},
        {{"user"}, 2, {"quen user: a command is required; 'quen help user' lists the options"}},
        {{"serve", "--alias", "=x"}, 2, {"quen serve: bad value for --alias: =x"}},
        {{"serve", "--tls-cert", "cert.pem"}, 2, {"quen serve: ", "--tls-cert requires --tls-key"}},
        {{"serve", "--tls-key", "key.pem"}, 2, {"quen serve: ", "--tls-key requires --tls-cert"}},
        {{"serve", "--host", "0.0.0.0"},
         2,
         {"quen serve: 0.0.0.0 can be reached from other machines", "pass --insecure"}},
        {{"serve", "--host", "::", "--tls-cert", "/no/cert.pem", "--tls-key", "/no/key.pem"},
         2,
         {"quen serve: [::] can be reached from other machines", "no --users;"}},
        {{"serve", "--tls-cert", "/no/cert.pem", "--tls-key", "/no/key.pem"},
         2,
         {"quen serve: cannot read the TLS certificate /no/cert.pem: No such file or directory"}},
        {{"run", "--alias", "Quen", "x.quen"}, 2, {"quen run: bad value for --alias: Quen"}},
        {{"run", "--alias", "Quen=", "x.quen"}, 2, {"bad value for --alias: Quen="}},
        {{"run", "--alias", "Shared=postgresql://db:5432/x?sslmode", "x.quen"},
         2,
         {"quen run: bad value for --alias: Shared=postgresql://db:5432/x?sslmode",
          "\"sslmode\", which is not keyword=value"}},
        {{"run"}, 2, {"quen run: SCRIPT is required", "quen help run"}},
        {{"run", "--bogus", "x.quen"}, 2, {"quen run: unexpected argument --bogus"}},
        {{"run", "a.quen", "b.quen"}, 2, {"quen run: unexpected argument b.quen"}},
        {{"new", "a", "b", "c"}, 2, {"quen new: unexpected arguments b c"}},
        {{"run", "/no/such.quen"}, 2, {"quen run: cannot read the script /no/such.quen"}},
        {{"check", "NoSuchModule"}, 2, {"quen check: no design NoSuchModule"}},
        {{"build-data", "only-one"}, 2, {"quen build-data: QUEN_DIR is required"}},
        {{"build-data", "data", "out", "--into", "Nowhere"},
         2,
         {"quen build-data: bad value for --into: Nowhere (no --alias names it)"}},
        {{"new"}, 2, {"quen new: DIR is required"}},
        {{"run", "--project", "/no/such", "x.quen"},
         2,
         {"quen run: there is no project in /no/such: /no/such/quen.json cannot be read"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += " " + a;
        SCOPED_TRACE("quen" + shown);
        Outcome o = runQuen(c.args);
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
        // Status 0 selects standard output and a failure selects standard error. The choice uses
        // the expected status, not the actual one, so a wrong status usually fails the text checks
        // as well.
        const std::string& printed = c.status == 0 ? o.out : o.err;
        const std::string& silent = c.status == 0 ? o.err : o.out;
        for (const auto& text : c.printed) EXPECT_NE(printed.find(text), std::string::npos) << text;
        EXPECT_EQ(silent, "");
        // One style for every misuse: what follows "quen COMMAND: " starts in lower case
        // (or with a name, "SCRIPT"), as a sentence of the program's own does.
        if (c.status == 2 && !c.args.empty()) {
            // The first ": " ends the "quen COMMAND" prefix. In "quen run: SCRIPT is required" the
            // two characters after it are S and C, both upper case, so it passes as a name; "quen
            // run: Script" would fail. The call without arguments is left out because it prints
            // the usage text instead.
            const auto colon = printed.find(": ");
            // Has to stop the test here: npos + 2 wraps round to 1, and the check below would then
            // judge unrelated characters.
            ASSERT_NE(colon, std::string::npos) << printed;
            // The casts matter because isupper and islower are undefined for negative values,
            // which a plain char can hold in text beyond ASCII.
            const bool capitalised = std::isupper(static_cast<unsigned char>(printed[colon + 2])) &&
                                     std::islower(static_cast<unsigned char>(printed[colon + 3]));
            EXPECT_FALSE(capitalised) << printed;
        }
    }
}

// quen build-data looks at its data folder before it makes anything: a folder that is not
// there, or one without designs, leaves no Quen directory behind.
TEST(CommandLine, BuildDataNamesAMissingFolderAndMakesNothing) {
    const testing::TempFolder work("build-data");
    // Gives the second case a folder that exists and has tables/, so that only the lack of
    // designs/ can be what stops it.
    fs::create_directories(work / "tablesOnly" / "tables");
    struct Case {
        fs::path source;
        std::string says;
    } cases[] = {
        {work / "nowhere", "quen build-data: the data folder " + (work / "nowhere").string() +
                               " does not exist; nothing was written"},
        {work / "tablesOnly", "quen build-data: the data folder " + (work / "tablesOnly").string() +
                                  " has no designs/ folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.string());
        Outcome o = runQuen({"build-data", c.source.string(), (work / "out").string()});
        // A bad data folder counts as a failure of the work, status 1, while a missing argument to
        // the same command gives 2.
        EXPECT_EQ(o.status, 1) << o.out << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        // Both cases name the same out folder, so it has to be absent after each; one left by the
        // first would make the second fail too.
        EXPECT_FALSE(fs::exists(work / "out"));
    }
}

// An option's value may follow the script, and --alias may be given more than once;
// the later alias of a name wins.
TEST(CommandLine, OptionsMayFollowTheScriptAndRepeat) {
    testing::TestDesktop t(/*shipped=*/true);
    fs::path script = t.dir() / "open.quen";
    std::ofstream(script) << "open Example\n";
    // Both options come after the script. Quen=/nowhere could not supply the form, so the run
    // succeeds only if the second Quen replaces the first.
    Outcome o = runQuen({"run", script.string(), "--alias", "Quen=/nowhere", "--alias",
                         "Quen=" + t.dir().string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "form \"Example\" opened\n");
}

// An alias may name a PostgreSQL database; a password in its URL is used but warned of, and
// no message shows it.
TEST(CommandLine, AnAliasMayNameADatabase) {
    // The process id keeps test programs running side by side from overwriting each other's
    // script.
    fs::path script =
        fs::temp_directory_path() / ("quen-cli-db-" + std::to_string(getpid()) + ".quen");
    std::ofstream(script) << "open Example\n";
    // The script never uses Shared, so naming a database that nobody runs must not hinder it.
    // Without a password in the URL, standard error stays empty; this is the baseline for the
    // warning below.
    Outcome plain = runQuen({"run", script.string(), "--alias", "Shared=postgresql://db/shop"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "form \"Example\" opened\n");
    EXPECT_EQ(plain.err, "");

    // The same run with a password in the URL still succeeds, but now warns, with *** in the
    // password's place.
    Outcome inline_ =
        runQuen({"run", script.string(), "--alias", "Shared=postgresql://al:hunter2@db/shop"});
    EXPECT_EQ(inline_.status, 0) << inline_.err;
    EXPECT_NE(inline_.err.find("quen run: warning: the alias Shared (postgresql://al:***@db/shop) "
                               "holds a password"),
              std::string::npos)
        << inline_.err;

    // The x stands where a port number belongs, so the alias is refused as misuse with status 2.
    // The message repeats the whole value, and the password must be masked even though the URL is
    // not valid.
    Outcome bad =
        runQuen({"run", script.string(), "--alias", "Shared=postgresql://al:hunter2@db:x"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("bad value for --alias: Shared=postgresql://al:***@db:x"),
              std::string::npos)
        << bad.err;

    // Replaces the script with one that looks for a form in the database alias. The alias itself
    // is well formed, so the failure comes only when the script runs, with status 1 instead of 2.
    std::ofstream(script) << "open :Shared:Orders\n";
    Outcome folder =
        runQuen({"run", script.string(), "--alias", "Shared=postgresql://al:hunter2@db/shop"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("the alias \"Shared\" names the database "
                              "postgresql://al:***@db/shop, not a folder"),
              std::string::npos)
        << folder.err;
    // The checks above are EXPECTs, which do not leave the test, so the script is removed even
    // when one of them fails.
    fs::remove(script);
    // Searches both streams of each run that was given the password, which also catches a leak in
    // text the checks above do not look at.
    for (const Outcome* o : {&inline_, &bad, &folder})
        EXPECT_EQ((o->out + o->err).find("hunter2"), std::string::npos) << o->err;
}

// The tables go to the alias --into names, a folder or a database; the designs stay in
// QUEN_DIR.
class BuildInto : public ::testing::TestWithParam<testing::Store> {
  protected:
    void SetUp() override {
        tables.prepare();
        if (!tables.available()) return;
    }
    // Must stay declared before tables, whose initializer calls t.dir(): members are built in the
    // order of declaration and destroyed in reverse, so the store also goes before the directory
    // it may lie in.
    testing::TestDesktop t;
    testing::StoreUnderTest tables{GetParam(), t.dir() / "shared"};
};

TEST_P(BuildInto, BuildsTheShippedTablesIntoTheAlias) {
    // The store's folder is made here, before the run, while out is left for build-data to create.
    fs::create_directories(t.dir() / "shared");
    fs::path out = t.dir() / "out";
    // The alias carries the store's own text, a folder or a database URL, so one command line
    // serves both stores.
    Outcome o = runQuen({"build-data", std::string(QUEN_SOURCE_DIR) + "/data", out.string(),
                         "--alias", "Shared=" + tables.whereText(), "--into", "Shared"});
    // Stops here on failure, since the checks below read what the run was to write.
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(out / "Corvane.json")) << "the designs go to QUEN_DIR";
    // Together with the count below this shows that the table went to the alias instead of
    // QUEN_DIR, not to both.
    EXPECT_FALSE(fs::exists(out / "TABTEXT.db"));
    // The --alias above held only for the quen process; the test's own desktop needs the alias too
    // before it can open :Shared: tables.
    t.desktop().setAlias("Shared", tables.where());
    TCursor c;
    c.open(t.desktop(), ":Shared:TabText");
    // Ties the test to the shipped data: TabText has 10 records and Amber's Shade is 4, so a
    // change to that fixture needs a change here.
    EXPECT_EQ(c.recordCount(), 10u);
    EXPECT_TRUE(c.locate("TabName", Value("Amber")));
    EXPECT_EQ(c.field("Shade").asInt(), 4);
    TCursor messages;
    messages.open(t.desktop(), ":Shared:Message", "ErrorIndex");
    EXPECT_TRUE(messages.locate("DialogId", Value("peKeyViol")));
}

// Runs every BuildInto test once for each store in kStores, with storeName supplying the suffix
// that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Stores, BuildInto, testing::kStores, testing::storeName);

// quen history prints a table's rows, or one record's, in readable columns, on both stores.
class HistoryOf : public testing::DesktopOnStore {
  protected:
    // Leaves the history that the tests read: Apple's Weight changed from 150 to 160, then Banana
    // deleted. Returning early does not itself keep a test body from running, so each test checks
    // tables.available() again.
    void SetUp() override {
        if (!useStore("Shared")) return;
        testing::writeTable(tables.where(), "Fruit", R"({
          "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"}],
          "key": ["Name"], "rows": [["Apple", 150], ["Banana", 120]]})");
        // The person must be set before the edits, as the tests look for "ann" beside both
        // changes.
        t.desktop().setPerson("ann");
        TCursor c;
        c.open(t.desktop(), ":Shared:Fruit");
        // The cursor has not been moved since it was opened and stands on Apple, the first record
        // by key, so the edit changes Apple without a locate.
        c.edit();
        c.setField("Weight", Value(160));
        ASSERT_TRUE(c.post());
        ASSERT_TRUE(c.locate("Name", Value("Banana")));
        c.deleteRecord();
    }
    // Puts the command in front and the alias at the end, so {":Shared:Fruit", "Apple"} becomes
    // history :Shared:Fruit Apple --alias Shared=... . The list is taken by value, so a case's own
    // arguments stay as they were and can be used in the trace.
    Outcome history(std::vector<std::string> args) {
        args.insert(args.begin(), "history");
        args.insert(args.end(), {"--alias", "Shared=" + tables.whereText()});
        return runQuen(args);
    }
};

TEST_P(HistoryOf, PrintsTheRowsOfATableOrOfOneRecord) {
    if (!tables.available()) return;
    struct Case {
        std::vector<std::string> args;
        // A record without history, Cherry, is an answer and gives 0; a table that cannot be
        // found, Nothing, is a failure and gives 1.
        int status;
        std::vector<std::string> said;  // in order, on the stream the status says
        // Must occur nowhere in the text. For Apple alone this rules out Banana's row and also the
        // KEY column, which is left out when the record is already named.
        std::vector<std::string> unsaid;
    } cases[] = {
        {{":Shared:Fruit"},
         0,
         {"TIME (UTC)", "PERSON", "WHAT", "KEY", "CHANGE", "ann", "changed", "Apple",
          "Weight 150 \u2192 160", "ann", "deleted", "Banana", "Name Banana; Weight 120"},
         {}},
        {{":Shared:Fruit", "Apple"},
         0,
         {"CHANGE", "changed", "Weight 150 \u2192 160"},
         {"Banana", "KEY"}},
        {{":Shared:Fruit", "Cherry"}, 0, {"has no history of Cherry"}, {}},
        {{":Shared:Nothing"}, 1, {"quen history: "}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome o = history(c.args);
        ASSERT_EQ(o.status, c.status) << o.out << o.err;
        const std::string& text = c.status == 0 ? o.out : o.err;
        EXPECT_TRUE((c.status == 0 ? o.err : o.out).empty());
        // Each search starts where the last match began, which checks order as well as presence.
        // The second "ann" is sought from "Weight 150 → 160" onwards, so it must come from
        // Banana's row. Two equal texts side by side in the list would match the same place.
        std::size_t at = 0;
        for (const auto& s : c.said) {
            at = text.find(s, at);
            // Has to stop the test, because npos as the next starting point would make the
            // remaining searches fail too and hide the text that was really missing.
            ASSERT_NE(at, std::string::npos) << s << " in\n" << text;
        }
        for (const auto& s : c.unsaid) EXPECT_EQ(text.find(s), std::string::npos) << s;
    }
}

TEST_P(HistoryOf, InstallsATriggerInADatabaseAndSaysWhyNotInAFile) {
    if (!tables.available()) return;
    // The option comes before the table, and the helper still adds the alias at the end.
    Outcome o = history({"--install", ":Shared:Fruit"});
    if (GetParam() == testing::Store::Postgres) {
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("are now recorded"), std::string::npos) << o.out;
        // This change goes straight to the database without passing through quen, so only the
        // installed trigger can put it in the history.
        tables.runElsewhere("Fruit", "UPDATE {T} SET \"Weight\" = 1 WHERE \"Name\" = 'Apple'");
        Outcome shown = history({":Shared:Fruit", "Apple"});
        EXPECT_NE(shown.out.find("changed outside Quen"), std::string::npos) << shown.out;
    } else {
        // A file store has nothing to run a trigger, so the command must fail and say why instead
        // of seeming to succeed.
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("takes no trigger"), std::string::npos) << o.err;
    }
}

TEST_P(HistoryOf, ServeDropsTheRowsOlderThanTheDaysKept) {
    if (!tables.available()) return;
    // A row of long ago beside the two of today.
    tables.runElsewhere("Fruit",
                        "INSERT INTO quen_history (table_name, record_key, action, person, "
                        "\"time\", before, after) VALUES ('Fruit', '[\"Apple\"]', 'post', 'bob', "
                        "'2001-01-01T00:00:00.000Z', '{\"Weight\": 140}', '{\"Weight\": 150}')");
    // Proves that bob's row is visible before the server runs; otherwise its absence at the end
    // would show nothing.
    ASSERT_NE(history({":Shared:Fruit"}).out.find("bob"), std::string::npos);
    // The server keeps running until it is told to stop, so it is started by hand and its standard
    // output read through a pipe while it runs.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends its standard output into the pipe and becomes quen serve on a free port. If
    // execl fails it leaves through _exit, which skips the exit handlers and buffers copied from
    // the test program.
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(QUEN_PROGRAM, QUEN_PROGRAM, "serve", "--port", "0", "--history-days", "30",
                "--alias", ("Quen=" + std::string(QUEN_DATA_DIR)).c_str(), "--alias",
                ("Shared=" + tables.whereText()).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    char buffer[256];
    // Searches everything read so far, since a read may end in the middle of the message. If the
    // server dies early, read returns 0 and the loop ends, but only because the parent has closed
    // its own writing end; with that still open it would wait for ever.
    for (ssize_t n; said.find("older row") == std::string::npos &&
                    (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::kill(child, SIGTERM);
    // waitpid collects the child, so the server has ended before the history is read again. Its
    // status is not checked, as the test stops it with a signal.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(out[0]);
    // Only the row of 2001 is older than 30 days; the two rows from SetUp are new, hence exactly
    // 1.
    EXPECT_NE(said.find("kept 30 days of history, dropped 1 older row"), std::string::npos) << said;
    // A separate process reads the table again, so this checks what was stored and not just what
    // the server said. The rows by ann must survive, which rules out a cleanup that empties the
    // history.
    Outcome kept = history({":Shared:Fruit"});
    EXPECT_EQ(kept.out.find("bob"), std::string::npos) << kept.out;
    EXPECT_NE(kept.out.find("ann"), std::string::npos) << kept.out;
}

INSTANTIATE_TEST_SUITE_P(Stores, HistoryOf, testing::kStores, testing::storeName);

// What quen serve lets through to the listening, seen on a port that is taken already: the
// listen then fails, after the rule and the certificate have had their say.
TEST(CommandLine, ServeJudgesTheAddressAndTheCertificateBeforeItListens) {
    boost::asio::io_context io;
    // Port 0 asks the system for a free port, and the acceptor holds it on all IPv4 addresses. It
    // must live until the loop ends, or a server could really start and the run would not return.
    boost::asio::ip::tcp::acceptor taken(io, {boost::asio::ip::address_v4::any(), 0});
    const std::string port = std::to_string(taken.local_endpoint().port());
    const testing::TempFolder dir("cli-tls");
    testing::writeTestCertificate(dir / "cert.pem", dir / "key.pem");
    // An empty file is enough for --users here: the second case gets past it to the failing
    // listen.
    std::ofstream(dir / "users.json") << "";
    const std::vector<std::string> tls = {"--tls-cert", (dir / "cert.pem").string(), "--tls-key",
                                          (dir / "key.pem").string()};
    struct Case {
        std::vector<std::string> args;
        // Tells how far the server got: 1 means it reached the listen and found the port taken, 2
        // that it was refused before that.
        int status;
        std::vector<std::string> said;
        // In the second case these texts carry the rule: with users and TLS there must be no
        // warning or refusal about the address, and status 1 shows that the listen was tried. In
        // the third, "cannot listen" must be absent, as the missing certificate has to stop the
        // run first.
        std::vector<std::string> unsaid;
    } cases[] = {
        {{"--insecure"},
         1,
         {"quen serve: warning: listening on 0.0.0.0 with no --users and no TLS (--insecure)",
          "cannot listen on 0.0.0.0:" + port},
         {}},
        {{"--users", (dir / "users.json").string(), tls[0], tls[1], tls[2], tls[3]},
         1,
         {},
         {"warning", "can be reached", "quen serves"}},
        {{"--insecure", "--tls-cert", (dir / "missing.pem").string(), tls[2], tls[3]},
         2,
         {"cannot read the TLS certificate " + (dir / "missing.pem").string()},
         {"cannot listen"}},
    };
    for (Case& c : cases) {
        std::vector<std::string> args = {"serve", "--host", "0.0.0.0", "--port", port};
        // The case's options follow the shared address and port, so the cases differ only in what
        // protects the server.
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        Outcome o = runQuen(args);
        EXPECT_EQ(o.status, c.status) << o.err;
        for (const auto& text : c.said) EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
        for (const auto& text : c.unsaid) EXPECT_EQ(o.err.find(text), std::string::npos) << o.err;
        // Standard output stays empty in each case, since the server never gets as far as serving.
        EXPECT_EQ(o.out, "");
    }
}

}  // namespace
}  // namespace quen
