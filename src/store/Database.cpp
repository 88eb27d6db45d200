#include "store/Database.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "store/BankFault.h"
#include "store/SqlFunctions.h"

namespace bramel {

// Makes connections for the open sequence below.
class Connector {
public:
    // `target` is a plain path or, with SQLITE_OPEN_URI in `flags`, a file: URI.
    static Result<std::unique_ptr<Database>> connect(const std::string& target, int flags, const std::string& path,
                                                     Status writeRefusal);
};

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr const char* kOpenedForReadingText = "题库只为查看而打开，不能写入";

std::string walOf(const std::string& path) { return path + "-wal"; }
std::string shmOf(const std::string& path) { return path + "-shm"; }

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What lies at the bank's path and beside it, from stat alone: nothing here opens them.
struct BankFiles {
    bool exists = false;
    bool folder = false;
    bool regular = false;
    bool wal = false;
    off_t walSize = 0;
    bool shm = false;
};

BankFiles inspect(const std::string& path) {
    BankFiles files;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        files.exists = true;
        files.folder = S_ISDIR(st.st_mode);
        files.regular = S_ISREG(st.st_mode);
    }
    if (::stat(walOf(path).c_str(), &st) == 0) {
        files.wal = true;
        files.walSize = st.st_size;
    }
    files.shm = ::stat(shmOf(path).c_str(), &st) == 0;
    return files;
}

// Whether a file can be made beside `path` (false on read-only media too).
bool folderTakesFiles(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(folder.c_str(), W_OK) == 0;
}

// A file: URI for `path` with `query`; every byte that could be read as URI syntax is
// escaped.
std::string fileUri(const std::string& path, const std::string& query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

Status failure(sqlite3* db, const std::string& what) {
    const Status cause = sqliteFailure(db);
    return Status::Error(what + cause.message(), cause.kind());
}

Status configure(sqlite3* db, const std::string& path) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    if (registerSqlFunctions(db) != SQLITE_OK) return failure(db, "无法打开题库 " + path + "：");
    return Status::Ok();
}

Status exec(sqlite3* db, const char* sql, const std::string& what) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return Status::Ok();
    return failure(db, what);
}

// From version 2 on a bank keeps every judged answer; an older one gets the history
// empty, its questions untouched. Pieces already there are left as they are.
Status addAnswerHistory(sqlite3* db, const std::string& what) {
    return exec(db, statements::kAnswerHistorySchema, what);
}

// Brings a bank made by an earlier version up to date. Only views, the answer
// history's tables and indexes and the exams' tables change, in one transaction, so a
// failure leaves the bank as it was. A second process upgrading the same bank at the
// same moment waits for the first and then finds nothing to do.
Result<std::unique_ptr<Database>> upgrade(std::unique_ptr<Database> bank) {
    const auto version = [&bank] { return bank->scalar(statements::kReadSchemaVersion); };
    auto before = version();
    if (!before) return before.status();
    if (before->toInt() >= statements::kSchemaVersion) return bank;
    const std::string what = "无法更新题库 " + bank->path() + "：";
    sqlite3* db = bank->handle();
    Status s = exec(db, statements::kBegin, what);
    if (!s) return s;
    auto now = version();
    if (!now) s = Status::Error(what + now.message());
    else if (now->toInt() < statements::kSchemaVersion) {
        s = exec(db, statements::countViews().c_str(), what);
        if (s) s = addAnswerHistory(db, what);
        if (s) s = exec(db, statements::kExamTables, what);
        if (s) s = exec(db, statements::writeSchemaVersion().c_str(), what);
    }
    if (s) s = exec(db, statements::kCommit, what);
    if (!s) {
        exec(db, statements::kRollback, what);
        return s;
    }
    return bank;
}

// Whether the file has a table (not a view) `table` holding `field`, or with no field,
// whether it has the table at all. Names match in any letter case, as SQL matches them.
// Asks the schema already read, so it cannot fail for any other reason.
bool holds(Database& db, const char* table, const char* field = nullptr) {
    return sqlite3_table_column_metadata(db.handle(), "main", table, field, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

// Whether the file holds the two tables of a bank with all their fields; the failure
// says what is missing. Reads only.
Status checkBankSchema(Database& db) {
    // Reading the schema is where a file that is no database, or one held by another
    // program, fails.
    if (auto read = db.scalar(statements::kReadSchema); !read) return read.status();
    struct Table { const char* name; const char* caption; std::vector<const char*> fields; };
    const Table tables[] = {
        {statements::kQuestionTable, "题目表", {statements::kQuestionFields.begin(), statements::kQuestionFields.end()}},
        {statements::kTypeTable, "题型表", {statements::kTypeFields.begin(), statements::kTypeFields.end()}}};
    for (const Table& table : tables) {
        if (!holds(db, table.name)) return Status::Error(std::string("其中没有") + table.caption + " " + table.name + "。");
        std::string missing;
        for (const char* field : table.fields)
            if (!holds(db, table.name, field)) missing += (missing.empty() ? "" : "、") + std::string(field);
        if (!missing.empty())
            return Status::Error(std::string(table.caption) + " " + table.name + " 缺少字段 " + missing + "。");
    }
    return Status::Ok();
}

}  // namespace

// The open sequence. Each step is one function; the order is what keeps a bank safe.

Result<std::unique_ptr<Database>> Connector::connect(const std::string& target, int flags, const std::string& path,
                                                     Status writeRefusal) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(target.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        Status s = failure(db, "无法打开题库 " + path + "：");
        sqlite3_close(db);
        return s;
    }
    std::unique_ptr<Database> out(new Database(db, path, std::move(writeRefusal)));
    if (Status s = configure(db, path); !s) return s;
    return out;
}

namespace {

// A connection that reads and never writes a byte of the bank, its log or its index:
// the one that decides whether the file is a bank at all.
//  - With an index beside it, the index is only read (SQLite copies it to memory).
//  - With neither an index nor a log, nobody has the file open (an open connection
//    keeps both), so the file is read as it lies, with no index and no locks.
//  - A log without an index is read the usual way, which makes the index SQLite needs
//    to read the log (its content is rebuilt by whoever opens the file next).
Result<std::unique_ptr<Database>> inspectingConnection(const std::string& path, const BankFiles& files,
                                                       const Status& refusal) {
    const std::string query = files.shm                 ? "mode=ro&readonly_shm=1"
                              : files.walSize == 0 ? "mode=ro&immutable=1"
                                                   : "mode=ro";
    // Without SQLite's per-call lock: a connection here serves one thread at a time.
    return Connector::connect(fileUri(path, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                              path, refusal);
}

// The refusal of a file that is not a bank, naming a log beside it that may be the cause.
Status notABank(const std::string& path, const BankFiles& files, const std::string& why) {
    std::string message = "文件 " + path + " 不是题库：" + why;
    if (files.walSize > 0) message += "\n旁边的 " + baseName(walOf(path)) + " 可能不属于这个题库：把它移走后再试";
    return Status::Error(message);
}

// A log that only an index made beside it could read, in a folder that takes no file.
Status logUnreadable(const std::string& path) {
    return Status::Error("无法读取题库 " + path + "：所在文件夹只读，而读取旁边的 " + baseName(walOf(path)) +
                             "需要在这里建立 " + baseName(shmOf(path)),
                         Status::Kind::ReadOnly);
}

Status readFailure(const std::string& path, const Status& cause) {
    return Status::Error("无法读取题库 " + path + "：" + cause.message(), cause.kind());
}

// The inspecting connection to the file at `path` once it has shown a bank; `refusal`
// is what it answers a write with, should it be kept for reading.
Result<std::unique_ptr<Database>> checkedBank(const std::string& path, const BankFiles& files,
                                              const Status& refusal) {
    auto inspecting = inspectingConnection(path, files, refusal);
    if (!inspecting) return inspecting;
    const Status s = checkBankSchema(**inspecting);
    if (s) return inspecting;
    if (!s.cannotWrite()) return notABank(path, files, s.message());
    if (s.kind() != Status::Kind::Busy && files.walSize > 0 && !files.shm) return logUnreadable(path);
    return readFailure(path, s);
}

// A reading connection for a bank that passed the check. Where the folder cannot hold
// the index SQLite needs (read-only media, a folder of another user, a full disk) and
// there is no log to apply, the file is read as it lies, without index or locks.
Result<std::unique_ptr<Database>> readingConnection(const std::string& path, const Status& refusal) {
    auto reading = Connector::connect(fileUri(path, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path, refusal);
    if (!reading) return reading;
    auto probe = (*reading)->scalar(statements::kReadSchemaVersion);
    if (probe) return reading;
    const Status& cause = probe.status();
    const BankFiles files = inspect(path);
    const bool noIndexHere = cause.kind() == Status::Kind::ReadOnly || cause.kind() == Status::Kind::DiskFull ||
                             !folderTakesFiles(path);
    if (!noIndexHere) return readFailure(path, cause);
    if (files.walSize > 0) return files.shm ? readFailure(path, cause) : logUnreadable(path);
    return Connector::connect(fileUri(path, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path,
                              refusal);
}

// The writing connection: the bank switched to its log and brought up to date. A
// failure because the bank cannot be written says why by its kind.
Result<std::unique_ptr<Database>> writingConnection(const std::string& path) {
    auto writing = Connector::connect(path, SQLITE_OPEN_READWRITE, path, Status::Ok());
    if (!writing) return writing;
    sqlite3* db = (*writing)->handle();
    // SQLite opens a file it may not write read-only without a word.
    if (sqlite3_db_readonly(db, "main") == 1) return Status::Error(kReadOnlyText, Status::Kind::ReadOnly);
    const std::string what = "无法打开题库 " + path + "：";
    if (Status s = exec(db, statements::kJournalWal, what); !s) return s;
    if (Status s = exec(db, statements::kSynchronousFull, what); !s) return s;
    return upgrade(std::move(*writing));
}

// A new bank with its schema; a failure leaves no file behind.
Result<std::unique_ptr<Database>> createBank(const std::string& path) {
    auto created = Connector::connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path, Status::Ok());
    if (!created) return Status::Error("无法创建题库文件 " + path + "：" + created.message(), created.status().kind());
    sqlite3* db = (*created)->handle();
    const std::string what = "无法创建题库文件 " + path + "：";
    Status s = exec(db, statements::kJournalWal, what);
    if (s) s = exec(db, statements::kSynchronousFull, what);
    if (s) s = exec(db, statements::kBegin, what);
    if (s) s = exec(db, statements::kSchema, what);
    if (s) s = exec(db, statements::countViews().c_str(), what);
    if (s) s = addAnswerHistory(db, what);
    if (s) s = exec(db, statements::kExamTables, what);
    if (s) s = exec(db, statements::writeSchemaVersion().c_str(), what);
    if (s) s = exec(db, statements::kCommit, what);
    if (!s) {
        created->reset();
        ::unlink(path.c_str());
        ::unlink(walOf(path).c_str());
        ::unlink(shmOf(path).c_str());
        return s;
    }
    return created;
}

}  // namespace

Result<std::unique_ptr<Database>> Database::open(const std::string& path, Access access) {
    const BankFiles files = inspect(path);
    if (files.folder) return Status::Error("无法打开题库：" + baseName(path) + " 是一个文件夹");
    if (!files.exists) {
        if (access == Access::ReadOnly) return Status::Error("找不到题库文件 " + path);
        return createBank(path);
    }
    if (!files.regular) return notABank(path, files, "它不是普通文件。");
    const Status readOnly = Status::Error(kOpenedForReadingText, Status::Kind::ReadOnly);
    auto checked = checkedBank(path, files, readOnly);
    if (!checked) return checked;
    // The inspecting connection goes on reading where it reads as any reader does: with
    // the log's locks, and without copying a log into memory for each read.
    if (access == Access::ReadOnly && (files.shm ? files.walSize == 0 : files.walSize > 0)) return checked;
    checked->reset();
    if (access == Access::ReadOnly) return readingConnection(path, readOnly);
    auto writing = writingConnection(path);
    if (writing) return writing;
    switch (writing.status().kind()) {
    case Status::Kind::ReadOnly: return readingConnection(path, Status::Error(kReadOnlyText, Status::Kind::ReadOnly));
    case Status::Kind::DiskFull:
        return readingConnection(path, Status::Error(std::string(kDiskFullText) + "（只能查看、统计和导出）",
                                                     Status::Kind::DiskFull));
    default: return writing;
    }
}

Result<std::unique_ptr<Database>> Database::openReader() const {
    // Without SQLite's per-call lock: the reader never leaves its thread, and a replay of
    // a million rows would otherwise take and release it several million times.
    return Connector::connect(fileUri(path_, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                              path_, Status::Error(kOpenedForReadingText, Status::Kind::ReadOnly));
}

Database::~Database() {
    cached_.clear();  // finalized before the connection goes
    sqlite3_close_v2(db_);
}

Result<Statement*> Database::cached(const std::string& sql) {
    auto it = cached_.find(sql);
    if (it == cached_.end()) {
        auto st = Statement::prepare(*this, sql);
        if (!st) return st.status();
        it = cached_.emplace(sql, std::make_unique<Statement>(std::move(*st))).first;
    }
    it->second->reset();
    return it->second.get();
}

Status Database::execute(const std::string& sql, const std::vector<Value>& params) {
    auto st = Statement::prepare(*this, sql);
    if (!st) return st.status();
    if (Status s = st->bind(params); !s) return s;
    return st->run();
}

Result<Value> Database::scalar(const std::string& sql, const std::vector<Value>& params) {
    auto st = Statement::prepare(*this, sql);
    if (!st) return st.status();
    if (Status s = st->bind(params); !s) return s;
    auto row = st->step();
    if (!row) return row.status();
    return row.value() ? st->column(0) : Value();
}

Result<std::vector<std::vector<Value>>> Database::rows(const std::string& sql, const std::vector<Value>& params) {
    auto st = Statement::prepare(*this, sql);
    if (!st) return st.status();
    if (Status s = st->bind(params); !s) return s;
    std::vector<std::vector<Value>> out;
    for (;;) {
        auto row = st->step();
        if (!row) return row.status();
        if (!row.value()) break;
        std::vector<Value> values;
        for (int i = 0; i < st->columnCount(); ++i) values.push_back(st->column(i));
        out.push_back(std::move(values));
    }
    return out;
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

Status Database::lastFailure() const { return sqliteFailure(db_); }

// --- Statement -------------------------------------------------------------------

Result<Statement> Statement::prepare(Database& db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK)
        return db.lastFailure();
    if (db.readOnly() && !sqlite3_stmt_readonly(s)) {
        sqlite3_finalize(s);
        return db.writeRefusal();
    }
    return Statement(&db, s);
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        o.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Status Statement::bind(const std::vector<Value>& params) {
    for (size_t i = 0; i < params.size(); ++i)
        if (Status s = bind(static_cast<int>(i) + 1, params[i]); !s) return s;
    return Status::Ok();
}

Status Statement::bind(int index, const Value& v) {
    int rc;
    if (v.isNull()) rc = sqlite3_bind_null(stmt_, index);
    else if (v.isInt()) rc = sqlite3_bind_int64(stmt_, index, v.toInt());
    else if (v.isReal()) rc = sqlite3_bind_double(stmt_, index, v.toReal());
    else {
        const auto& text = std::get<std::string>(v.raw());
        rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK ? Status::Ok() : db_->lastFailure();
}

Status Statement::bindText(int index, std::string_view text) {
    // An empty view may have no data at all, which SQLite would bind as NULL.
    const char* data = text.data() ? text.data() : "";
    const int rc = sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
    return rc == SQLITE_OK ? Status::Ok() : db_->lastFailure();
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Status error = db_->lastFailure();
    sqlite3_reset(stmt_);
    return error;
}

Status Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return row.status();
        if (!row.value()) return Status::Ok();
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() { sqlite3_reset(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int i) const { return sqlite3_column_name(stmt_, i); }

std::string_view Statement::columnText(int i) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

Value Statement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt_, i));
    case SQLITE_NULL: return Value();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return Value(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, i))));
    }
    }
}

std::int64_t Statement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }

// --- Transaction -----------------------------------------------------------------

namespace {

// Begin and commit run around every answer: prepared once per connection.
Status runCached(Database& db, const char* sql) {
    auto st = db.cached(sql);
    if (!st) return st.status();
    return (*st)->run();
}

}  // namespace

Result<std::unique_ptr<Transaction>> Transaction::begin(Database& db) {
    if (Status s = runCached(db, statements::kBegin); !s) return s;
    return std::unique_ptr<Transaction>(new Transaction(db, false));
}

Result<std::unique_ptr<Transaction>> Transaction::beginReading(Database& db) {
    if (!sqlite3_get_autocommit(db.handle())) return std::unique_ptr<Transaction>(new Transaction(db, true));
    if (Status s = runCached(db, statements::kBeginReading); !s) return s;
    return std::unique_ptr<Transaction>(new Transaction(db, false));
}

Status Transaction::commit() {
    Status s = runCached(db_, statements::kCommit);
    if (s) done_ = true;
    return s;
}

Transaction::~Transaction() {
    if (!done_) db_.execute(statements::kRollback);
}

}  // namespace bramel
