// The drill set over a large bank: opening it, the memory it keeps, one posted edit.
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

#include "BenchSupport.h"
#include "store/Recordset.h"

using namespace bramel;
using namespace bramel::bench;

namespace {

// This is the floor for opening: it steps through every id of t and sums them, so each row is
// really read. A zero sum is treated as an empty bank.
void stepIds(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select id from t", -1, &st, nullptr);
    long long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (sum == 0) throw std::runtime_error("empty bank");
}

}  // namespace

int main() {
    const std::string big = bankWith(100000);
    const std::string small = bankWith(1000);
    auto db = openBank(copyOf(big, "store-bench.db"));
    const BoundStatement all{"select  * FROM t ", {}};

    const auto open = compare(
        15,
        [&] {
            auto rs = Recordset::open(*db, all);
            // Opening must succeed and give a non-null 题干 on the current record.
            if (!rs || rs.value()->field("题干").isNull()) throw std::runtime_error("open failed");
        },
        [&] { stepIds(db->handle()); });
    report("recordset-open-100k", open.ours, open.floor);

    {
        // The 1,000-question set is opened first, so its memory is already in the baseline. The
        // printed number is only the growth, in MB, from the 100,000-question set.
        auto smallDb = openBank(small);
        auto base = Recordset::open(*smallDb, all);
        const double before = rssMb();
        auto rs = Recordset::open(*db, all);
        const double after = rssMb();
        std::printf("bench rss-growth-1k-100k mb %.1f\n", after - before);
    }

    auto rs = Recordset::open(*db, all);
    // The cursor goes to a record in the middle of the set, and its id is kept so that the floor
    // updates the same row.
    rs.value()->moveTo(50000);
    const auto id = rs.value()->currentId();
    // `n` is shared by both sides and flips the value between "A" and "B" on each call, so every
    // write changes the row.
    int n = 0;
    // The floor: one prepared single-row UPDATE, its own transaction.
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db->handle(), "update t set 输入=? where id=?", -1, &update, nullptr);
    const auto post = compare(
        41,
        [&] {
            Recordset& set = *rs.value();
            set.edit();
            set.setField("输入", Value((n++ % 2) ? "A" : "B"));
            if (!set.post()) throw std::runtime_error("post failed");
        },
        [&] {
            // The reset comes before binding, so the previous run's step does not block
            // re-execution.
            sqlite3_reset(update);
            sqlite3_bind_text(update, 1, (n++ % 2) ? "A" : "B", -1, SQLITE_STATIC);
            sqlite3_bind_int64(update, 2, id);
            if (sqlite3_step(update) != SQLITE_DONE) throw std::runtime_error("update failed");
        });
    sqlite3_finalize(update);
    report("post-100k", post.ours, post.floor);
}
