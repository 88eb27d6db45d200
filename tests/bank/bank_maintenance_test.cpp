/*
 * Checks BankMaintenance::run for each BankCommand against the same three-question bank. A fresh
 * MaintainedBank is built for every case, and its state is rendered as text by snapshot. Each case
 * runs its command once or twice with 2 as the current id, then compares the snapshot with a
 * hand-written expectation. The kRow constants are the untouched rows, so an expectation shows
 * which cells its command changed.
 */
#include <gtest/gtest.h>

#include "bank/BankMaintenance.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Three questions with drill records, flags and option prefixes; question 2 is an essay.
struct MaintainedBank : BankFixture {
    // Question 1 is type 1 with four prefixed options, question 2 is type 3 with no options, and
    // question 3 is type 0 whose option C is only the prefix "C.".
    MaintainedBank() {
        add({"一", 1, "q1", {"A.甲乙丙", "B.乙", "C.丙", "D.丁"}, "ABCD", ""});
        add({"一", 3, "q2", {}, "答", ""});
        add({"二", 0, "q3", {"A.x", "B.y", "C."}, "A", ""});
        mark("update t set 收藏=1,标记=1,答题状态=1,输入='AB',乱序方案='2143',乱序输入='BA',乱序答案='DCBA' where id=1");
        mark("update t set 收藏=1 where id=2");
        mark("update t set 标记=1,答题状态=0,输入='A',乱序方案='312' where id=3");
    }
    void mark(const char* sql) {
        // A failed update is recorded but the constructor carries on, so the case then fails on
        // its first snapshot comparison.
        if (Status s = db->execute(sql); !s) ADD_FAILURE() << s.message();
    }
    // id,题型,A,C,收藏,标记,答题状态,输入,乱序方案,乱序输入,乱序答案,全选数量 of every row; "~" is NULL.
    std::string snapshot() {
        auto rows = db->rows("select id,题型,A,C,收藏,标记,答题状态,输入,乱序方案,乱序输入,乱序答案,全选数量 from t order by id");
        // On a query error the snapshot is the error message, which no expected text matches.
        if (!rows) return rows.message();
        std::string out;
        for (const auto& row : *rows) {
            if (!out.empty()) out += "\n";
            // Columns are joined with commas and NULL is written "~", so NULL and an empty string
            // can be told apart, as in option C of row 3 after stripping.
            for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + (row[i].isNull() ? "~" : row[i].toText());
        }
        return out;
    }
};

const char* const kRow1 = "1,1,A.甲乙丙,C.丙,1,1,1,AB,2143,BA,DCBA,~";
// The essay has no options, so A and C are NULL; it has no drill status, input or shuffle either.
const char* const kRow2 = "2,3,~,~,1,0,~,~,~,~,~,~";
const char* const kRow3 = "3,0,A.x,C.,0,1,0,A,312,~,~,~";

// Joins the rows with a newline between them and none at the end, matching snapshot's layout.
std::string lines(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) out += (out.empty() ? "" : "\n") + std::string(r);
    return out;
}

}  // namespace

TEST(BankMaintenance, EachCommandChangesExactlyWhatItNames) {
    struct Case { const char* label; BankCommand command; int runs; std::string expected; };
    const Case cases[] = {
        {"清空", BankCommand::EmptyBank, 1, ""},
        {"当前记录 (question 2)", BankCommand::DeleteCurrent, 1, lines({kRow1, kRow3})},
        {"问答题", BankCommand::DeleteEssays, 1, lines({kRow1, kRow3})},
        {"刷题记录 keeps flags", BankCommand::ClearDrillRecord, 1,
         lines({"1,1,A.甲乙丙,C.丙,1,1,~,~,~,~,~,~", kRow2, "3,0,A.x,C.,0,1,~,~,~,~,~,~"})},
        {"收藏 keeps marks and status", BankCommand::ClearFavourites, 1,
         lines({"1,1,A.甲乙丙,C.丙,0,1,1,AB,2143,BA,DCBA,~", "2,3,~,~,0,0,~,~,~,~,~,~", kRow3})},
        {"标记 keeps favourites", BankCommand::ClearMarks, 1,
         lines({"1,1,A.甲乙丙,C.丙,1,0,1,AB,2143,BA,DCBA,~", kRow2, "3,0,A.x,C.,0,0,0,A,312,~,~,~"})},
        {"选项前导字符: NULL stays NULL, two characters become empty", BankCommand::StripOptionPrefixes, 1,
         lines({"1,1,甲乙丙,丙,1,1,1,AB,2143,BA,DCBA,~", kRow2, "3,0,x,,0,1,0,A,312,~,~,~"})},
        {"选项前导字符 twice removes four characters", BankCommand::StripOptionPrefixes, 2,
         lines({"1,1,丙,,1,1,1,AB,2143,BA,DCBA,~", kRow2, "3,0,,,0,1,0,A,312,~,~,~"})},
        {"更新全选标识: multiple choice only", BankCommand::UpdateOptionCounts, 1,
         lines({"1,1,A.甲乙丙,C.丙,1,1,1,AB,2143,BA,DCBA,4", kRow2, kRow3})},
    };
    for (const auto& c : cases) {
        MaintainedBank bank;
        // Each case starts from a fresh bank, and the starting state is asserted so a broken
        // fixture is not mistaken for a wrong command.
        ASSERT_EQ(bank.snapshot(), lines({kRow1, kRow2, kRow3}));
        for (int i = 0; i < c.runs; ++i) {
            Status s = BankMaintenance::run(*bank.db, c.command, 2);
            ASSERT_TRUE(s) << c.label << ": " << s.message();
        }
        EXPECT_EQ(bank.snapshot(), c.expected) << c.label;
    }
}
