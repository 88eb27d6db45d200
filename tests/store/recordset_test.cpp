/*
 * Tests Recordset, a cursor whose set of ids is fixed when opened and whose field values are read
 * from the bank when a row is visited. They trace the bof, eof and recNo markers through each
 * move, the empty and one-row cases, editing through edit, setField and post, append and remove,
 * and listener notices, which disableControls batches into one at enableControls. openAll opens a
 * recordset over a parameterless query.
 */
#include <gtest/gtest.h>

#include "store/Recordset.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// A failed open is recorded with ADD_FAILURE, which marks the test failed without stopping it.
std::unique_ptr<Recordset> openAll(Database& db, const char* sql = "select * from t order by id") {
    auto rs = Recordset::open(db, {sql, {}});
    if (!rs) ADD_FAILURE() << rs.message();
    return std::move(rs.value());
}

}  // namespace

TEST(RecordsetMarkers, FollowEveryMoveLikeTheOldDataLayer) {
    BankFixture bank;
    for (const char* stem : {"q1", "q2", "q3"}) bank.add({"", 0, stem, {"a", "b", "c"}, "A", ""});
    auto rs = openAll(*bank.db);
    // Each move is a pointer to a Recordset member, called through ->* and then checked against
    // the expected recNo, bof, eof and 题干. Moving past either end keeps recNo and only sets the
    // flag: next past row 3 stays 3 with eof, prior before row 1 stays 1 with bof; last sets eof
    // and first sets bof.
    struct Move { const char* label; Status (Recordset::*move)(); int recNo; bool bof, eof; };
    const Move moves[] = {
        {"prior on first after open", &Recordset::prior, 1, true, false},
        {"next", &Recordset::next, 2, false, false},
        {"next to last", &Recordset::next, 3, false, false},
        {"next past last", &Recordset::next, 3, false, true},
        {"again", &Recordset::next, 3, false, true},
        {"prior", &Recordset::prior, 2, false, false},
        {"prior to first", &Recordset::prior, 1, false, false},
        {"prior before first", &Recordset::prior, 1, true, false},
        {"last", &Recordset::last, 3, false, true},
        {"first", &Recordset::first, 1, true, false},
    };
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    for (const auto& m : moves) {
        ASSERT_TRUE((rs.get()->*m.move)()) << m.label;
        EXPECT_EQ(rs->recNo(), m.recNo) << m.label;
        EXPECT_EQ(rs->bof(), m.bof) << m.label;
        EXPECT_EQ(rs->eof(), m.eof) << m.label;
        EXPECT_EQ(rs->field("题干").toText(), "q" + std::to_string(m.recNo)) << m.label;
    }
}

// An empty set is both bof and eof at recNo 0; next still succeeds, edit and remove fail, and any
// field reads null.
TEST(RecordsetMarkers, EmptyAndSingleRowSets) {
    BankFixture bank;
    auto empty = openAll(*bank.db);
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(empty->recNo(), 0);
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_TRUE(empty->next());
    EXPECT_FALSE(empty->edit());
    EXPECT_FALSE(empty->remove());
    EXPECT_TRUE(empty->field("题干").isNull());

    bank.add({"", 0, "only", {"a", "b", "c"}, "A", ""});
    auto one = openAll(*bank.db);
    EXPECT_TRUE(one->bof());
    // With one row, next from the first sets eof while recNo stays 1.
    ASSERT_TRUE(one->next());
    EXPECT_TRUE(one->eof());
    EXPECT_EQ(one->recNo(), 1);
}

TEST(Recordset, MembershipIsFixedWhenOpenedAndValuesAreReadWhenVisited) {
    BankFixture bank;
    const auto a = bank.add({"", 0, "fav", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "other", {"a", "b", "c"}, "A", ""});
    ASSERT_TRUE(bank.db->execute("update t set 收藏=true where id=?", {Value(a)}));
    auto favourites = openAll(*bank.db, "select * FROM t  where (收藏=True) order by id");
    ASSERT_EQ(favourites->recordCount(), 1);
    // Clearing 收藏 no longer matches the where clause, yet the row stays a member because
    // membership was taken at opening.
    ASSERT_TRUE(favourites->edit());
    ASSERT_TRUE(favourites->setField("收藏", Value(false)));
    ASSERT_TRUE(favourites->post());
    // Still a member, and its new value reads back from the file.
    EXPECT_EQ(favourites->recordCount(), 1);
    ASSERT_TRUE(favourites->first());
    EXPECT_EQ(favourites->field("收藏").toInt(), 0);
    // Changed by another writer after opening: seen when visited.
    ASSERT_TRUE(bank.db->execute("update t set 题干='changed' where id=?", {Value(a)}));
    ASSERT_TRUE(favourites->first());
    EXPECT_EQ(favourites->field("题干").toText(), "changed");
    EXPECT_EQ(favourites->field("ID").toInt(), a);  // names without regard to case
}

TEST(Recordset, RandomOrderIsTheOrderOfTheSelection) {
    BankFixture bank;
    for (int i = 0; i < 50; ++i) bank.add({"", 0, std::to_string(i), {"a", "b", "c"}, "A", ""});
    ASSERT_TRUE(bank.db->execute(statements::kRandomOrder));
    // With random order requested, ids() must list the rows in the same order as sorting by
    // randomid.
    auto rs = Recordset::open(*bank.db, statements::drillSelection(6, 0, "对", "错", true, {}));
    ASSERT_TRUE(rs);
    auto expected = bank.db->rows("select id from t order by randomid");
    ASSERT_EQ(rs.value()->ids().size(), expected->size());
    for (size_t i = 0; i < expected->size(); ++i) EXPECT_EQ(rs.value()->ids()[i], (*expected)[i][0].toInt());
}

TEST(Recordset, EditPostAppendAndRemove) {
    BankFixture bank;
    for (const char* stem : {"q1", "q2", "q3"}) bank.add({"", 0, stem, {"a", "b", "c"}, "A", ""});
    auto rs = openAll(*bank.db);
    int notified = 0;
    rs->setListener([&] { ++notified; });

    ASSERT_TRUE(rs->next());
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setField("输入", Value("B")));
    EXPECT_EQ(rs->field("输入").toText(), "B");  // pending value shows
    // Before post the new value exists only in the recordset; the file still holds null.
    EXPECT_TRUE(bank.db->scalar("select 输入 from t where 题干='q2'")->isNull());
    ASSERT_TRUE(rs->post());
    EXPECT_EQ(bank.db->scalar("select 输入 from t where 题干='q2'")->toText(), "B");
    EXPECT_EQ(rs->state(), Recordset::State::Browse);

    // An edit without changes posts nothing and leaves edit mode.
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->post());
    EXPECT_EQ(rs->state(), Recordset::State::Browse);
    // Posting an unchanged edit returned to Browse, so setField now fails outside edit mode.
    EXPECT_FALSE(rs->setField("输入", Value("C")));

    ASSERT_TRUE(rs->append());
    ASSERT_TRUE(rs->setField("题干", Value("q4")));
    ASSERT_TRUE(rs->setField("题型", Value(2)));
    ASSERT_TRUE(rs->post());
    EXPECT_EQ(rs->recordCount(), 4);
    // The appended row becomes row 4 and the cursor rests on it.
    EXPECT_EQ(rs->recNo(), 4);
    EXPECT_EQ(rs->field("收藏").toInt(), 0);  // defaults filled by the bank

    // Removing the middle row shows the next one; removing the last shows the new last.
    ASSERT_TRUE(rs->moveTo(2));
    ASSERT_TRUE(rs->remove());
    // Removing row 2 shows q3, which moved into position 2.
    EXPECT_EQ(rs->field("题干").toText(), "q3");
    EXPECT_EQ(rs->recordCount(), 3);
    ASSERT_TRUE(rs->last());
    ASSERT_TRUE(rs->remove());
    // Removing the last row, q4, leaves q3 as the new last at recNo 2.
    EXPECT_EQ(rs->field("题干").toText(), "q3");
    EXPECT_EQ(rs->recNo(), 2);
    EXPECT_EQ(bank.db->scalar("select group_concat(题干) from t")->toText(), "q1,q3");
    ASSERT_TRUE(rs->remove());
    ASSERT_TRUE(rs->remove());
    EXPECT_TRUE(rs->isEmpty());
    EXPECT_TRUE(rs->bof() && rs->eof());

    // A walk with controls disabled notifies once, at the end.
    notified = 0;
    bank.add({"", 0, "a", {}, "A", ""});
    bank.add({"", 0, "b", {}, "A", ""});
    auto walk = openAll(*bank.db);
    walk->setListener([&] { ++notified; });
    // While controls are disabled, each next notifies nothing; enableControls sends one notice.
    walk->disableControls();
    while (!walk->eof()) ASSERT_TRUE(walk->next());
    walk->enableControls();
    EXPECT_EQ(notified, 1);
}

// The row is deleted by a separate statement after opening, so post finds nothing to update and
// fails; the recordset stays in Edit with its change kept.
TEST(Recordset, PostingARowDeletedElsewhereFailsAndKeepsTheEdit) {
    BankFixture bank;
    const auto id = bank.add({"", 0, "q", {"a", "b", "c"}, "A", ""});
    auto rs = openAll(*bank.db);
    ASSERT_TRUE(bank.db->execute("delete from t where id=?", {Value(id)}));
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setField("输入", Value("A")));
    EXPECT_FALSE(rs->post());
    EXPECT_EQ(rs->state(), Recordset::State::Edit);
}
