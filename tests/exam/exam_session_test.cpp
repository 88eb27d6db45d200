// A sitting of a mock exam kept in the bank: answers, notes, flags and the clock
// survive a kill of the program; 交卷 scores the paper and writes each answered question
// as a drill answer would, with its row in the answer history (来源 1).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exam/ExamSession.h"
#include "exam/PaperDraw.h"
#include "memory/QuestionMemory.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

ExamSettings oneOfEach() {
    ExamSettings s;
    s.counts = {1, 1, 1, 1};
    s.points = {2, 4, 1, 10};
    s.minutes = 10;
    s.passMark = 5;
    return s;
}

std::string text(Database& db, const std::string& sql, std::vector<Value> params = {}) {
    auto rows = db.rows(sql, params);
    if (!rows) return "error: " + rows.message();
    std::string out;
    for (const auto& row : *rows) {
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + (row[i].isNull() ? "-" : row[i].toText());
        out += "\n";
    }
    return out;
}

}  // namespace

TEST(ExamSession, HandInScoresRecordsAndWritesTheQuestions) {
    BankFixture bank;
    const auto single = bank.add({"一", 0, "单选", {"a", "b", "c"}, "B", ""});
    const auto multi = bank.add({"一", 1, "多选", {"a", "b", "c", "d"}, "ACD", ""});
    const auto judge = bank.add({"一", 2, "判断", {}, "对", ""});
    const auto essay = bank.add({"一", 3, "问答", {}, "要点", ""});
    auto paper = drawPaper(*bank.db, oneOfEach(), 1, DisplaySettings());
    ASSERT_TRUE(paper) << paper.message();
    auto session = ExamSession::begin(*bank.db, *paper, oneOfEach());
    ASSERT_TRUE(session) << session.message();
    ExamSession& s = **session;
    EXPECT_EQ(s.fullMarks(), 17);

    ASSERT_TRUE(s.setInput(0, "B"));   // right
    ASSERT_TRUE(s.setInput(1, "AD"));  // partly right: half of 4
    ASSERT_TRUE(s.setNotes(3, "我的要点"));
    ASSERT_TRUE(s.toggleFlag(2));      // the true/false one stays unanswered
    s.addQuestionMillis(0, 1500);
    s.setUsedMillis(60000);
    EXPECT_EQ(s.unansweredCount(), 1);
    EXPECT_EQ(s.flaggedCount(), 1);
    // Nothing is judged or written to the questions before 交卷.
    EXPECT_EQ(text(*bank.db, "select 输入,答题状态 from t where id=?", {Value(single)}), "-|-\n");

    ASSERT_TRUE(s.handIn(memory::kDefaultRetention));
    EXPECT_TRUE(s.handedIn());
    EXPECT_DOUBLE_EQ(s.tally().score, 4);
    EXPECT_EQ(text(*bank.db, "select 用时,得分,满分,及格分,种子,交卷 is not null from 考试记录"), "60000|4|17|5|1|1\n");
    EXPECT_EQ(text(*bank.db, "select 序号,题号,得分,评判,输入,存疑 from 考试答题 order by 序号"),
              "1|" + std::to_string(single) + "|2|0|B|0\n" + "2|" + std::to_string(multi) + "|2|1|AD|0\n" + "3|" +
                  std::to_string(judge) + "|0|3||1\n" + "4|" + std::to_string(essay) + "|0|3||0\n");
    // The answered choice questions as a drill answer leaves them; the unanswered one
    // and the question-and-answer one (not yet self-marked) untouched.
    EXPECT_EQ(text(*bank.db, "select id,输入,答题状态,length(乱序方案)>0 from t order by id"),
              std::to_string(single) + "|B|0|1\n" + std::to_string(multi) + "|AD|1|1\n" + std::to_string(judge) +
                  "|-|-|-\n" + std::to_string(essay) + "|-|-|-\n");
    // And in the answer history, dated at the hand-in, with their memory states: the
    // right one rated 3, the partly right one 2.
    const std::string answers = "select 题号,评分,输入,用时,来源,时间=(select 交卷 from 考试记录) from 答题记录 order by id";
    EXPECT_EQ(text(*bank.db, answers),
              std::to_string(single) + "|3|B|1500|1|1\n" + std::to_string(multi) + "|2|AD|0|1|1\n");
    EXPECT_EQ(text(*bank.db, "select 题号,次数,错过 from 记忆状态 order by 题号"),
              std::to_string(single) + "|1|0\n" + std::to_string(multi) + "|1|0\n");

    // Self-marks: once, written to the question, and the score follows.
    ASSERT_TRUE(s.selfMark(3, true, memory::kDefaultRetention));
    ASSERT_TRUE(s.selfMark(3, false, memory::kDefaultRetention));  // a second mark changes nothing
    EXPECT_DOUBLE_EQ(s.tally().score, 14);
    EXPECT_EQ(text(*bank.db, "select 得分 from 考试记录"), "14\n");
    EXPECT_EQ(text(*bank.db, "select 答题状态,输入 from t where id=?", {Value(essay)}), "0|-\n");
    // Recorded once, as the drill records a rated question-and-answer question: no input.
    EXPECT_EQ(text(*bank.db, answers + " desc limit 1"), std::to_string(essay) + "|3|-|0|1|1\n");
    EXPECT_EQ(text(*bank.db, "select count(*) from 答题记录"), "3\n");

    auto history = ExamSession::history(*bank.db);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_TRUE(history->front().passed());
    EXPECT_EQ(*ExamSession::unfinishedExam(*bank.db), 0);
}

TEST(ExamSession, AHandInThatCannotRecordItsAnswersWritesNothing) {
    BankFixture bank;
    const auto wrong = bank.add({"一", 0, "单选", {"a", "b", "c"}, "B", ""});
    ExamSettings settings;
    settings.counts = {1, 0, 0, 0};
    auto paper = drawPaper(*bank.db, settings, 1, DisplaySettings());
    ASSERT_TRUE(paper) << paper.message();
    auto session = ExamSession::begin(*bank.db, *paper, settings);
    ASSERT_TRUE(session) << session.message();
    ExamSession& s = **session;
    ASSERT_TRUE(s.setInput(0, "C"));
    const std::string state = "select (select 交卷 is null from 考试记录),(select 评判 from 考试答题),"
                              "(select coalesce(答题状态,'-') from t),(select count(*) from 答题记录),"
                              "(select count(*) from 记忆状态)";
    ASSERT_EQ(text(*bank.db, state), "1|-|-|0|0\n");

    ASSERT_TRUE(bank.db->execute("create trigger full before insert on 记忆状态 begin select raise(abort,'磁盘已满'); end"));
    const Status failed = s.handIn(memory::kDefaultRetention);
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.message().find("磁盘已满"), std::string::npos) << failed.message();
    EXPECT_FALSE(s.handedIn());
    EXPECT_EQ(text(*bank.db, state), "1|-|-|0|0\n");

    // Once it can, the same hand-in writes the marks, the question and the history together.
    ASSERT_TRUE(bank.db->execute("drop trigger full"));
    ASSERT_TRUE(s.handIn(memory::kDefaultRetention));
    EXPECT_EQ(text(*bank.db, state), "0|2|1|1|1\n");
    EXPECT_EQ(text(*bank.db, "select 题号,评分,输入,来源 from 答题记录"), std::to_string(wrong) + "|1|C|1\n");
    // A miss in an exam puts the question into the drill's 错题本.
    EXPECT_EQ(text(*bank.db, "select 错过,连对 from 记忆状态"), "1|0\n");
}

TEST(ExamSession, AnExamKilledMidwayContinuesWithItsAnswersAndTime) {
    BankFixture bank;
    for (int i = 0; i < 40; ++i) bank.add({"一", 0, "题" + std::to_string(i), {"a", "b", "c", "d"}, "A", ""});
    ExamSettings settings;
    settings.counts = {40, 0, 0, 0};
    settings.minutes = 30;
    const std::string path = bank.dir.file(kBankFileName);
    bank.db.reset();

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program sitting the exam: answers question k with letter k mod 4, one by
        // one, and says how far it got; it never hands in.
        ::close(pipeFds[0]);
        auto db = Database::open(path);
        auto paper = db ? drawPaper(**db, settings, 99, DisplaySettings()) : Result<Paper>(Status::Error("no bank"));
        auto session = paper ? ExamSession::begin(**db, *paper, settings) : Result<std::unique_ptr<ExamSession>>(paper.status());
        if (!session) ::_exit(3);
        for (size_t k = 0; k < 40; ++k) {
            (*session)->setUsedMillis(static_cast<std::int64_t>(k + 1) * 1000);
            if (!(*session)->setInput(k, std::string(1, static_cast<char>('A' + k % 4)))) ::_exit(4);
            const char done = 1;
            if (::write(pipeFds[1], &done, 1) != 1) ::_exit(5);
        }
        for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    char done;
    int answered = 0;
    while (answered < 25 && ::read(pipeFds[0], &done, 1) == 1) ++answered;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);

    bank.reopen();
    auto id = ExamSession::unfinishedExam(*bank.db);
    ASSERT_TRUE(id);
    ASSERT_NE(*id, 0);
    auto session = ExamSession::load(*bank.db, *id);
    ASSERT_TRUE(session) << session.message();
    const ExamSession& s = **session;
    EXPECT_FALSE(s.handedIn());
    ASSERT_EQ(s.paper().questions.size(), 40u);
    // Every answer it reported is there, each with the time used when it was given; an
    // answer written but not yet reported may be there too.
    int kept = 0;
    for (size_t k = 0; k < 40; ++k) {
        if (s.answers()[k].input.empty()) continue;
        EXPECT_EQ(s.answers()[k].input, std::string(1, static_cast<char>('A' + k % 4))) << k;
        ++kept;
    }
    EXPECT_GE(kept, answered);
    EXPECT_GE(s.usedMillis(), static_cast<std::int64_t>(answered) * 1000);
    EXPECT_EQ(*s.remainingMillis(), 30 * 60000 - s.usedMillis());
    EXPECT_EQ(s.paper().seed, 99u);
    EXPECT_EQ(s.settings().minutes, 30);
    EXPECT_EQ(text(*bank.db, "pragma integrity_check"), "ok\n");

    // Handed in after the kill, it records every kept answer once.
    ASSERT_TRUE((*session)->handIn(memory::kDefaultRetention));
    EXPECT_EQ(text(*bank.db, "select count(*),count(distinct 题号),min(来源),max(来源) from 答题记录"),
              std::to_string(kept) + "|" + std::to_string(kept) + "|1|1\n");
}
