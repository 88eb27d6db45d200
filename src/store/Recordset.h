#pragma once
// An updatable static result set over table t: the drill set, the bank grid's rows.
//
// Membership is fixed when the set is opened: it keeps the ids of the selection, in
// its order, and reads a row's values only when the cursor stands on it, so a set of
// 100,000 questions costs 100,000 integers. Writes go to the file at once: post() is
// one transaction, remove() is one transaction.
//
// Markers behave like the old data layer's: after open() the first row is current and
// the begin marker is set; next() on the last row sets the end marker and stays there,
// prior() on the first row sets the begin marker and stays there; reaching another row
// clears both; an empty set has both set.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/Database.h"

namespace bramel {

class Recordset {
public:
    enum class State { Browse, Edit, Insert };

    // Runs `selection` (a select over t that returns its id column) once for its ids.
    static Result<std::unique_ptr<Recordset>> open(Database& db, const BoundStatement& selection);

    int recordCount() const { return static_cast<int>(ids_.size()); }
    bool isEmpty() const { return ids_.empty(); }
    // 1-based number of the current row; 0 when the set is empty.
    int recNo() const { return isEmpty() ? 0 : pos_ + 1; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    State state() const { return state_; }
    // id of the current row; 0 when empty or while appending.
    std::int64_t currentId() const;
    const std::vector<std::int64_t>& ids() const { return ids_; }

    Status first();
    Status last();
    Status next();
    Status prior();
    // Makes row `recNo` (1-based) current; out-of-range numbers change nothing.
    Status moveTo(int recNo);

    // The current row's value of `name` (matched without regard to case), showing
    // values set but not yet posted. NULL for unknown names and on an empty set.
    Value field(const std::string& name) const;
    bool hasField(const std::string& name) const;
    const std::vector<std::string>& fieldNames() const { return names_; }

    // Puts the current row into edit mode; fails on an empty set.
    Status edit();
    // Starts a new row that post() appends at the end of the set.
    Status append();
    // Only in Edit or Insert state.
    Status setField(const std::string& name, const Value& value);
    // Writes the pending changes as one transaction and returns to Browse. Posting
    // an edit without changes writes nothing. Failures keep the pending changes.
    Status post();
    void cancel();
    // Reads the current row again from the file, keeping pending changes: after a
    // transaction that held posts of this set was rolled back.
    Status reload();
    // Deletes the current row from t; the next row becomes current, or the new last
    // row when the last one was deleted.
    Status remove();

    // Data-bound views follow the cursor through this listener; while controls are
    // disabled (nested), moves during a walk notify nobody.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }
    void disableControls() { ++disabled_; }
    void enableControls();

private:
    explicit Recordset(Database& db) : db_(db) {}
    Status load();
    Status moveToIndex(int index);
    void notify();
    int fieldIndex(const std::string& name) const;

    Database& db_;
    std::vector<std::int64_t> ids_;
    std::vector<std::string> names_;
    std::vector<Value> row_;
    std::map<int, Value> pending_;
    int pos_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    State state_ = State::Browse;
    std::function<void()> listener_;
    int disabled_ = 0;
};

}  // namespace bramel
