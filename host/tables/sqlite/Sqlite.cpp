/*
 * Wraps a SQLite connection, its prepared statements and its transactions, and turns SQLite's
 * errors into failures with a fault code. A Database opens the file and hands out Statements,
 * whose writing steps report back to it; it then raises a count for the thread and one that all
 * connections of the process to that file share. ReadScope and WriteScope run the connection's
 * cached BEGIN, COMMIT and ROLLBACK, and do nothing inside a transaction already open. Statements
 * and scopes point to their Database, so it must outlive their use.
 */
#include "host/tables/sqlite/Sqlite.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

#include "host/core/Constants.h"
#include "host/core/Failure.h"

namespace quen::sql {

namespace {

// SQLite calls this when a statement starts to run. Preparing counts too, so a statement without
// triggers, prepared once through Database and run three times, counts four.
int countRun(unsigned, void*, void*, void*) {
    countStatement();
    return 0;
}

// One write counter per file, shared by every connection this process has open to it.
std::shared_ptr<std::atomic<std::uint64_t>> writeCounterFor(const std::filesystem::path& file) {
    static std::mutex mutex;
    // Weak pointers let a counter die with the last connection that holds it; the map only finds
    // it.
    static std::map<std::string, std::weak_ptr<std::atomic<std::uint64_t>>> counters;
    std::error_code ec;
    // Resolves links and dots, so two spellings of one path share a counter, and also works for a
    // file that does not exist yet.
    std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
    if (ec) key = std::filesystem::absolute(file);
    // Held over both the lookup and the making, or two threads opening the same file could each
    // make a counter.
    std::lock_guard lock(mutex);
    std::erase_if(counters, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = counters[key.string()];
    auto counter = slot.lock();
    if (!counter) {
        counter = std::make_shared<std::atomic<std::uint64_t>>(0);
        slot = counter;
    }
    return counter;
}

// Whether the file's header says it is in write-ahead-log mode.
bool inWriteAheadLogMode(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[20] = {};
    // A file that is missing or shorter than 20 bytes, such as a new empty one, counts as not in
    // this mode.
    if (!in.read(header, sizeof header)) return false;
    return header[18] == 2 && header[19] == 2;
}

// A "file:" address of the path, with what an address would read otherwise escaped.
std::string fileAddress(const std::filesystem::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    // The unsigned type keeps both halves of a byte above 127 within 0 to 15. A space, 0x20,
    // becomes %20, and a question mark cannot start the parameters early.
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// The directory counts as well, because SQLite makes its journal beside the file. A bare file name
// has an empty parent, which stands for the current directory.
bool mayWrite(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    return ::access(file.c_str(), W_OK) == 0 &&
           ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

int faultCode(int resultCode) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ, 266, gives 10,
    // which is SQLITE_IOERR.
    switch (resultCode & 0xff) {
        case SQLITE_FULL:
            return peDiskFull;
        case SQLITE_READONLY:
            return peTableReadOnly;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL:
        case SQLITE_PERM:
        case SQLITE_NOLFS:
            return peStoreFailed;
        default:
            // No fault code of its own, as for an error in the SQL text.
            return 0;
    }
}

// Doubles each quote inside the name, so a"b becomes "a""b" and cannot end the identifier early.
std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Database::Database(const std::filesystem::path& file, Mode mode, std::string label)
    : label_(std::move(label)), fileWrites_(writeCounterFor(file)) {
    // Only an existing file is tested: one about to be created would fail the access check and be
    // taken for read-only.
    readOnly_ = mode == Mode::Open && !mayWrite(file);
    // A path through a symbolic link is refused. Without SQLite's own mutex, two threads must not
    // use the connection at the same time.
    int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    flags |= readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create) flags |= SQLITE_OPEN_CREATE;
    std::string name = file.string();
    // A reader of a file in write-ahead-log mode needs the log's index beside it, which it
    // makes when there is none: where it cannot, and neither the log nor its index is there,
    // nobody is writing the file, and it is read as it stands.
    if (readOnly_ && inWriteAheadLogMode(file)) {
        std::error_code ec;
        if (!std::filesystem::exists(name + "-wal", ec) &&
            !std::filesystem::exists(name + "-shm", ec)) {
            // With immutable=1 SQLite takes no locks and looks for no changes. It is read only
            // from a file: address, hence the escaping and the extra flag.
            name = fileAddress(file) + "?immutable=1";
            flags |= SQLITE_OPEN_URI;
        }
    }
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open mostly still leaves a handle, which holds the message and has to be closed
        // here, since the destructor does not run for a constructor that fails.
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        fail(faultCode(rc), label_ + ": the file " + file.string() + " cannot be opened: " + why);
    }
    // Lets Statement::step keep the exact kind of a broken constraint; faultCode cuts the codes
    // down again.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, countRun, nullptr);
    // Waits up to two seconds for another connection's lock before reporting the file as busy.
    sqlite3_busy_timeout(db_, 2000);
    // Table files are data, not code: no schema-borne functions, no writes to the schema
    // through the back door.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

Database::~Database() {
    for (sqlite3_stmt* s : {version_, schema_, begin_, commit_, beginWrite_, rollback_})
        sqlite3_finalize(s);
    // Where a Statement is still alive, this form puts off the closing until that one is
    // finalized.
    sqlite3_close_v2(db_);
}

void Database::wrote() {
    countThreadWrite();
    // Relaxed order is enough for the count itself, but it orders no other memory between threads.
    fileWrites_->fetch_add(1, std::memory_order_relaxed);
}

// Prepares the statement on first use and keeps it in the slot until the destructor. Callers reset
// it after each step, so the next use starts afresh.
sqlite3_stmt* Database::cached(sqlite3_stmt*& slot, const char* sql) {
    if (slot) return slot;
    countStatement();
    if (sqlite3_prepare_v2(db_, sql, -1, &slot, nullptr) != SQLITE_OK)
        fault("the table cannot be read");
    return slot;
}

// Reads the connection's latest error, so call it before another statement runs there.
void Database::fault(const std::string& what) const {
    fail(faultCode(sqlite3_extended_errcode(db_)),
         label_ + ": " + what + ": " + sqlite3_errmsg(db_));
}

void Database::exec(const std::string& sql) {
    // Counted whatever the SQL does, and before it runs, so a failed call counts as well.
    wrote();
    char* err = nullptr;
    if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        fail(faultCode(rc), label_ + ": " + why);
    }
}

Statement Database::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    countStatement();
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
        fault("the table cannot be read");
    return Statement(*this, stmt);
}

// Steps of such a statement are left out of the write counts even when it changes the file.
Statement Database::prepareBookkeeping(const std::string& sql) {
    Statement s = prepare(sql);
    s.bookkeeping_ = true;
    return s;
}

void Database::useWriteAheadLog() {
    // The log and its index lie beside the file: both must be writable.
    if (readOnly_) return;
    const char* file = sqlite3_db_filename(db_, "main");
    // The name is empty for a database in memory or a temporary one.
    if (!file || !*file || ::access(file, W_OK) != 0) return;
    std::filesystem::path dir = std::filesystem::path(file).parent_path();
    if (::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0) return;
    // The result is not looked at: if the switch fails, the file keeps its journal mode.
    sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
}

std::int64_t Database::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t Database::counter(sqlite3_stmt*& slot, const char* pragma, const char* what) {
    sqlite3_stmt* s = cached(slot, pragma);
    int rc = sqlite3_step(s);
    std::int64_t value = sqlite3_column_int64(s, 0);
    // Comes after the value is read, because it ends the row, and before the fault, so that the
    // cached statement is left ready in either case.
    sqlite3_reset(s);
    if (rc != SQLITE_ROW) fault(std::string("the table's ") + what + " cannot be read");
    return value;
}

std::int64_t Database::schemaVersion() {
    return counter(schema_, "PRAGMA schema_version", "schema counter");
}

bool Database::hasMoved() {
    int moved = 0;
    // When SQLite cannot tell, the file counts as moved.
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return true;
    return moved != 0;
}

// Changes when another connection commits to the file, not through this connection's own writes.
// Only two readings from the same connection can be compared.
std::int64_t Database::dataVersion() {
    return counter(version_, "PRAGMA data_version", "version");
}

ReadScope::ReadScope(Database& db) {
    // Inside an open transaction db_ stays null, so the destructor leaves the ending to whoever
    // began it.
    if (!sqlite3_get_autocommit(db.db_)) return;
    db.cached(db.commit_, "COMMIT");  // now, so that the scope's end cannot fail to prepare it
    // A plain BEGIN takes no lock yet; the first read does, and later reads in the scope see that
    // same state.
    sqlite3_stmt* begin = db.cached(db.begin_, "BEGIN");
    int rc = sqlite3_step(begin);
    sqlite3_reset(begin);
    if (rc != SQLITE_DONE) db.fault("the table cannot be read");
    db_ = &db;
}

ReadScope::~ReadScope() {
    // SQLite may have ended the transaction itself after an error, and then there is nothing to
    // commit.
    if (!db_ || sqlite3_get_autocommit(db_->db_)) return;
    // Only reads ran in the scope, so ending it cannot lose anything; should the commit fail
    // all the same, a rollback still lets go of the file's locks.
    int rc = sqlite3_step(db_->commit_);
    sqlite3_reset(db_->commit_);
    if (rc != SQLITE_DONE) sqlite3_exec(db_->db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

WriteScope::WriteScope(Database& db) {
    if (!sqlite3_get_autocommit(db.db_)) return;
    db.cached(db.commit_, "COMMIT");
    // Prepared before the transaction begins, so that undoing it later needs no step that can fail
    // to prepare.
    db.cached(db.rollback_, "ROLLBACK");
    // Takes the write lock at once, so a busy file shows up here and not halfway through the
    // changes.
    sqlite3_stmt* begin = db.cached(db.beginWrite_, "BEGIN IMMEDIATE");
    int rc = sqlite3_step(begin);
    sqlite3_reset(begin);
    if (rc != SQLITE_DONE) db.fault("the table cannot be written");
    db_ = &db;
}

// A scope left without commit() undoes its changes, as when a failure passes through it.
WriteScope::~WriteScope() {
    if (!db_ || sqlite3_get_autocommit(db_->db_)) return;
    sqlite3_step(db_->rollback_);
    sqlite3_reset(db_->rollback_);
}

void WriteScope::commit() {
    // A scope within another transaction commits nothing; its changes stand or fall with the outer
    // one.
    if (!db_) return;
    // Clearing db_ first keeps the destructor out of it, so a failed commit has to be rolled back
    // below.
    Database& db = *std::exchange(db_, nullptr);
    int rc = sqlite3_step(db.commit_);
    sqlite3_reset(db.commit_);
    if (rc != SQLITE_DONE) {
        // Code and message are taken before the rollback, which would replace them.
        int code = faultCode(sqlite3_extended_errcode(db.db_));
        std::string why = sqlite3_errmsg(db.db_);
        if (!sqlite3_get_autocommit(db.db_)) {
            sqlite3_step(db.rollback_);
            sqlite3_reset(db.rollback_);
        }
        fail(code, db.label_ + ": the change cannot be written: " + why);
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      bookkeeping_(other.bookkeeping_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        bookkeeping_ = other.bookkeeping_;
    }
    return *this;
}

void Statement::check(int rc, const char* what) const {
    if (rc != SQLITE_OK) db_->fault(what);
}

void Statement::bindNull(int i) {
    check(sqlite3_bind_null(stmt_, i), "a value cannot be bound");
}

void Statement::bindInt(int i, std::int64_t v) {
    check(sqlite3_bind_int64(stmt_, i, v), "a value cannot be bound");
}

void Statement::bindDouble(int i, double v) {
    check(sqlite3_bind_double(stmt_, i, v), "a value cannot be bound");
}

void Statement::bindText(int i, std::string_view v) {
    // SQLite copies the bytes, so the view need not outlive the call. Parameters are numbered from
    // 1, columns from 0.
    check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT),
          "a value cannot be bound");
}

void Statement::bindBlob(int i, std::string_view bytes) {
    check(
        sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
        "a value cannot be bound");
}

Step Statement::step() {
    // Counted before each step, so a write that then fails counts too.
    if (!bookkeeping_ && !sqlite3_stmt_readonly(stmt_)) db_->wrote();
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    // A broken constraint is an answer for the caller, not a failure: a unique one, 2067, has the
    // low byte 19. Its message is saved before the reset.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) {
        constraintCode_ = rc;
        constraintMessage_ = sqlite3_errmsg(db_->handle());
        sqlite3_reset(stmt_);
        return Step::Constraint;
    }
    std::string why = sqlite3_errmsg(db_->handle());
    sqlite3_reset(stmt_);
    fail(faultCode(rc), db_->label() + ": the table cannot be read or written: " + why);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // A reset alone keeps the bound values, and the next run would reuse them for parameters not
    // bound again.
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnType(int col) const {
    return sqlite3_column_type(stmt_, col);
}

std::int64_t Statement::columnInt(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

double Statement::columnDouble(int col) const {
    return sqlite3_column_double(stmt_, col);
}

std::string Statement::columnText(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    // Asked after the text, since fetching it may convert the value and change its length. The
    // length keeps zero bytes inside the text; NULL gives "", which columnIsNull tells apart.
    int n = sqlite3_column_bytes(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n))
             : std::string();
}

// Ask before reading the column as another type, as a conversion leaves its type undefined.
bool Statement::columnIsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

}  // namespace quen::sql
