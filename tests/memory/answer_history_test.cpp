// The answer history and the memory state kept from it, through the bank.
#include <gtest/gtest.h>

#include <random>

#include "bank/BankMaintenance.h"
#include "bank/Importer.h"
#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;
using bramel::memory::Clock;
using bramel::memory::JudgedAnswer;

namespace {

// parseUtcText gives milliseconds since the epoch. value() is taken unchecked, so the text must
// parse.
Clock::time_point at(const char* utc) {
    return Clock::time_point(std::chrono::milliseconds(memory::parseUtcText(utc).value()));
}

// Only id, grade and time are set. Input, time taken and source keep their defaults, which the
// first test reads back as NULL, NULL and 0.
JudgedAnswer answer(std::int64_t id, int grade, const char* utc) {
    JudgedAnswer a;
    a.questionId = id;
    a.grade = grade;
    a.at = at(utc);
    return a;
}

// Every kept state, as one text.
std::string keptStates(Database& db) {
    // Rows in question order make the dump comparable between runs. A failed query returns its
    // message, which then differs from any table dump.
    auto rows = db.rows("select * from 记忆状态 order by 题号");
    if (!rows) return rows.message();
    std::string out;
    for (const auto& row : *rows) {
        for (const auto& v : row) out += v.toText() + "|";
        out += "\n";
    }
    return out;
}

// The scalar result is dereferenced unchecked, so the SQL must succeed.
std::int64_t count(Database& db, const std::string& sql) { return db.scalar(sql)->toInt(); }

class AnswerHistory : public ::testing::Test {
protected:
    // Four questions with three options each; ids keeps their row ids in order.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) ids.push_back(bank.add({"章", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""}));
    }
    // A fatal assert here only leaves this helper, so the calling test goes on after a failed
    // record.
    void record(const JudgedAnswer& a, double retention = 0.9) {
        ASSERT_TRUE(memory::recordAnswer(*bank.db, a, retention));
    }
    BankFixture bank;
    std::vector<std::int64_t> ids;
};

}  // namespace

TEST_F(AnswerHistory, AppendsTheAnswerAsGivenAndKeepsItsQuestionsState) {
    // kForgot is stored as grade 1, going by the row read back below.
    JudgedAnswer a = answer(ids[0], memory::kForgot, "2026-03-01T08:00:00.250Z");
    a.input = "C";
    a.millis = 4200;
    record(a);
    // Two days later, this answer gives no input or time taken, and it comes from an exam.
    JudgedAnswer rated = answer(ids[0], memory::kHazy, "2026-03-03T08:00:00.000Z");
    rated.source = memory::kFromExam;
    record(rated);

    auto rows = bank.db->rows("select 题号, 时间, 评分, 输入, 用时, 来源 from 答题记录 order by id");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    const auto& first = (*rows)[0];
    EXPECT_EQ(first[0].toInt(), ids[0]);
    // The time text keeps its milliseconds.
    EXPECT_EQ(first[1].toText(), "2026-03-01T08:00:00.250Z");
    EXPECT_EQ(first[2].toInt(), 1);
    EXPECT_EQ(first[3].toText(), "C");
    EXPECT_EQ(first[4].toInt(), 4200);
    EXPECT_EQ(first[5].toInt(), 0);
    EXPECT_TRUE((*rows)[1][3].isNull());
    EXPECT_TRUE((*rows)[1][4].isNull());
    EXPECT_EQ((*rows)[1][5].toInt(), 1);

    // The outer check is for the query; the inner one is for whether the question has a state.
    auto kept = memory::memoryOf(*bank.db, ids[0]);
    ASSERT_TRUE(kept && kept->has_value());
    const memory::QuestionMemory& m = **kept;
    // After a forgot and a hazy answer, the question is in the wrong book at threshold 2 and needs
    // one right answer to leave it. lastTime is the later answer's.
    EXPECT_EQ(m.answers, 2);
    EXPECT_TRUE(m.inWrongBook(2));
    EXPECT_EQ(m.rightAnswersToLeave(2), 1);
    EXPECT_EQ(m.lastTime, "2026-03-03T08:00:00.000Z");
    // ids[1] was never answered, so it has no kept state.
    EXPECT_FALSE(memory::memoryOf(*bank.db, ids[1])->has_value());
    // Grade 5 is refused by recordAnswer.
    EXPECT_FALSE(memory::recordAnswer(*bank.db, answer(ids[0], 5, "2026-03-04T08:00:00.000Z")));
}

TEST_F(AnswerHistory, KeptStatesAreWhatARebuildMakesOfTheHistoryInAnyTimeZone) {
    // POSIX TZ strings: one zone at UTC+8 without daylight saving, and one with US daylight rules,
    // so local days fall at different instants.
    for (const char* zone : {"CST-8", "EST5EDT,M3.2.0,M11.1.0"}) {
        setenv("TZ", zone, 1);
        // The history starts empty in each zone, and the fixed seed makes both rounds draw the
        // same answers.
        ASSERT_TRUE(memory::clearAnswerHistory(*bank.db));
        std::mt19937 random(7);
        // Answers hours to weeks apart, some on the same day, a few dated before the
        // last one (a clock put back), over retention values the settings offer.
        std::int64_t clock = memory::parseUtcText("2026-01-05T10:00:00.000Z").value();
        for (int i = 0; i < 300; ++i) {
            const int kind = static_cast<int>(random() % 10);
            // 3 steps in 10 add 0 to 5 hours, 6 in 10 add 0 to 399 hours, and 1 in 10 moves back
            // 86,400,000 ms, one day.
            clock += kind < 3 ? 3600'000LL * (random() % 6) : kind < 9 ? 3600'000LL * (random() % 400) : -86'400'000LL;
            JudgedAnswer a;
            a.questionId = ids[random() % ids.size()];
            a.grade = 1 + static_cast<int>(random() % 3);
            a.at = Clock::time_point(std::chrono::milliseconds(clock));
            record(a, 0.85);
        }
        // The states that recordAnswer kept one answer at a time, to compare with a full rebuild
        // at the same retention.
        const std::string kept = keptStates(*bank.db);
        ASSERT_TRUE(memory::rebuildMemory(*bank.db, 0.85));
        EXPECT_EQ(keptStates(*bank.db), kept) << zone;
        // Each of the four questions has a state, and their counts add up to the 300 answers.
        EXPECT_EQ(count(*bank.db, "select count(*) from 记忆状态"), 4) << zone;
        EXPECT_EQ(count(*bank.db, "select sum(次数) from 记忆状态"), 300) << zone;
        // Another retention plans other due dates from the same history.
        ASSERT_TRUE(memory::rebuildMemory(*bank.db, 0.97));
        // The same history at retention 0.97 must give a different dump.
        EXPECT_NE(keptStates(*bank.db), kept) << zone;
    }
    // TZ is unset afterwards, not restored to any earlier value.
    unsetenv("TZ");
}

TEST(AnswerHistoryRebuild, AHistoryOfThousandsOfQuestionsRebuildsToTheStatesItsAnswersWrote) {
    // Far more answers than the rebuild reads in one go, the questions taking turns
    // in time as learners answer them, so rows in time and rows by question differ.
    BankFixture bank;
    std::vector<std::int64_t> ids;
    {
        // All inserts run in one transaction, committed once at the end.
        auto tx = Transaction::begin(*bank.db);
        ASSERT_TRUE(tx);
        for (int i = 0; i < 2000; ++i)
            ids.push_back(bank.add({"章", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""}));
        std::mt19937 random(11);
        std::int64_t clock = memory::parseUtcText("2025-06-01T00:00:00.000Z").value();
        for (int i = 0; i < 24000; ++i) {
            // Steps of 0 to 89 minutes, so time never goes back.
            clock += 60'000LL * (random() % 90);
            JudgedAnswer a;
            a.questionId = ids[random() % ids.size()];
            a.grade = 1 + static_cast<int>(random() % 3);
            a.at = Clock::time_point(std::chrono::milliseconds(clock));
            // Both this call and the rebuild below use their default retention.
            ASSERT_TRUE(memory::recordAnswer(*bank.db, a));
        }
        ASSERT_TRUE(tx.value()->commit());
    }
    const std::string kept = keptStates(*bank.db);
    ASSERT_TRUE(memory::rebuildMemory(*bank.db));
    EXPECT_EQ(keptStates(*bank.db), kept);
    EXPECT_EQ(count(*bank.db, "select sum(次数) from 记忆状态"), 24000);
}

TEST_F(AnswerHistory, GoesWithItsQuestionHoweverTheQuestionIsDeleted) {
    // One kKnew answer per current question, all at the same time.
    const auto answerAll = [&] {
        for (std::int64_t id : ids) record(answer(id, memory::kKnew, "2026-03-01T08:00:00.000Z"));
    };
    // Answer rows plus state rows: 2 means one answer and its state; 0 means both went with the
    // question.
    const auto rowsOf = [&](std::int64_t id) {
        return count(*bank.db, "select count(*) from 答题记录 where 题号=" + std::to_string(id)) +
               count(*bank.db, "select count(*) from 记忆状态 where 题号=" + std::to_string(id));
    };
    answerAll();
    ASSERT_TRUE(BankMaintenance::run(*bank.db, BankCommand::DeleteCurrent, ids[1]));
    EXPECT_EQ(rowsOf(ids[1]), 0);
    EXPECT_EQ(rowsOf(ids[0]), 2);

    // Setting 题型 to 3 makes ids[2] one of the questions that DeleteEssays removes, while ids[3]
    // stays.
    ASSERT_TRUE(bank.db->execute("update t set 题型=3 where id=?", {Value(ids[2])}));
    ASSERT_TRUE(BankMaintenance::run(*bank.db, BankCommand::DeleteEssays));
    EXPECT_EQ(rowsOf(ids[2]), 0);
    EXPECT_EQ(rowsOf(ids[3]), 2);

    ASSERT_TRUE(BankMaintenance::run(*bank.db, BankCommand::EmptyBank));
    EXPECT_EQ(count(*bank.db, "select count(*) from 答题记录"), 0);
    EXPECT_EQ(count(*bank.db, "select count(*) from 记忆状态"), 0);

    // After emptying, one new question is answered, so the import below has rows to remove.
    ids = {bank.add({"章", 0, "q", {"a", "b", "c"}, "A", ""})};
    answerAll();
    const std::string csv = bank.dir.file("new.csv");
    writeFile(csv, "纲要,题干,答案,解析,A,B,C\n新章,新题,A,,甲,乙,丙\n");
    ImportOptions replace;
    // emptyFirst clears the bank before importing, and the history and states go with it.
    replace.emptyFirst = true;
    ASSERT_TRUE(importQuestions(*bank.db, csv, replace).ok);
    EXPECT_EQ(count(*bank.db, "select count(*) from 答题记录"), 0);
    EXPECT_EQ(count(*bank.db, "select count(*) from 记忆状态"), 0);
}

TEST_F(AnswerHistory, ClearingTheDrillRecordKeepsItAndClearingTheHistoryTakesTheMemoryToo) {
    record(answer(ids[0], memory::kForgot, "2026-03-01T08:00:00.000Z"));
    record(answer(ids[1], memory::kKnew, "2026-03-01T08:00:00.000Z"));
    // ClearDrillRecord leaves both answers and both states.
    ASSERT_TRUE(BankMaintenance::run(*bank.db, BankCommand::ClearDrillRecord));
    EXPECT_EQ(*memory::answerCount(*bank.db), 2);
    EXPECT_EQ(count(*bank.db, "select count(*) from 记忆状态"), 2);

    // The confirmation text quotes the count it is given.
    EXPECT_EQ(BankMaintenance::answerHistoryConfirmation(2).find("2 条答题历史") != std::string::npos, true);
    ASSERT_TRUE(BankMaintenance::run(*bank.db, BankCommand::ClearAnswerHistory));
    EXPECT_EQ(*memory::answerCount(*bank.db), 0);
    EXPECT_EQ(count(*bank.db, "select count(*) from 记忆状态"), 0);
    // Only the history and the states go; all four questions remain.
    EXPECT_EQ(count(*bank.db, "select count(*) from t"), 4);
}

TEST(AnswerHistoryUpgrade, ABankOfTheLastVersionGetsTheEmptyHistoryAndKeepsEverythingElse) {
    BankFixture bank;
    bank.add({"章", 0, "q1", {"a", "b", "c"}, "A", ""});
    // Marks the question as answered in t's own columns, which the upgrade must keep.
    ASSERT_TRUE(bank.db->execute("update t set 答题状态=1, 输入='B'"));
    // Dropping the trigger, the two tables and setting user_version 1 makes the bank look like the
    // previous schema.
    for (const char* sql : {"drop trigger 删题连带答题记录", "drop table 答题记录", "drop table 记忆状态",
                            "pragma user_version=1"})
        ASSERT_TRUE(bank.db->execute(sql)) << sql;
    const auto before = bank.db->rows("select * from t");

    // Reopening runs the upgrade up to kSchemaVersion.
    bank.reopen();
    EXPECT_EQ(bank.db->scalar(statements::kReadSchemaVersion)->toInt(), statements::kSchemaVersion);
    EXPECT_EQ(bank.db->rows("select * from t")->front(), before->front());
    // Each column becomes "name type [NOT NULL] [DEFAULT x] [PRIMARY KEY], ", in table order.
    auto columns = bank.db->rows("select name, type, \"notnull\", dflt_value, pk from pragma_table_info('答题记录')");
    ASSERT_TRUE(columns);
    std::string shape;
    for (const auto& c : *columns)
        shape += c[0].toText() + " " + c[1].toText() + (c[2].toInt() ? " NOT NULL" : "") +
                 (c[3].isNull() ? "" : " DEFAULT " + c[3].toText()) + (c[4].toInt() ? " PRIMARY KEY" : "") + ", ";
    EXPECT_EQ(shape,
              "id INTEGER PRIMARY KEY, 题号 INTEGER NOT NULL, 时间 TEXT NOT NULL, 评分 INTEGER NOT NULL, 输入 TEXT, "
              "用时 INTEGER, 来源 INTEGER NOT NULL DEFAULT 0, ");
    // The index columns must come in this order: question, then time.
    EXPECT_EQ(bank.db->scalar("select group_concat(name) from pragma_index_info('答题记录_题号_时间')")->toText(),
              "题号,时间");
    EXPECT_EQ(*memory::answerCount(*bank.db), 0);
}

TEST(AnswerHistoryUpgrade, AVersion3BankGetsTheIndexesTheProgressPageCountsBy) {
    BankFixture bank;
    const auto id = bank.add({"章", 0, "q1", {"a", "b", "c"}, "A", ""});
    ASSERT_TRUE(memory::recordAnswer(*bank.db, answer(id, memory::kForgot, "2026-03-01T08:00:00.000Z")));
    // Removes both indexes and sets the version back to 3, so reopening must create them again.
    for (const char* sql : {"drop index 答题记录_时间", "drop index 答题记录_答错", "pragma user_version=3"})
        ASSERT_TRUE(bank.db->execute(sql)) << sql;

    bank.reopen();
    EXPECT_EQ(bank.db->scalar(statements::kReadSchemaVersion)->toInt(), statements::kSchemaVersion);
    EXPECT_EQ(*memory::answerCount(*bank.db), 1);
    // The per-day counts and the most missed read index ranges, not the whole history.
    const auto plan = [&](const char* sql, const std::vector<Value>& params) {
        const auto rows = bank.db->rows(std::string("explain query plan ") + sql, params);
        std::string out;
        for (const auto& row : *rows) out += row.back().toText() + "\n";
        return out;
    };
    EXPECT_NE(plan(statements::kAnswersPerDay, {Value("[[\"a\",\"b\"]]")}).find("USING COVERING INDEX 答题记录_时间"),
              std::string::npos);
    EXPECT_NE(plan(statements::kMostMissed, {Value(20)}).find("INDEX 答题记录_答错"), std::string::npos)
        << plan(statements::kMostMissed, {Value(20)});
}
