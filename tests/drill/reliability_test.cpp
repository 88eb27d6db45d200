#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "drill/DrillSession.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

constexpr int kQuestions = 30;

// The answer given to question i (0-based): rows A, B, C in turn; A is right.
int tagFor(int i) { return i % 3 + 1; }

// Runs in the child: drills every question, then tells the parent and waits to be killed.
[[noreturn]] void drillThenWait(const std::string& bankPath, int signalFd) {
    auto db = Database::open(bankPath);
    if (!db) _exit(2);
    DrillSession session(*db.value());
    DisplaySettings s;
    s.skip = false;
    if (!session.start(s)) _exit(3);
    for (int i = 0; i < kQuestions; ++i) {
        if (!session.AClick(tagFor(i))) _exit(4);
        if (i % 2 == 0 && !session.btn_MarkClick()) _exit(5);
        if (!session.Act_NextExecute()) _exit(6);
    }
    const char done = 'x';
    if (write(signalFd, &done, 1) != 1) _exit(7);
    for (;;) pause();
}

}  // namespace

TEST(Reliability, AnswersPostedBeforeAKillAreInTheBank) {
    BankFixture bank;
    for (int i = 0; i < kQuestions; ++i) bank.add({"", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""});
    bank.db.reset();  // the child opens its own connection

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        drillThenWait(bank.dir.file(kBankFileName), fds[1]);
    }
    close(fds[1]);
    char done = 0;
    const ssize_t got = read(fds[0], &done, 1);
    close(fds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the child stopped before answering, exit status " << WEXITSTATUS(status);
    ASSERT_TRUE(WIFSIGNALED(status));

    bank.reopen();
    EXPECT_EQ(bank.db->scalar("pragma integrity_check")->toText(), "ok");
    auto rows = bank.db->rows("select 输入, 答题状态, 标记, 乱序方案 from t order by id");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), static_cast<size_t>(kQuestions));
    for (int i = 0; i < kQuestions; ++i) {
        const auto& row = (*rows)[static_cast<size_t>(i)];
        EXPECT_EQ(row[0].toText(), std::string(1, static_cast<char>('A' + tagFor(i) - 1))) << i;
        EXPECT_EQ(row[1].toInt(), tagFor(i) == 1 ? 0 : 1) << i;
        EXPECT_FALSE(row[1].isNull()) << i;
        EXPECT_EQ(row[2].toInt(), i % 2 == 0 ? 1 : 0) << i;
        EXPECT_EQ(row[3].toText().size(), 3u) << i;
    }
}
