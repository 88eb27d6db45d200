// bramel-cli memory: the kept memory of every question with history, the due ones in
// review order, and a rebuild under the folder's Retention.
#include <gtest/gtest.h>

#include <cstdio>

#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"
#include "support/CliRun.h"

using namespace bramel;
using namespace bramel::test;

namespace {

void answered(BankFixture& bank, std::int64_t id, int grade, const char* utc) {
    memory::JudgedAnswer a;
    a.questionId = id;
    a.grade = grade;
    a.at = memory::Clock::time_point(std::chrono::milliseconds(memory::parseUtcText(utc).value()));
    ASSERT_TRUE(memory::recordAnswer(*bank.db, a));
}

std::string sixDecimals(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    return buffer;
}

}  // namespace

TEST(CliMemory, ListsEveryQuestionWithHistoryAndTheDueOnesMostForgottenFirst) {
    setenv("TZ", "UTC0", 1);
    BankFixture bank;
    const auto q1 = bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    const auto q2 = bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "never answered", {"a", "b", "c"}, "A", ""});
    answered(bank, q1, memory::kKnew, "2025-01-01T10:00:00.000Z");
    answered(bank, q1, memory::kKnew, "2025-01-05T23:59:00.000Z");
    answered(bank, q2, memory::kForgot, "2025-01-01T10:00:00.000Z");

    const memory::Fsrs6 model;
    const memory::MemoryState s1 = model.next(model.first(3), 4, 3);
    const int interval1 = model.intervalDays(s1.stability, 0.9);
    const std::string header = "题号\t次数\t稳定性\t难度\t上次\t到期\t错题本\t连对\n";
    const std::string line1 = "1\t2\t" + sixDecimals(s1.stability) + "\t" + sixDecimals(s1.difficulty) +
                              "\t2025-01-05\t" + memory::dayText(20093 + interval1) + "\t否\t2\n";
    const std::string line2 = "2\t1\t0.212000\t6.413300\t2025-01-01\t2025-01-02\t是\t0\n";
    CliRun run = runCli(bank.dir, "memory", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + line1 + line2);

    run = runCli(bank.dir, "memory --due", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + line2 + line1);

    // A rebuild at the same retention changes nothing; at another it plans anew.
    run = runCli(bank.dir, "memory --rebuild", "TZ=UTC0");
    EXPECT_EQ(run.out, header + line1 + line2);
    ASSERT_TRUE(bank.ini.writeString("Retention", "0.97"));
    ASSERT_TRUE(bank.ini.writeInteger("MasterCount", 0));  // taken as 1: q2 is still in
    run = runCli(bank.dir, "memory --rebuild", "TZ=UTC0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string earlier = memory::dayText(20093 + model.intervalDays(s1.stability, 0.97));
    EXPECT_NE(run.out.find("\t2025-01-05\t" + earlier + "\t否\t2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(line2), std::string::npos) << run.out;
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
