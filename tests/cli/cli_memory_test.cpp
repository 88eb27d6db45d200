// bramel-cli memory: the kept memory of every question with history, the due ones in
// review order, and a rebuild under the folder's Retention; stats --progress and --missed
// over the same history.
#include <gtest/gtest.h>

#include <cstdio>

#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"
#include "support/CliRun.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Records one judged answer for question `id` at the instant given as UTC text, with the parsed
// value read as milliseconds since the clock's epoch; a failed record ends only this helper, as a
// fatal gtest assertion does in a void function.
void answered(BankFixture& bank, std::int64_t id, int grade, const char* utc) {
    memory::JudgedAnswer a;
    a.questionId = id;
    a.grade = grade;
    a.at = memory::Clock::time_point(std::chrono::milliseconds(memory::parseUtcText(utc).value()));
    ASSERT_TRUE(memory::recordAnswer(*bank.db, a));
}

// Prints a value with six decimals, the form the listing uses for stability and difficulty, so
// expected lines can be built from computed doubles.
std::string sixDecimals(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    return buffer;
}

}  // namespace

TEST(CliMemory, ListsEveryQuestionWithHistoryAndTheDueOnesMostForgottenFirst) {
    // The test process computes dates with dayText too, so it works in the same zone as the runs
    // given TZ=UTC0.
    setenv("TZ", "UTC0", 1);
    BankFixture bank;
    const auto q1 = bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    const auto q2 = bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "never answered", {"a", "b", "c"}, "A", ""});
    answered(bank, q1, memory::kKnew, "2025-01-01T10:00:00.000Z");
    answered(bank, q1, memory::kKnew, "2025-01-05T23:59:00.000Z");
    answered(bank, q2, memory::kForgot, "2025-01-01T10:00:00.000Z");

    const memory::Fsrs6 model;
    // q1's expected state after its two answers comes from the same model rather than being
    // written out, so the expected line follows the model's parameters.
    const memory::MemoryState s1 = model.next(model.first(3), 4, 3);
    // 0.9 is the retention the folder plans with until it becomes 0.97 below; the first rebuild
    // reproduces this line.
    const int interval1 = model.intervalDays(s1.stability, 0.9);
    const std::string header = "题号\t次数\t稳定性\t难度\t上次\t到期\t错题本\t连对\n";
    const std::string line1 = "1\t2\t" + sixDecimals(s1.stability) + "\t" + sixDecimals(s1.difficulty) +
                              "\t2025-01-05\t" + memory::dayText(20093 + interval1) + "\t否\t2\n";
    // q2 after one forgotten answer: due the next day, 是 in the 错题本 column, a streak of 0.
    const std::string line2 = "2\t1\t0.212000\t6.413300\t2025-01-01\t2025-01-02\t是\t0\n";
    CliRun run = runCli(bank.dir, "memory", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + line1 + line2);

    run = runCli(bank.dir, "memory --due", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // With --due the order flips, and q2, due 2025-01-02, comes before q1.
    EXPECT_EQ(run.out, header + line2 + line1);

    // A rebuild at the same retention changes nothing; at another it plans anew.
    run = runCli(bank.dir, "memory --rebuild", "TZ=UTC0");
    EXPECT_EQ(run.out, header + line1 + line2);
    ASSERT_TRUE(bank.ini.writeString("Retention", "0.97"));
    ASSERT_TRUE(bank.ini.writeInteger("MasterCount", 0));  // taken as 1: q2 is still in
    run = runCli(bank.dir, "memory --rebuild", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A higher retention gives a shorter interval, so q1 falls due earlier; only the due column of
    // its line is checked.
    const std::string earlier = memory::dayText(20093 + model.intervalDays(s1.stability, 0.97));
    EXPECT_NE(run.out.find("\t2025-01-05\t" + earlier + "\t否\t2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(line2), std::string::npos) << run.out;
    // The rebuilt due day is also stored in 记忆状态, not just printed.
    EXPECT_EQ(bank.db->scalar("select 到期 from 记忆状态 where 题号=?", {Value(q1)})->toText(), earlier);

    // Answered on the evening of 5 January in UTC, it is the 6th in Beijing.
    run = runCli(bank.dir, "memory", "TZ=CST-8");
    EXPECT_NE(run.out.find("\t2025-01-06\t"), std::string::npos) << run.out;
    unsetenv("TZ");
}

TEST(CliMemory, RefusesUnknownOptionsAndAFolderWithoutABank) {
    TempDir dir;
    CliRun run = runCli(dir, "memory --soon");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("未知的选项 --soon"), std::string::npos) << run.err;
    run = runCli(dir, "memory");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("找不到题库文件"), std::string::npos) << run.err;
}

TEST(CliMemory, StatsPrintsTheProgressPerDayAndTheMostMissedQuestions) {
    setenv("TZ", "UTC0", 1);
    BankFixture bank;
    const auto q1 = bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    const auto q2 = bank.add({"", 0, "q2\t带制表符", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "never answered", {"a", "b", "c"}, "A", ""});
    // Answers are stamped around the real present, so they land on today and two days back in the
    // local calendar.
    const auto now = memory::Clock::now();
    const auto answer = [&](std::int64_t id, int grade, memory::Clock::time_point at) {
        memory::JudgedAnswer a;
        a.questionId = id;
        a.grade = grade;
        a.at = at;
        ASSERT_TRUE(memory::recordAnswer(*bank.db, a));
    };
    answer(q1, memory::kKnew, now - std::chrono::hours(48));
    answer(q1, memory::kForgot, now);
    answer(q2, memory::kForgot, now);
    answer(q2, memory::kForgot, now);
    answer(q2, memory::kHazy, now);
    const std::int64_t today = memory::LocalCalendar().today();
    // The expected due count is read from the bank, so the check does not depend on how the model
    // plans.
    const std::string dueToday =
        bank.db->scalar("select count(*) from 记忆状态 where 到期<=?", {Value(memory::dayText(today))})->toText();

    CliRun run = runCli(bank.dir, "stats --progress", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    // Splits the output into lines; any text after the last newline is dropped.
    for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(run.out.substr(at, end - at));
    // A header, 30 days up to today and 29 days after it.
    ASSERT_EQ(lines.size(), 1u + 30 + 29) << run.out;
    EXPECT_EQ(lines[0], "日期\t答题\t正确\t正确率\t到期复习");
    // A day without answers shows zeros and an empty rate, and past days leave the due column
    // empty.
    EXPECT_EQ(lines[1], memory::dayText(today - 29) + "\t0\t0\t\t");
    EXPECT_EQ(lines[28], memory::dayText(today - 2) + "\t1\t1\t100.0%\t");
    EXPECT_EQ(lines[29], memory::dayText(today - 1) + "\t0\t0\t\t");
    // Today holds four answers: q1 forgotten, q2 forgotten twice and hazy once; one counts as
    // correct, so the hazy one does, 1/4 = 25.0%.
    EXPECT_EQ(lines[30], memory::dayText(today) + "\t4\t1\t25.0%\t" + dueToday);
    // The first 14 characters are the 10-character date and four tabs: future days have blank
    // counts, and what follows the last tab is not checked.
    EXPECT_EQ(lines[59].substr(0, 14), memory::dayText(today + 29) + "\t\t\t\t");

    run = runCli(bank.dir, "stats --missed", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string date = memory::dayText(today);
    // q2 has two misses, since its hazy answer is not one, and comes before q1 with one; the tab
    // in q2's stem prints as a space.
    EXPECT_EQ(run.out, "题号\t答错\t上次\t题干\n" + std::to_string(q2) + "\t2\t" + date + "\tq2 带制表符\n" +
                           std::to_string(q1) + "\t1\t" + date + "\tq1\n");
    unsetenv("TZ");
}
