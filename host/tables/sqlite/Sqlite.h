#pragma once
// A thin owner of SQLite connections and statements for the table services. Every fault is a
// Failure whose message starts with the label the connection was opened under (the table).
// SQL text is only ever built from quoted schema names; values are always bound.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/tables/StoreCounters.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quen::sql {

// "name" with inner quotes doubled: an identifier SQLite reads as a name, never as SQL.
std::string quoteIdentifier(std::string_view name);

class Statement;

// Whether this process may write the file and make files beside it (a journal, a log), as
// access(2) answers for its user: a table that may not be is opened only to read.
bool mayWrite(const std::filesystem::path& file);

// The host error code a fault of SQLite's (its result code) is shown to a person under: a
// full disk, a read-only file, any other fault of the file; 0 for a fault of the statement.
int faultCode(int resultCode);

class Database {
  public:
    enum class Mode { Open, Create };

    // Opens an existing file (Mode::Open) or makes a new one (Mode::Create). Symbolic links
    // are refused. label names the table in messages. An existing file that mayWrite() says
    // this process may not write is opened only to read, so that reading never needs to write.
    Database(const std::filesystem::path& file, Mode mode, std::string label);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& label() const { return label_; }
    sqlite3* handle() const { return db_; }
    // Whether the file was opened only to read.
    bool readOnly() const { return readOnly_; }

    void exec(const std::string& sql);
    Statement prepare(const std::string& sql);
    // A statement whose writes are the store's own bookkeeping (its record locks), not the
    // table's: they count in neither fileWrites() nor the thread's writes, so no reader takes
    // them for a change to what it shows.
    Statement prepareBookkeeping(const std::string& sql);
    std::int64_t lastInsertRowid() const;
    std::int64_t dataVersion();    // changes when another connection commits
    std::int64_t schemaVersion();  // changes with every change to the file's schema
    // Whether the file this connection has open is no longer the one at its path: renamed,
    // deleted or replaced since it was opened.
    bool hasMoved();
    // Puts the file in write-ahead-log mode, where readers never wait for the writer, when
    // the file and its folder may be written; a file that cannot be stays as it is.
    void useWriteAheadLog();
    // Statements that may write to this file, run by any connection of this process.
    std::uint64_t fileWrites() const { return *fileWrites_; }

    // Fails with "label: what: SQLite's message", under faultCode() of SQLite's last fault.
    [[noreturn]] void fault(const std::string& what) const;

  private:
    friend class Statement;
    friend class ReadScope;
    friend class WriteScope;
    sqlite3_stmt* cached(sqlite3_stmt*& slot, const char* sql);
    // Reads a PRAGMA that answers one integer, through a statement kept in slot.
    std::int64_t counter(sqlite3_stmt*& slot, const char* pragma, const char* what);
    sqlite3* db_ = nullptr;
    std::string label_;
    bool readOnly_ = false;
    void wrote();
    std::shared_ptr<std::atomic<std::uint64_t>> fileWrites_;
    sqlite3_stmt* version_ = nullptr;
    sqlite3_stmt* schema_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* beginWrite_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

// Holds one read transaction for its scope: the reads in it take the file's locks once (each
// round of them costs system calls) and see one state of the file. A scope inside a
// transaction joins it.
class ReadScope {
  public:
    explicit ReadScope(Database& db);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    Database* db_ = nullptr;  // null when it joined an outer transaction
};

// Holds one write transaction for its scope, taking the file's write lock at once, so that
// what is read in it still holds when its writes land. Unless commit() ran, the scope's end
// rolls back. A scope inside a transaction joins it, and commits or rolls back nothing.
class WriteScope {
  public:
    explicit WriteScope(Database& db);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    void commit();

  private:
    Database* db_ = nullptr;  // null when it joined an outer transaction, or after commit()
};

// Result of stepping a statement.
enum class Step { Row, Done, Constraint };

class Statement {
  public:
    Statement(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQLite.
    void bindNull(int i);
    void bindInt(int i, std::int64_t v);
    void bindDouble(int i, double v);
    void bindText(int i, std::string_view v);
    void bindBlob(int i, std::string_view bytes);

    // Steps; a constraint failure is returned (for key violations), other faults fail.
    Step step();
    // Steps; true when a row came.
    bool next() { return step() == Step::Row; }
    void reset();

    int columnType(int col) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, ...
    std::int64_t columnInt(int col) const;
    double columnDouble(int col) const;
    std::string columnText(int col) const;
    bool columnIsNull(int col) const;
    // The extended code of the last constraint failure (SQLITE_CONSTRAINT_UNIQUE, ...).
    int constraintCode() const { return constraintCode_; }
    std::string constraintMessage() const { return constraintMessage_; }

  private:
    void check(int rc, const char* what) const;
    friend class Database;
    Database* db_;
    sqlite3_stmt* stmt_;
    bool bookkeeping_ = false;
    int constraintCode_ = 0;
    std::string constraintMessage_;
};

}  // namespace quen::sql
