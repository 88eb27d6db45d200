// bramel-cli exam-paper: a paper drawn by the folder's Exam settings, written as a
// document that python-docx, an independent reader, reads back as a clean exam with
// its answers after a page break; the seed it prints draws the same paper again.
#include <gtest/gtest.h>

#include "base/AtomicFile.h"
#include "support/BankFixture.h"
#include "support/CliRun.h"
#include "support/PythonScript.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// One line per paragraph: "P" when it starts a new page, "C" when centred, then its text.
const char* const kDump = R"PY(
import sys, docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
for p in docx.Document(sys.argv[1]).paragraphs:
    mark = ("P" if p.paragraph_format.page_break_before else "") + ("C" if p.alignment == WD_ALIGN_PARAGRAPH.CENTER else "")
    print(mark + "|" + p.text)
)PY";

// Dumps the written document through python-docx, so the paper is checked by a reader outside the
// program.
std::string readBack(const TempDir& dir, const std::string& docx) { return pythonReading(dir, kDump, docx); }

// The seed from the command's last line "种子 N".
std::string seedOf(const std::string& out) {
    const size_t at = out.rfind("种子 ");
    // "种子 " takes 7 bytes in UTF-8, so the digits start at at+7. For "种子 7\n" the newline is at
    // at+8, which gives a length of 1 and the result "7". With no later newline, find returns npos
    // and substr takes everything to the end.
    return at == std::string::npos ? "" : out.substr(at + std::string("种子 ").size(), out.find('\n', at) - at - 7);
}

}  // namespace

TEST(CliExamPaper, WritesTheDrawnPaperWithItsAnswersAtTheEnd) {
    BankFixture bank;
    // One question of each type at 3, 5, 2 and 10 points adds up to the "满分 20 分" in the expected
    // header.
    ASSERT_TRUE(IniFile(bank.dir.file(kSettingsFileName), "Exam")
                    .writeAll({{"Single", "1"}, {"Multi", "1"}, {"Judge", "1"}, {"Essay", "1"}, {"SinglePoints", "3"},
                               {"MultiPoints", "5"}, {"JudgePoints", "2"}, {"EssayPoints", "10"}, {"Minutes", "45"},
                               {"PassMark", "12"}}));
    // The second field is the type: 0 single, 1 multiple, 2 true/false, 3 question and answer.
    // These match sections 一 to 四 of the paper.
    bank.add({"一", 0, "首都是？", {"北京", "上海", "广州"}, "A", "常识"});
    // An empty explanation gives no "解析" line under this answer in the answer section.
    bank.add({"一", 1, "哪些是偶数？", {"1", "2", "3", "4"}, "BD", ""});
    bank.add({"二", 2, "水是湿的。", {}, "对", ""});
    bank.add({"二", 3, "简述雨的成因。", {}, "水汽凝结", "见课本"});

    // A fixed seed keeps the draw and its order stable, so the whole dump can be compared exactly.
    const CliRun run = runCli(bank.dir, "exam-paper --seed 7 paper.docx");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "已把 4 道题的试卷写到 paper.docx\n种子 7\n");
    // The question-and-answer item is followed by five lines of 90 underscores for writing the
    // answer.
    const std::string line(90, '_');
    // The answers start on a new page ("P") under a centred heading, and the dump ends with an
    // empty paragraph.
    EXPECT_EQ(readBack(bank.dir, bank.dir.file("paper.docx")),
              "C|模拟考试\n"
              "C|满分 20 分　时间 45 分钟　及格 12 分　共 4 题\n"
              "C|姓名：____________　　得分：____________\n"
              "|一、单选题（每题 3 分，共 3 分）\n"
              "|1.首都是？\n|A.北京\n|B.上海\n|C.广州\n"
              "|二、多选题（每题 5 分，共 5 分）\n"
              "|2.哪些是偶数？\n|A.1\n|B.2\n|C.3\n|D.4\n"
              "|三、判断题（每题 2 分，共 2 分）\n"
              "|3.水是湿的。\n"
              "|四、问答题（每题 10 分，共 10 分）\n"
              "|4.简述雨的成因。\n|" + line + "\n|" + line + "\n|" + line + "\n|" + line + "\n|" + line + "\n"
              "PC|答案与解析\n"
              "|一、单选题\n|1.答案：A\n|解析：常识\n"
              "|二、多选题\n|2.答案：BD\n"
              "|三、判断题\n|3.答案：对\n"
              "|四、问答题\n|4.答案：水汽凝结\n|解析：见课本\n|\n");
}

TEST(CliExamPaper, ThePrintedSeedDrawsThePaperAgain) {
    BankFixture bank;
    // Five single-choice questions are drawn from 30, so the draw has real freedom and only the
    // seed can make two papers match.
    ASSERT_TRUE(IniFile(bank.dir.file(kSettingsFileName), "Exam")
                    .writeAll({{"Single", "5"}, {"Multi", "0"}, {"Judge", "0"}, {"Essay", "0"}}));
    for (int i = 0; i < 30; ++i) bank.add({"一", 0, "题" + std::to_string(i), {"甲", "乙", "丙"}, "A", ""});

    // Without --seed the command picks its own seed and still prints it.
    const CliRun first = runCli(bank.dir, "exam-paper a.docx");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string seed = seedOf(first.out);
    ASSERT_FALSE(seed.empty()) << first.out;
    const CliRun again = runCli(bank.dir, "exam-paper --seed " + seed + " b.docx");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(seedOf(again.out), seed);
    // Two runs with the same seed must give identical paragraphs, marks included.
    EXPECT_EQ(readBack(bank.dir, bank.dir.file("a.docx")), readBack(bank.dir, bank.dir.file("b.docx")));
}

TEST(CliExamPaper, FailuresAndBadArguments) {
    BankFixture bank;
    // Default Exam settings ask for more questions than this one-question bank holds, which the
    // last case expects. That case's message names only the three short types.
    bank.add({"一", 0, "只有一题", {"甲", "乙", "丙"}, "A", ""});
    const struct {
        const char* args;
        int exitCode;
        const char* errPart;
    } cases[] = {
        {"exam-paper", 2, "缺少要写入的文件"},
        {"exam-paper a.docx b.docx", 2, "只能写入一个文件"},
        {"exam-paper --seed", 2, "--seed 后缺少种子"},
        {"exam-paper --seed -3 a.docx", 2, "种子应为非负整数"},
        {"exam-paper --seed 9x a.docx", 2, "种子应为非负整数"},
        {"exam-paper --open a.docx", 2, "未知的选项"},
        {"exam-paper a.docx", 1, "可抽的题目不够：单选题要 20 道，只有 1 道；多选题要 10 道，只有 0 道；判断题要 10 道，只有 0 道。"},
    };
    // Argument errors exit with 2 and a draw that cannot be met exits with 1. In every case
    // nothing goes to stdout and no a.docx is left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = runCli(bank.dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
        EXPECT_FALSE(readWholeFile(bank.dir.file("a.docx")).has_value());
    }
}
