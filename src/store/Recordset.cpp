/*
 * A cursor over a list of ids that is fixed once open() has read them. load() fetches the current
 * row through the connection's cached by-id select. Every move goes through moveToIndex, which
 * drops unposted changes, loads the row and notifies the listener. Edits collect in pending_,
 * keyed by column index, until post() writes exactly those columns. row_ and ids_ change only
 * after that write succeeds.
 */
#include "store/Recordset.h"

#include <sqlite3.h>

#include <strings.h>

namespace bramel {

Result<std::unique_ptr<Recordset>> Recordset::open(Database& db, const BoundStatement& selection) {
    std::unique_ptr<Recordset> rs(new Recordset(db));
    // Only column 0 of each result row is kept, read as an integer id, in the selection's order.
    auto select = Statement::prepare(db, statements::idsOf(selection.sql));
    if (!select) return select.status();
    if (Status s = select->bind(selection.params); !s) return s;
    // The hot loop of opening a large set: raw calls, no per-row Result.
    sqlite3_stmt* raw = select->raw();
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) rs->ids_.push_back(sqlite3_column_int64(raw, 0));
    // A failing step returns the connection's failure, and the partly filled set is discarded with
    // rs.
    if (rc != SQLITE_DONE) return db.lastFailure();
    auto fetch = rs->db_.cached(statements::kRowById);
    if (!fetch) return fetch.status();
    // Names come from the by-id select rather than the selection, so they match the columns load()
    // fills; row_ is sized now so field() can index it even on an empty set.
    for (int i = 0; i < fetch.value()->columnCount(); ++i) rs->names_.push_back(fetch.value()->columnName(i));
    rs->row_.assign(rs->names_.size(), Value());
    if (!rs->isEmpty()) {
        if (Status s = rs->load(); !s) return s;
        // bof_ stays true from its initial value, so a freshly opened non-empty set starts on row
        // 1 with only the begin marker set.
        rs->eof_ = false;
    }
    return rs;
}

std::int64_t Recordset::currentId() const {
    if (isEmpty() || state_ == State::Insert) return 0;
    return ids_[static_cast<size_t>(pos_)];
}

Status Recordset::load() {
    row_.assign(names_.size(), Value());
    if (isEmpty()) return Status::Ok();
    auto fetch = db_.cached(statements::kRowById);
    if (!fetch) return fetch.status();
    Statement& st = *fetch.value();
    if (Status s = st.bind(1, Value(ids_[static_cast<size_t>(pos_)])); !s) return s;
    auto found = st.step();
    if (!found) return found.status();
    // A row deleted by another program since the set was opened reads as empty.
    if (found.value())
        for (size_t i = 0; i < row_.size(); ++i) row_[i] = st.column(static_cast<int>(i));
    // Resetting after the single row is read releases the read snapshot, as cached() requires.
    st.reset();
    return Status::Ok();
}

void Recordset::notify() {
    if (disabled_ == 0 && listener_) listener_();
}

void Recordset::enableControls() {
    // The guard keeps an unmatched enable from going negative; only the outermost enable notifies,
    // once, so views catch up with where a walk ended.
    if (disabled_ > 0 && --disabled_ == 0) notify();
}

Status Recordset::moveToIndex(int index) {
    // Leaving the row drops any unposted changes without writing them; a caller must post first.
    if (state_ != State::Browse) cancel();
    pos_ = index;
    bof_ = eof_ = false;
    Status s = load();
    notify();
    return s;
}

Status Recordset::first() {
    if (isEmpty()) return Status::Ok();
    Status s = moveToIndex(0);
    // Set after moveToIndex cleared both markers: first() on three rows gives pos_ 0, bof true,
    // eof false.
    bof_ = true;
    return s;
}

Status Recordset::last() {
    if (isEmpty()) return Status::Ok();
    Status s = moveToIndex(recordCount() - 1);
    eof_ = true;
    return s;
}

Status Recordset::next() {
    if (isEmpty()) return Status::Ok();
    // On the last row nothing is loaded and no listener runs; only the end marker changes.
    if (pos_ + 1 >= recordCount()) {
        eof_ = true;
        return Status::Ok();
    }
    return moveToIndex(pos_ + 1);
}

Status Recordset::prior() {
    if (isEmpty()) return Status::Ok();
    if (pos_ == 0) {
        bof_ = true;
        return Status::Ok();
    }
    return moveToIndex(pos_ - 1);
}

Status Recordset::moveTo(int recNo) {
    // On a 3-row set, moveTo(0) and moveTo(4) return Ok and leave the cursor where it was.
    if (recNo < 1 || recNo > recordCount()) return Status::Ok();
    return moveToIndex(recNo - 1);
}

int Recordset::fieldIndex(const std::string& name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (strcasecmp(names_[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

bool Recordset::hasField(const std::string& name) const { return fieldIndex(name) >= 0; }

Value Recordset::field(const std::string& name) const {
    const int i = fieldIndex(name);
    if (i < 0) return Value();
    // Pending values win so unposted edits show; while inserting, unset columns read NULL instead
    // of the row the cursor stood on.
    if (auto it = pending_.find(i); it != pending_.end()) return it->second;
    if (state_ == State::Insert) return Value();
    return row_[static_cast<size_t>(i)];
}

Status Recordset::edit() {
    if (isEmpty()) return Status::Error("没有当前记录，无法修改。");
    // Calling edit() while inserting keeps Insert, so the new row is not turned into an update.
    if (state_ == State::Browse) state_ = State::Edit;
    return Status::Ok();
}

Status Recordset::append() {
    // Starting an append drops the pending changes of an edit in progress.
    if (state_ != State::Browse) cancel();
    state_ = State::Insert;
    return Status::Ok();
}

Status Recordset::setField(const std::string& name, const Value& value) {
    if (state_ == State::Browse) return Status::Error("记录不在编辑状态。");
    const int i = fieldIndex(name);
    if (i < 0) return Status::Error("没有字段 " + name + "。");
    pending_[i] = value;
    return Status::Ok();
}

Status Recordset::post() {
    if (state_ == State::Browse) return Status::Ok();
    if (state_ == State::Edit && pending_.empty()) {
        state_ = State::Browse;
        return Status::Ok();
    }
    std::vector<std::string> fields;
    std::vector<Value> values;
    // std::map yields the columns in index order, so the same set of fields always builds the same
    // SQL text and cached() reuses one prepared statement for it.
    for (const auto& [i, v] : pending_) {
        fields.push_back(names_[static_cast<size_t>(i)]);
        values.push_back(v);
    }
    const bool inserting = state_ == State::Insert;
    auto st = db_.cached(inserting ? statements::insertRow(fields) : statements::updateRow(fields));
    if (!st) return st.status();
    // The id is bound last, after the field values.
    if (!inserting) values.emplace_back(currentId());
    if (Status s = st.value()->bind(values); !s) return s;
    if (Status s = st.value()->run(); !s) return s;
    // No changed row means the id is gone from t; the pending values and Edit state stay for
    // another try.
    if (!inserting && sqlite3_changes(db_.handle()) == 0)
        return Status::Error("这道题已不在题库中，修改未能保存。");

    state_ = State::Browse;
    if (inserting) {
        // The new id goes at the end whatever the selection's order, and moveToIndex reads the row
        // back as the file stored it, defaults included.
        ids_.push_back(db_.lastInsertId());
        pending_.clear();
        return moveToIndex(recordCount() - 1);
    }
    // Posted values are moved into row_ rather than read back from the file.
    for (auto& [i, v] : pending_) row_[static_cast<size_t>(i)] = std::move(v);
    pending_.clear();
    notify();
    return Status::Ok();
}

void Recordset::cancel() {
    pending_.clear();
    state_ = State::Browse;
}

Status Recordset::reload() {
    Status s = load();
    notify();
    return s;
}

Status Recordset::remove() {
    if (isEmpty()) return Status::Error("没有当前记录，无法删除。");
    cancel();
    auto st = db_.cached(statements::kDeleteById);
    if (!st) return st.status();
    if (Status s = st.value()->bind(1, Value(currentId())); !s) return s;
    if (Status s = st.value()->run(); !s) return s;
    ids_.erase(ids_.begin() + pos_);
    if (isEmpty()) {
        bof_ = eof_ = true;
        row_.assign(names_.size(), Value());
        notify();
        return Status::Ok();
    }
    // With three rows, deleting index 1 keeps index 1, now the former third row; deleting index 2
    // moves to the new last index 1.
    return moveToIndex(pos_ < recordCount() ? pos_ : recordCount() - 1);
}

}  // namespace bramel
