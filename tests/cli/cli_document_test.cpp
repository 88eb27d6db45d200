// bramel-cli import and import --check on documents: a GBK text file a teacher typed
// imports; one with a question the rules cannot read lists it and writes nothing unless
// --skip-bad is given.
#include <gtest/gtest.h>

#include "base/Gbk.h"
#include "support/BankFixture.h"
#include "support/CliRun.h"

using namespace bramel;
using namespace bramel::test;

namespace {

long long count(Database& db) { return db.scalar("select count(*) from t")->toInt(); }

const std::string kGoodThenBad =
    "第一章 地理\n"
    "1、中国的首都是（ A ）\n"
    "A.北京  B.上海  C.广州\n"
    "2、地球是圆的。（√）\n"
    "3、选项太多的题\n"
    "A.1\nB.2\nC.3\nD.4\nE.5\nF.6\nG.7\n"
    "答案：G\n";

TEST(CliDocumentImport, UnreadableQuestionsStopTheImportUnlessSkipped) {
    BankFixture bank;
    bank.add({"旧", 3, "old", {}, "x", ""});
    writeFile(bank.dir.file("题库.txt"), *gbk::fromUtf8(kGoodThenBad));

    CliRun run = runCli(bank.dir, "import --check 题库.txt");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "第2段\t单选\t答案：A\t3 个选项\n第4段\t判断\t答案：对\t0 个选项\n");
    EXPECT_NE(run.err.find("第5段“3、选项太多的题”：选项超过 6 个"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--skip-bad"), std::string::npos) << run.err;

    run = runCli(bank.dir, "import --check --skip-bad 题库.txt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("2 条可导入，0 条警告，跳过 1 道无法识别的题目\n"), std::string::npos) << run.out;

    run = runCli(bank.dir, "import --replace 题库.txt");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("选项超过 6 个"), std::string::npos) << run.err;
    EXPECT_EQ(count(*bank.db), 1);  // not even emptied

    run = runCli(bank.dir, "import --replace --skip-bad 题库.txt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "已成功导入 2 条记录！\n跳过了 1 道无法识别的题目\n");
    auto rows = bank.db->rows("select 纲要, 题型, 题干, 答案, A, C from t order by id");
    ASSERT_TRUE(rows) << rows.message();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0][0].toText(), "第一章 地理");
    EXPECT_EQ((*rows)[0][1].toInt(), 0);
    EXPECT_EQ((*rows)[0][2].toText(), "中国的首都是（ ）");
    EXPECT_EQ((*rows)[0][3].toText(), "A");
    EXPECT_EQ((*rows)[0][5].toText(), "广州");
    EXPECT_EQ((*rows)[1][1].toInt(), 2);
    EXPECT_EQ((*rows)[1][3].toText(), "对");
}

// A .txt that holds no question is still the CSV text it always was.
TEST(CliDocumentImport, TextWithoutQuestionsIsReadAsCsv) {
    BankFixture bank;
    writeFile(bank.dir.file("q.txt"), "纲要,题干,答案\n一,q1,对\n");
    const CliRun run = runCli(bank.dir, "import q.txt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(count(*bank.db), 1);
}

}  // namespace
