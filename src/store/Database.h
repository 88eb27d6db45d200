#pragma once
// The one connection to the question bank, `qbk.db` in the working folder.
// Opening creates a missing bank with its schema, refuses a file that is not a bank
// (leaving it untouched), and registers the SQL functions len, Mid, Rnd and Timer.
// Every statement runs in its own transaction unless a Transaction is open.
//
// Whether a file is a bank is decided on a read-only connection, before anything opens
// it for writing: SQLite takes any `-wal` beside a file for the file's own and, on a
// read-write connection, copies it into the file, so a log left by another database would
// destroy the bank. A refused file and its `-wal` and `-shm` keep their bytes.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Status.h"
#include "store/Statements.h"
#include "store/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bramel {

inline constexpr const char* kBankFileName = "qbk.db";

class Statement;

class Database {
public:
    enum class Access {
        // Creates a missing bank. A bank that cannot be written (read-only file or
        // folder, full disk) is opened read-only and writeRefusal() says why.
        ReadWrite,
        // Never creates, never writes the bank or its log: for the commands that only
        // read, so a bank on read-only media can be counted and exported. Such a
        // connection may read the log's index without writing it; SQLite shares that
        // view with every later connection of the process to the same bank, so a
        // process that also writes the bank opens it for writing first.
        ReadOnly,
    };

    // Opens (or creates) the bank at `path`. Errors name the file and the cause: a
    // folder in its place, not a bank or damaged (and a `-wal` beside it that may belong
    // to another file), a full disk, a read-only folder SQLite cannot read from, a bank
    // held by another program.
    static Result<std::unique_ptr<Database>> open(const std::string& path, Access access = Access::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    // A second connection to this bank that only reads, for use by one thread at a
    // time: a long read on another thread beside this connection's writes, which the
    // bank's log allows. It reads what was committed when its read began, so a
    // transaction of this connection that holds the write lock (begun before that read)
    // keeps the bank as the reader sees it. Errors as open's.
    Result<std::unique_ptr<Database>> openReader() const;
    Database& operator=(const Database&) = delete;

    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    // Ok when the bank can be written; otherwise why not, in the user's words, of kind
    // ReadOnly or DiskFull. On a bank that cannot be written, every statement that would
    // write is refused with this before it reaches the file.
    const Status& writeRefusal() const { return writeRefusal_; }
    bool readOnly() const { return !writeRefusal_.ok(); }

    Status execute(const std::string& sql, const std::vector<Value>& params = {});
    Status execute(const BoundStatement& s) { return execute(s.sql, s.params); }
    // The first column of the first row; NULL when there is no row.
    Result<Value> scalar(const std::string& sql, const std::vector<Value>& params = {});
    // Every row of a selection, each as its column values.
    Result<std::vector<std::vector<Value>>> rows(const std::string& sql,
                                                 const std::vector<Value>& params = {});
    std::int64_t lastInsertId() const;
    // The last failure, in the user's words (store/BankFault).
    Status lastFailure() const;
    // `sql` prepared once for this connection and reset for this use: for statements run
    // on every answer or row. Valid while the bank is open. Reset it after reading, so
    // that no half-read selection keeps the connection's read snapshot open.
    Result<Statement*> cached(const std::string& sql);

private:
    Database(sqlite3* db, std::string path, Status writeRefusal)
        : db_(db), path_(std::move(path)), writeRefusal_(std::move(writeRefusal)) {}
    friend class Connector;  // the open sequence in Database.cpp
    sqlite3* db_;
    std::string path_;
    Status writeRefusal_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cached_;
};

// A prepared statement that finalizes itself. Binding and stepping report failures
// through Status with the database's message.
class Statement {
public:
    static Result<Statement> prepare(Database& db, const std::string& sql);
    Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;
    ~Statement();

    Status bind(const std::vector<Value>& params);
    Status bind(int index, const Value& v);  // 1-based
    // Binds text without copying it: `text` must stay as it is until the statement has
    // been stepped. For statements run many times over data already in memory (an import).
    Status bindText(int index, std::string_view text);
    // True when a row is ready, false when done.
    Result<bool> step();
    Status run();  // step to the end, for statements without rows
    void reset();
    // Ready to run again with the bindings kept: for a caller that binds every
    // parameter anew before each run, clearing them first is wasted work.
    void rewind();
    int columnCount() const;
    std::string columnName(int i) const;
    Value column(int i) const;
    // The column as text without copying it, valid until the next step or reset: empty
    // for NULL, numbers as SQLite writes them.
    std::string_view columnText(int i) const;
    std::int64_t columnInt(int i) const;
    sqlite3_stmt* raw() const { return stmt_; }

private:
    Statement(Database* db, sqlite3_stmt* s) : db_(db), stmt_(s) {}
    Database* db_;
    sqlite3_stmt* stmt_;
};

// Groups statements into one transaction: committed by commit(), rolled back when
// destroyed without it.
class Transaction {
public:
    static Result<std::unique_ptr<Transaction>> begin(Database& db);
    // One state of the bank over several selections, so that a row one of them finds is
    // still there for the next, whatever another connection writes meanwhile: a
    // transaction that only reads, ended when destroyed. Inside a transaction already
    // open it adds nothing.
    static Result<std::unique_ptr<Transaction>> beginReading(Database& db);
    Status commit();
    ~Transaction();

private:
    Transaction(Database& db, bool done) : db_(db), done_(done) {}
    Database& db_;
    bool done_;
};

}  // namespace bramel
