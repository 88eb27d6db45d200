#include "store/Database.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "store/SqlFunctions.h"

namespace bramel {
namespace {

constexpr int kBusyTimeoutMs = 10000;

Status sqliteError(sqlite3* db, const std::string& what) {
    return Status::Error(what + (db ? std::string(sqlite3_errmsg(db)) : std::string("out of memory")));
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Status configure(sqlite3* db, const std::string& path) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (registerSqlFunctions(db) != SQLITE_OK) return sqliteError(db, "无法打开题库 " + path + "：");
    return Status::Ok();
}

Status exec(sqlite3* db, const char* sql, const std::string& what) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return Status::Ok();
    std::string message = what + (err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    return Status::Error(message);
}

// From version 2 on a bank keeps every judged answer; an older one gets the history
// empty, its questions untouched. Pieces already there are left as they are.
Status addAnswerHistory(sqlite3* db, const std::string& what) {
    return exec(db, statements::kAnswerHistorySchema, what);
}

// Brings a bank made by an earlier version up to date. Only views and the answer
// history's tables change, in one transaction, so a failure leaves the bank as it
// was. A second process upgrading the same bank at the same moment waits for the first
// and then finds nothing to do.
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
        if (s) s = exec(db, statements::writeSchemaVersion().c_str(), what);
    }
    if (s) s = exec(db, statements::kCommit, what);
    if (!s) {
        exec(db, statements::kRollback, what);
        return s;
    }
    return bank;
}

// The column names of `table`; none when the file has no such table.
Result<std::vector<std::string>> tableColumns(Database& db, const char* table) {
    auto rows = db.rows(statements::kTableColumns, {Value(table)});
    if (!rows) return rows.status();
    std::vector<std::string> names;
    for (const auto& row : *rows) names.push_back(row[0].toText());
    return names;
}

// Whether the file holds the two tables of a bank with all their fields (names in any
// letter case, as SQL matches them); the failure says what is missing. Reads only.
Status checkBankSchema(Database& db) {
    struct Table { const char* name; const char* caption; std::vector<const char*> fields; };
    const Table tables[] = {
        {statements::kQuestionTable, "题目表", {statements::kQuestionFields.begin(), statements::kQuestionFields.end()}},
        {statements::kTypeTable, "题型表", {statements::kTypeFields.begin(), statements::kTypeFields.end()}}};
    for (const Table& table : tables) {
        auto columns = tableColumns(db, table.name);
        if (!columns) return columns.status();
        if (columns->empty()) return Status::Error(std::string("其中没有") + table.caption + " " + table.name + "。");
        std::string missing;
        for (const char* field : table.fields) {
            const auto same = [field](const std::string& c) { return strcasecmp(c.c_str(), field) == 0; };
            if (std::none_of(columns->begin(), columns->end(), same))
                missing += (missing.empty() ? "" : "、") + std::string(field);
        }
        if (!missing.empty())
            return Status::Error(std::string(table.caption) + " " + table.name + " 缺少字段 " + missing + "。");
    }
    return Status::Ok();
}

}  // namespace

Result<std::unique_ptr<Database>> Database::open(const std::string& path) {
    const bool existed = fileExists(path);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        Status s = sqliteError(db, (existed ? "无法打开题库文件 " : "无法创建题库文件 ") + path + "：");
        sqlite3_close(db);
        return s;
    }
    std::unique_ptr<Database> out(new Database(db, path));
    if (Status s = configure(db, path); !s) return s;

    if (existed) {
        // Only reads until here: a file that is not a bank must stay as it was, and even
        // the switch to WAL below rewrites its header.
        if (Status s = checkBankSchema(*out); !s) return Status::Error("文件 " + path + " 不是题库：" + s.message());
    }
    if (Status s = exec(db, statements::kJournalWal, "无法打开题库 " + path + "："); !s) return s;
    if (Status s = exec(db, statements::kSynchronousFull, "无法打开题库 " + path + "："); !s) return s;
    if (existed) return upgrade(std::move(out));
    {
        const std::string what = "无法创建题库文件 " + path + "：";
        Status s = exec(db, statements::kBegin, what);
        if (s) s = exec(db, statements::kSchema, what);
        if (s) s = exec(db, statements::countViews().c_str(), what);
        if (s) s = addAnswerHistory(db, what);
        if (s) s = exec(db, statements::writeSchemaVersion().c_str(), what);
        if (s) s = exec(db, statements::kCommit, what);
        if (!s) {
            out.reset();
            ::unlink(path.c_str());
            ::unlink((path + "-wal").c_str());
            ::unlink((path + "-shm").c_str());
            return s;
        }
    }
    return out;
}

Database::~Database() { sqlite3_close_v2(db_); }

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

std::string Database::lastError() const { return sqlite3_errmsg(db_); }

// --- Statement -------------------------------------------------------------------

Result<Statement> Statement::prepare(Database& db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK)
        return Status::Error(db.lastError());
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
    return rc == SQLITE_OK ? Status::Ok() : Status::Error(db_->lastError());
}

Status Statement::bindText(int index, std::string_view text) {
    // An empty view may have no data at all, which SQLite would bind as NULL.
    const char* data = text.data() ? text.data() : "";
    const int rc = sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
    return rc == SQLITE_OK ? Status::Ok() : Status::Error(db_->lastError());
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Status error = Status::Error(db_->lastError());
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

Result<std::unique_ptr<Transaction>> Transaction::begin(Database& db) {
    if (Status s = db.execute(statements::kBegin); !s) return s;
    return std::unique_ptr<Transaction>(new Transaction(db));
}

Status Transaction::commit() {
    Status s = db_.execute(statements::kCommit);
    if (s) done_ = true;
    return s;
}

Transaction::~Transaction() {
    if (!done_) db_.execute(statements::kRollback);
}

}  // namespace bramel
