/*
 * Checks that answers a drill writes survive a SIGKILL of the process that wrote them. Each test
 * fills a bank with three-option choice questions whose answer is A, closes the fixture's
 * connection and forks a child that opens the bank itself and drills through a DrillSession. The
 * parent kills the child, reopens the bank, runs integrity_check and reads every question back.
 * The first test kills only after the child reports over a pipe that all answers are posted, so
 * every one must be stored. The second kills at a random moment, so each question must be either
 * untouched or judged together with its history row and memory state.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "drill/DrillSession.h"
#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Small enough to answer quickly, and a multiple of three, so each of the three rows is chosen ten
// times.
constexpr int kQuestions = 30;

// The answer given to question i (0-based): rows A, B, C in turn; A is right.
int tagFor(int i) { return i % 3 + 1; }

// Runs in the child: drills every question, then tells the parent and waits to be killed.
[[noreturn]] void drillThenWait(const std::string& bankPath, int signalFd) {
    // Each _exit code from 2 up names the step that failed, and the parent prints it if the pipe
    // closes without a byte.
    auto db = Database::open(bankPath);
    if (!db) _exit(2);
    DrillSession session(*db.value());
    DisplaySettings s;
    s.skip = false;
    if (!session.start(s)) _exit(3);
    for (int i = 0; i < kQuestions; ++i) {
        if (!session.AClick(tagFor(i))) _exit(4);
        // Marks every even question, so the check on 标记 can tell marked from unmarked rows.
        if (i % 2 == 0 && !session.btn_MarkClick()) _exit(5);
        if (!session.Act_NextExecute()) _exit(6);
    }
    const char done = 'x';
    if (write(signalFd, &done, 1) != 1) _exit(7);
    // Stays alive after reporting, so the only way out is the parent's SIGKILL and no clean
    // shutdown can flush anything.
    for (;;) pause();
}

}  // namespace

TEST(Reliability, AnswersPostedBeforeAKillAreInTheBank) {
    BankFixture bank;
    for (int i = 0; i < kQuestions; ++i) bank.add({"", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""});
    // The fixture's connection is closed before fork, so the child does not inherit an open
    // connection to the same file.
    bank.db.reset();  // the child opens its own connection

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        drillThenWait(bank.dir.file(kBankFileName), fds[1]);
    }
    // With the parent's write end closed, read returns 0 instead of blocking forever if the child
    // exits before writing.
    close(fds[1]);
    char done = 0;
    const ssize_t got = read(fds[0], &done, 1);
    close(fds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS is only meaningful when the child exited by itself, which is exactly when got is
    // not 1.
    ASSERT_EQ(got, 1) << "the child stopped before answering, exit status " << WEXITSTATUS(status);
    ASSERT_TRUE(WIFSIGNALED(status));

    bank.reopen();
    EXPECT_EQ(bank.db->scalar("pragma integrity_check")->toText(), "ok");
    auto rows = bank.db->rows("select 输入, 答题状态, 标记, 乱序方案 from t order by id");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), static_cast<size_t>(kQuestions));
    for (int i = 0; i < kQuestions; ++i) {
        const auto& row = (*rows)[static_cast<size_t>(i)];
        // Row tagFor(i) is stored as its letter: tag 1 gives "A", 2 gives "B", 3 gives "C".
        EXPECT_EQ(row[0].toText(), std::string(1, static_cast<char>('A' + tagFor(i) - 1))) << i;
        // Only row A is right, so only tag 1 leaves 答题状态 at 0; the other two store 1.
        EXPECT_EQ(row[1].toInt(), tagFor(i) == 1 ? 0 : 1) << i;
        EXPECT_FALSE(row[1].isNull()) << i;
        EXPECT_EQ(row[2].toInt(), i % 2 == 0 ? 1 : 0) << i;
        // A three-option question keeps a three-digit shuffle scheme.
        EXPECT_EQ(row[3].toText().size(), 3u) << i;
    }
}

namespace {

// More questions than a child can answer in the longest wait, so every trial ends in a kill
// mid-drill, which the check on WIFSIGNALED depends on.
constexpr int kAnsweredInTurn = 400;

// Runs in the child: answers question after question, right and wrong in turn, until
// it is killed.
[[noreturn]] void drillUntilKilled(const std::string& bankPath) {
    auto db = Database::open(bankPath);
    if (!db) _exit(2);
    DrillSession session(*db.value());
    DisplaySettings s;
    s.skip = false;
    if (!session.start(s)) _exit(3);
    for (int i = 0; i < kAnsweredInTurn; ++i) {
        if (!session.AClick(tagFor(i))) _exit(4);
        if (!session.Act_NextExecute()) _exit(5);
    }
    for (;;) pause();
}

}  // namespace

TEST(Reliability, AKillNeverLeavesAJudgementWithoutItsHistoryRowOrMemory) {
    BankFixture bank;
    for (int i = 0; i < kAnsweredInTurn; ++i) bank.add({"", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""});
    bank.db.reset();
    const std::string path = bank.dir.file(kBankFileName);
    const std::string empty = bank.dir.file("empty.db");
    // A copy of the unanswered bank, restored before each trial so every trial starts from no
    // answers.
    ASSERT_EQ(std::system(("cp '" + path + "' '" + empty + "'").c_str()), 0);

    // A fresh seed each run varies the kill moments; it is printed with every failure so a run can
    // be repeated.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    int judgedInAll = 0;
    std::string judgedPerTrial;
    for (int trial = 0; trial < 8; ++trial) {
        // The -wal and -shm files left by the killed child are removed, or SQLite could replay
        // answers from the last trial onto the restored bank.
        ASSERT_EQ(std::system(("cp '" + empty + "' '" + path + "' && rm -f '" + path + "-wal' '" + path + "-shm'")
                                  .c_str()),
                  0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) drillUntilKilled(path);
        // Waits 100 to 999 ms before the kill.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 900));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, exit status " << WEXITSTATUS(status);

        bank.reopen();
        const std::string where = "seed " + std::to_string(seed) + ", trial " + std::to_string(trial);
        ASSERT_EQ(bank.db->scalar("pragma integrity_check")->toText(), "ok") << where;
        // Per question: its judgement, its history rows and its kept state come together.
        auto rows = bank.db->rows(
            "select t.id, t.答题状态, t.输入, (select count(*) from 答题记录 h where h.题号=t.id), "
            "(select 评分 from 答题记录 h where h.题号=t.id), (select 次数 from 记忆状态 m where m.题号=t.id) "
            "from t order by t.id");
        ASSERT_TRUE(rows) << where;
        int judged = 0;
        for (const auto& row : *rows) {
            const std::string id = row[0].toText();
            // An unjudged question must have no history row, no memory row and no input, or a kill
            // split one answer's writes.
            if (row[1].isNull()) {
                EXPECT_EQ(row[3].toInt(), 0) << where << ": question " << id << " has history but no judgement";
                EXPECT_TRUE(row[5].isNull()) << where << ": question " << id;
                EXPECT_TRUE(row[2].isNull()) << where << ": question " << id << " has an input but no judgement";
                continue;
            }
            ++judged;
            EXPECT_EQ(row[3].toInt(), 1) << where << ": question " << id;
            // A wrong judgement (1) must be scored kForgot and a right one kKnew.
            EXPECT_EQ(row[4].toInt(), row[1].toInt() == 1 ? memory::kForgot : memory::kKnew) << where << ": " << id;
            EXPECT_EQ(row[5].toInt(), 1) << where << ": question " << id;
        }
        // Answered in order: the judged questions are the first ones.
        EXPECT_EQ(bank.db->scalar("select count(*) from t where 答题状态 is not null and id<=?",
                                  {Value(static_cast<std::int64_t>(judged))})->toInt(),
                  judged)
            << where;
        // Adds up the judged count of each trial; the printed list shows how far each child got.
        judgedInAll += judged;
        judgedPerTrial += " " + std::to_string(judged);
        bank.db.reset();
    }
    std::cout << "questions judged before each kill:" << judgedPerTrial << " (seed " << seed << ")\n";
    // Guards against every trial being killed before its first answer, which would leave the
    // checks above nothing to test.
    EXPECT_GT(judgedInAll, 0) << "no trial lived long enough to answer";
}
