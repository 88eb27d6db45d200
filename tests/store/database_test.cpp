/*
 * Tests that opening a question bank through Database::open creates or upgrades its schema and
 * count views, refuses files that are not banks without touching them, and puts every bank it
 * accepts into WAL journaling. They also check the SQL functions the statements rely on, the fixed
 * and composed statements from the statements namespace, and durability across reopening, second
 * connections, read-only openings, reading transactions and two forked writer processes.
 * BankFixture supplies a temporary bank with an open db connection, add() for questions and
 * reopen().
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/SqlFunctions.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

TEST(DatabaseOpen, CreatesBankWithTypesAndCountViews) {
    BankFixture bank;
    auto types = bank.db->rows("select 编号, 类型 from tmlx order by 编号");
    ASSERT_TRUE(types) << types.message();
    // A freshly created bank already holds four rows in tmlx; index 3 is the fourth when ordered
    // by 编号.
    ASSERT_EQ(types->size(), 4u);
    EXPECT_EQ((*types)[3][1].toText(), "问答");

    bank.add({"一", 0, "q1", {"a", "b", "c"}, "A", ""});
    bank.add({"一", 1, "q2", {"a", "b", "c"}, "AB", ""});
    bank.add({"二", 1, "q3", {"a", "b", "c"}, "AC", ""});
    bank.add({"二", 7, "odd type", {}, "x", ""});
    // The four questions use types 0, 1, 1 and 7, so 题型数量 groups them into three rows: type 0,
    // type 1 with a count of 2, and type 7, which has no tmlx row.
    auto byType = bank.db->rows("select * from 题型数量");
    ASSERT_TRUE(byType) << byType.message();
    ASSERT_EQ(byType->size(), 3u);
    EXPECT_EQ((*byType)[1][0].toText(), "多选");
    EXPECT_EQ((*byType)[1][1].toInt(), 2);
    EXPECT_EQ((*byType)[2][0].toText(), "7");  // a type without a name shows its code
    // Modes 1 to 3 must each run and return rows on the new bank; mode 0 is exercised after the
    // upgrade in the next test.
    for (int mode = 1; mode < 4; ++mode) {
        auto rows = bank.db->rows(statements::countQuery(mode));
        ASSERT_TRUE(rows) << rows.message();
        EXPECT_FALSE(rows->empty());
    }
    // 收藏 and 标记 were never set by add(), so reading 0 shows the created table fills them in by
    // default.
    auto flags = bank.db->rows("select 收藏, 标记 from t limit 1");
    EXPECT_EQ((*flags)[0][0].toInt(), 0);
    EXPECT_EQ((*flags)[0][1].toInt(), 0);
}

// Rebuilds the views with a count column only, leaves 题型纲要数量 missing and sets user_version to 0,
// then expects reopen() to bring the bank up to date.
TEST(DatabaseOpen, GivesABankOfAnEarlierVersionTheCurrentCountViewsAndKeepsItsQuestions) {
    BankFixture bank;
    bank.add({"一", 0, "q1", {"a", "b", "c"}, "A", ""});
    bank.add({"一", 0, "q2", {"a", "b", "c"}, "A", ""});
    // The bank as the first version made it: views with the count alone, one of them
    // lost, and no schema version.
    ASSERT_TRUE(bank.db->execute("update t set 答题状态=(题干='q2')"));  // q1 right, q2 wrong
    for (const char* sql :
         {"drop view 题型数量", "drop view 纲要数量", "drop view 题型纲要数量", "drop view 纲要题型数量",
          "create view 题型数量 as select coalesce(tmlx.类型, t.题型) as 题型, count(*) as 数量 from t left join tmlx "
          "on t.题型 = tmlx.编号 group by t.题型 order by t.题型",
          "create view 纲要数量 as select 纲要, count(*) as 数量 from t group by 纲要 order by 纲要",
          "create view 纲要题型数量 as select t.纲要 as 纲要, coalesce(tmlx.类型, t.题型) as 题型, count(*) as 数量 "
          "from t left join tmlx on t.题型 = tmlx.编号 group by t.纲要, t.题型 order by t.纲要, t.题型",
          "pragma user_version=0"})
        ASSERT_TRUE(bank.db->execute(sql)) << sql;
    // Two columns here show the views really are the old count-only ones before reopening, so any
    // later column must come from the upgrade.
    ASSERT_EQ(bank.db->rows("select * from 题型数量")->front().size(), 2u);

    bank.reopen();
    // Both questions share 纲要 一 and type 0, so every mode yields exactly one row; its last column
    // reads 50.0% because one of the two questions is answered right.
    for (int mode = 0; mode < 4; ++mode) {
        auto rows = bank.db->rows(statements::countQuery(mode));
        ASSERT_TRUE(rows) << mode << ": " << rows.message();
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ(rows->front().back().toText(), "50.0%") << mode;  // 正确率, the last column
    }
    // After the upgrade the stored schema version equals kSchemaVersion.
    EXPECT_EQ(bank.db->scalar(statements::kReadSchemaVersion)->toInt(), statements::kSchemaVersion);
    // The upgrade keeps both questions and their order.
    EXPECT_EQ(bank.db->scalar("select group_concat(题干) from t")->toText(), "q1,q2");

    // Opening an up-to-date bank again changes nothing.
    ASSERT_TRUE(bank.db->execute("drop view 纲要数量"));
    bank.reopen();
    EXPECT_FALSE(bank.db->rows("select * from 纲要数量"));
}

TEST(DatabaseOpen, RefusesFilesThatAreNotBanksAndLeavesThemUntouched) {
    TempDir dir;
    const std::string bankTable =
        "create table t (id integer primary key, randomid, 纲要, 题型, 题干, A, B, C, D, E, F, 答案, 解析, "
        "收藏, 标记, 答题状态, 全选数量, 输入, 乱序方案, 乱序输入, 乱序答案);";
    const std::string typeTable = "create table tmlx (编号, 类型);";
    // When sql is empty the file is written from bytes; otherwise the sqlite3 shell builds it, so
    // no case may contain a single quote. The zero-byte file counts as a database without table t,
    // not as a non-database.
    struct Case { const char* label; std::string sql; std::string bytes; const char* reason; };
    const Case cases[] = {
        {"text file", "", "hello, this is not a database at all\n", "它不是数据库文件。"},
        {"empty file", "", "", "其中没有题目表 t。"},
        {"no question table", "create table x(a);", "", "其中没有题目表 t。"},
        {"t of other columns", "create table t(a, b);" + typeTable, "", "题目表 t 缺少字段 id、randomid、纲要"},
        {"t lacking one field",
         "create table t (id, randomid, 纲要, 题型, 题干, A, B, C, D, E, F, 答案, 解析, 收藏, 标记, 答题状态, "
         "输入, 乱序方案, 乱序输入, 乱序答案);" + typeTable, "", "题目表 t 缺少字段 全选数量。"},
        {"t a view", "create table q(a); create view t as select * from q;" + typeTable, "", "其中没有题目表 t。"},
        {"no type table", bankTable, "", "其中没有题型表 tmlx。"},
        {"type table lacking a field", bankTable + "create table tmlx (编号);", "", "题型表 tmlx 缺少字段 类型。"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.label) + ".db");
        if (c.sql.empty()) writeFile(path, c.bytes);
        else ASSERT_EQ(runCommand("sqlite3 '" + path + "' '" + c.sql + "'"), 0) << c.label;
        // The bytes are taken before opening so any change made by the failed open can be caught.
        const std::string before = readWholeFile(path).value();
        auto db = Database::open(path);
        ASSERT_FALSE(db) << c.label;
        // rfind with a start of 0 only matches at the beginning, so this checks the message starts
        // with the path prefix.
        EXPECT_EQ(db.message().rfind("文件 " + path + " 不是题库：", 0), 0u) << c.label << ": " << db.message();
        EXPECT_NE(db.message().find(c.reason), std::string::npos) << c.label << ": " << db.message();
        // Byte for byte: no switch to WAL, no journal left beside it.
        EXPECT_EQ(readWholeFile(path).value_or("?"), before) << c.label;
        EXPECT_FALSE(readWholeFile(path + "-wal")) << c.label;
    }
}

// The tables and several columns use different letter case and there are no views, yet opening
// succeeds, so name checks ignore case; the accepted file is switched to WAL.
TEST(DatabaseOpen, TakesABankMadeElsewhereWithItsOwnLetterCaseAndNoCountViews) {
    TempDir dir;
    const std::string path = dir.file("qbk.db");
    ASSERT_EQ(runCommand("sqlite3 '" + path + "' 'create table T (ID integer primary key, RANDOMID, 纲要, 题型, "
                         "题干, a, b, c, d, e, f, 答案, 解析, 收藏, 标记, 答题状态, 全选数量, 输入, 乱序方案, "
                         "乱序输入, 乱序答案); create table TMLX (编号, 类型);'"),
              0);
    auto db = Database::open(path);
    ASSERT_TRUE(db) << db.message();
    EXPECT_EQ((*db)->scalar("pragma journal_mode")->toText(), "wal");
}

TEST(DatabaseOpen, ReportsAFolderThatCannotBeWritten) {
    // A folder cannot be created under /proc, so opening fails; the test only asks that the
    // message names the file.
    auto db = Database::open("/proc/no-such-folder/qbk.db");
    ASSERT_FALSE(db);
    EXPECT_NE(db.message().find("qbk.db"), std::string::npos);
}

// Each case runs one scalar select. len counts characters, not bytes: '题干abc' gives 5. Mid starts
// at 1, so Mid('A.选项一', 3) drops the first two characters; a start past the end gives an empty
// string and null input gives null. Rnd with the same negative argument repeats its value, a
// different one gives another; Timer stays within a day's seconds.
TEST(SqlFunctions, HaveTheEffectsTheStatementsRelyOn) {
    BankFixture bank;
    struct Case { const char* sql; Value expected; };
    const Case cases[] = {
        {"select len('题干abc')", Value(5)},
        {"select len(null)", Value()},
        {"select Mid('A.选项一', 3)", Value("选项一")},
        {"select Mid('', 3)", Value("")},
        {"select Mid('A', 3)", Value("")},
        {"select Mid(null, 3)", Value()},
        {"select Mid('abcdef', 2, 3)", Value("bcd")},
        {"select Rnd(-5.5) = Rnd(-5.5)", Value(1)},
        {"select Rnd(-5.5) = Rnd(-6.5)", Value(0)},
        {"select Rnd() >= 0 and Rnd() < 1", Value(1)},
        {"select Timer() >= 0 and Timer() < 86400", Value(1)},
    };
    for (const auto& c : cases) {
        auto v = bank.db->scalar(c.sql);
        ASSERT_TRUE(v) << c.sql << ": " << v.message();
        EXPECT_EQ(v.value(), c.expected) << c.sql;
    }
}

TEST(Statements, MaintenanceStatementsRunOnTheBank) {
    BankFixture bank;
    bank.add({"一", 1, "contiguous", {"A.x", "B.y", "C.z", "D.w"}, "ABCD", ""});
    const auto gap = bank.add({"一", 1, "two options", {"A.x", "B.y", ""}, "AB", ""});
    bank.add({"一", 3, "essay", {}, "text", ""});
    // Presetting 9 on the row whose C is empty lets the test see whether kOptionCounts leaves such
    // a row alone.
    ASSERT_TRUE(bank.db->execute("update t set 全选数量=9 where id=?", {Value(gap)}));
    for (const char* s : statements::kOptionCounts) ASSERT_TRUE(bank.db->execute(s)) << s;
    auto counts = bank.db->rows("select 全选数量 from t where 题型=1 order by id");
    EXPECT_EQ((*counts)[0][0].toInt(), 4);
    EXPECT_EQ((*counts)[1][0].toInt(), 9);  // C to F empty: keeps what it had

    // Stripping turns 'A.x' into 'x'; E was never set and stays null rather than becoming empty.
    for (const char* s : statements::kStripOptionPrefixes) ASSERT_TRUE(bank.db->execute(s)) << s;
    EXPECT_EQ(bank.db->scalar("select A || '|' || C || '|' || coalesce(E, 'null') from t where id=1")->toText(),
              "x|z|null");
    // Every record column is set on every row so that the three clearing statements together must
    // reset all of them.
    ASSERT_TRUE(bank.db->execute("update t set 收藏=true, 标记=true, 输入='A', 答题状态=1"));
    for (const char* s : {statements::kClearDrillRecord, statements::kClearFavourites, statements::kClearMarks})
        ASSERT_TRUE(bank.db->execute(s)) << s;
    EXPECT_EQ(bank.db->scalar("select count(*) from t where 收藏 or 标记 or 输入 is not null or 答题状态 is not null")
                  ->toInt(),
              0);
    // Only the type 3 question is deleted, leaving 2 rows.
    ASSERT_TRUE(bank.db->execute(statements::kDeleteEssays));
    EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), 2);
    // After shuffling, the two rows must not share a randomid.
    ASSERT_TRUE(bank.db->execute(statements::kRandomOrder));
    EXPECT_EQ(bank.db->scalar("select count(distinct randomid) from t")->toInt(), 2);
    ASSERT_TRUE(bank.db->execute(statements::kEmptyBank));
    EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), 0);
}

// The search text is bound as a parameter, so a lone quote neither breaks the SQL nor fails to
// match 'it's here'. _ and % keep their LIKE meaning: p_ain finds plain, % finds all three, as
// does empty text. needle, present only in F, matches nothing, so F is not searched.
TEST(Statements, GridFilterBindsTheSearchTextAndKeepsWildcards) {
    BankFixture bank;
    bank.add({"", 0, "it's here", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "plain", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "F only", {"a", "b", "c", "", "", "needle"}, "A", ""});
    struct Case { const char* text; int expected; };
    const Case cases[] = {{"'", 1}, {"it's", 1}, {"", 3}, {"p_ain", 1}, {"%", 3}, {"needle", 0}, {"\"", 0}};
    for (const auto& c : cases) {
        auto s = statements::gridFiltered(c.text);
        auto rows = bank.db->rows(s.sql, s.params);
        ASSERT_TRUE(rows) << c.text << ": " << rows.message();
        EXPECT_EQ(static_cast<int>(rows->size()), c.expected) << "filter " << c.text;
    }
}

// Compares the exact SQL text, double spaces included, and counts bound placeholders. Codes 6/0,
// 12/-1 and 6/8 all produce no where clause; 6/6 binds one value and 8/7 binds three, one of them
// twice in the order by.
TEST(Statements, DrillSelectionComposesTypeAndScope) {
    struct Case { int tmlx, stfw; const char* sql; size_t params; };
    const Case cases[] = {
        {4, 2, "select * FROM t  where (题型<2)  and ( (答题状态=1)) order by id", 0},
        {6, 0, "select * FROM t  order by id", 0},
        {6, 3, "select * FROM t  where (答题状态 is null) order by id", 0},
        {12, -1, "select * FROM t  order by id", 0},
        {0, 5, "select * FROM t  where (题型=0)  and ( (收藏=True) or (标记=True)) order by id", 0},
        {8, 0, "select * FROM t  where (题型=2) and (judgement(答案)=judgement(?))  order by id", 1},
        {6, 6, "select * FROM t  where (id in (select 题号 from 记忆状态 where 错过=1 and 连对<?)) order by id", 1},
        {8, 7,
         "select * FROM t  where (题型=2) and (judgement(答案)=judgement(?))  and ( (id in (select 题号 from 记忆状态 where 到期<=?))) "
         "order by (select (julianday(?)-julianday(date(m.上次,'localtime')))/m.稳定性 from 记忆状态 m "
         "where m.题号=t.id) desc, id",
         3},
        {6, 8, "select * FROM t  order by id", 0},
    };
    for (const auto& c : cases) {
        auto s = statements::drillSelection(c.tmlx, c.stfw, "对", "错", false, {});
        EXPECT_EQ(s.sql, c.sql) << c.tmlx << "/" << c.stfw;
        EXPECT_EQ(s.params.size(), c.params);
    }
}

TEST(Durability, WritesSurviveReopenAndAreSeenByASecondConnection) {
    BankFixture bank;
    const auto id = bank.add({"", 0, "q", {"a", "b", "c"}, "A", ""});
    // A second connection on the same file must see the first's uncommitted-free write at once,
    // and the first must see the second's after reopening.
    auto second = Database::open(bank.dir.file(kBankFileName));
    ASSERT_TRUE(second);
    ASSERT_TRUE(bank.db->execute("update t set 输入='B' where id=?", {Value(id)}));
    EXPECT_EQ(second.value()->scalar("select 输入 from t where id=?", {Value(id)})->toText(), "B");
    ASSERT_TRUE(second.value()->execute("update t set 收藏=true where id=?", {Value(id)}));
    bank.reopen();
    // 收藏 read as 1 concatenated with 输入 B gives 1B, proving both connections' writes survived.
    EXPECT_EQ(bank.db->scalar("select 收藏 || 输入 from t")->toText(), "1B");
    EXPECT_EQ(bank.db->scalar("pragma journal_mode")->toText(), "wal");
}

// A read-only opening takes each state the files beside the bank can be in: left by no
// one, by an earlier reader (an index and an empty log), by a window that writes on.
TEST(Durability, AReadOnlyOpeningSeesWhatIsWrittenBesideItAndAReadingTransactionHoldsOneState) {
    BankFixture bank;
    bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    const std::string path = bank.dir.file(kBankFileName);
    const auto count = [](Database& db) { return db.scalar("select count(*) from t")->toInt(); };
    const auto add = [](Database& db, const char* stem) {
        return db.execute(statements::insertRow({"题干", "题型"}), {Value(stem), Value(0)});
    };
    const auto added = [&add](Database& db, const char* stem) {
        const Status s = add(db, stem);
        return s ? testing::AssertionSuccess() : testing::AssertionFailure() << s.message();
    };
    // Closing the fixture's connection leaves no writer open, so round 0 meets no files beside the
    // bank and round 1 meets what round 0's reader left.
    bank.db.reset();
    // Nobody's files beside it; then the index and empty log the first reader leaves.
    for (int round = 0; round < 2; ++round) {
        auto reader = Database::open(path, Database::Access::ReadOnly);
        ASSERT_TRUE(reader) << reader.message();
        EXPECT_EQ(count(**reader), 1);
        if (round == 1) {
            // Another program writes while the reader is open (a forked child would
            // share this process's view of the index).
            ASSERT_EQ(runCommand("sqlite3 '" + path + "' \"insert into t (题干, 题型) values ('q2', 0)\""), 0);
            // The reader sees the shell's insert without reopening: 2 rows.
            EXPECT_EQ(count(**reader), 2);
        }
    }
    // The window writing on, its log emptied by a checkpoint a moment ago.
    auto writer = Database::open(path);
    ASSERT_TRUE(writer);
    // The truncating checkpoint empties the log before the read-only opening.
    ASSERT_TRUE((*writer)->execute("pragma wal_checkpoint(truncate)"));
    auto reader = Database::open(path, Database::Access::ReadOnly);
    ASSERT_TRUE(reader) << reader.message();
    // A read-only connection must refuse inserts.
    EXPECT_FALSE(add(**reader, "refused"));
    ASSERT_TRUE(added(**writer, "q3"));
    // q1, q2 and q3 are visible to the reader: 3 rows.
    EXPECT_EQ(count(**reader), 3);
    {
        // While the reading transaction lasts the reader keeps its snapshot of 3 rows even after
        // the writer's delete; once it ends at the closing brace the reader sees 2.
        auto reading = Transaction::beginReading(**reader);
        ASSERT_TRUE(reading) << reading.message();
        EXPECT_EQ(count(**reader), 3);
        ASSERT_TRUE((*writer)->execute("delete from t where 题干='q1'"));
        EXPECT_EQ(count(**reader), 3);
        EXPECT_EQ(count(**writer), 2);
    }
    EXPECT_EQ(count(**reader), 2);
    // Inside a transaction a reading one adds nothing and ends nothing.
    auto tx = Transaction::begin(**writer);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(added(**writer, "q4"));
    { ASSERT_TRUE(Transaction::beginReading(**writer)); }
    ASSERT_TRUE((*tx)->commit());
    EXPECT_EQ(count(**reader), 3);
}

TEST(Durability, TwoProcessesWritingOneBankLoseNothing) {
    BankFixture bank;
    const auto shared = bank.add({"", 0, "shared", {"a", "b", "c"}, "A", ""});
    const std::string path = bank.dir.file(kBankFileName);
    constexpr int kRows = 150;
    pid_t children[2];
    // Each forked child opens its own connection, inserts 150 rows, bumps the shared row's counter
    // each time and reads a count; the first failing step stops the loop.
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            auto db = Database::open(path);
            bool ok = static_cast<bool>(db);
            for (int i = 0; ok && i < kRows; ++i) {
                ok = db.value()->execute(statements::insertRow({"题干", "题型"}),
                                         {Value("p" + std::to_string(c) + "-" + std::to_string(i)), Value(c)}).ok();
                // Both update the same row: every update must land.
                ok = ok && db.value()->execute("update t set 全选数量=coalesce(全选数量,0)+1 where id=?",
                                               {Value(shared)}).ok();
                ok = ok && db.value()->scalar("select count(*) from t").ok();
            }
            // _exit ends the child without running atexit handlers, so the child reports only
            // through its exit status.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 2 × 150 inserted rows plus the shared one gives 301, and the counter must reach 300, so no
    // write from either process was lost.
    EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), 2 * kRows + 1);
    EXPECT_EQ(bank.db->scalar("select 全选数量 from t where id=?", {Value(shared)})->toInt(), 2 * kRows);
    EXPECT_EQ(bank.db->scalar("pragma integrity_check")->toText(), "ok");
}
