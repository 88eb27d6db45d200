// bramel-cli import in a working folder: the message and exit code of each outcome,
// the judgement words of the folder's settings, and a bank left alone on failure.
#include <gtest/gtest.h>

#include "base/AtomicFile.h"
#include "formats/SheetFiles.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

struct CliRun {
    int exitCode;
    std::string out, err;
};

CliRun cli(const TempDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.path() + "' && ASAN_OPTIONS=detect_leaks=0 '" BRAMEL_BINARY_DIR
                                "/bramel-cli' " + args + " >out.txt 2>err.txt";
    const int rc = runCommand(command);
    return {rc, readWholeFile(dir.file("out.txt")).value_or(""), readWholeFile(dir.file("err.txt")).value_or("")};
}

long long count(Database& db) { return db.scalar("select count(*) from t")->toInt(); }

}  // namespace

TEST(CliImport, ImportsIntoTheBankOfTheWorkingFolderWithItsJudgementWords) {
    BankFixture bank;
    ASSERT_TRUE(bank.ini.writeInteger("RightError", 1));  // 正确 / 错误
    bank.add({"旧", 3, "old", {}, "x", ""});
    writeXlsx(bank.dir.file("q.xlsx"), {{"h"}, {"一", "q1", "对"}, {"一", "q2", "B", "", "a", "b", "c"}});

    CliRun run = cli(bank.dir, "import q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "已成功导入 2 条记录！\n");
    EXPECT_EQ(count(*bank.db), 3);
    EXPECT_EQ(bank.db->scalar("select 答案 from t where 题干='q1'")->toText(), "正确");

    run = cli(bank.dir, "import --replace q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(count(*bank.db), 2);
}

TEST(CliImport, CreatesTheBankWhenTheFolderHasNone) {
    TempDir dir;
    writeXlsx(dir.file("q.xlsx"), {{"h"}, {"一", "q1", "对"}});
    const CliRun run = cli(dir, "import q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto db = Database::open(dir.file(kBankFileName));
    ASSERT_TRUE(db) << db.message();
    EXPECT_EQ(count(**db), 1);
}

TEST(CliImport, FailureNamesTheRowAndLeavesTheBankUnchanged) {
    for (const char* args : {"import bad.xlsx", "import --replace bad.xlsx"}) {
        SCOPED_TRACE(args);
        BankFixture bank;
        bank.add({"旧", 3, "old", {}, "x", ""});
        SheetRows rows = {{"h", "", "", "", "", "", "", "", "", "", "", "|"}};
        for (int i = 2; i <= 6; ++i) rows.push_back({"一", "q", "A", "", "a|b"});
        rows.push_back({"一", "q7", "A", "", "1|2|3|4|5|6|7"});
        writeXlsx(bank.dir.file("bad.xlsx"), rows);

        const CliRun run = cli(bank.dir, args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("在导入到第7行时发生错误，请检查!！\n", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("超过 6 个"), std::string::npos) << run.err;
        EXPECT_EQ(count(*bank.db), 1);
    }
}

TEST(CliImport, BadArgumentsShowTheUsage) {
    TempDir dir;
    writeFile(dir.file("q.csv"), "h\n一,q,y\n");
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"", "用法"},
        {"import", "缺少要导入的文件"},
        {"import missing.xlsx", "找不到文件 missing.xlsx"},
        {"import --force q.csv", "未知的选项 --force"},
        {"import q.csv q.csv", "只能导入一个文件"},
        {"export q.csv", "未知的命令 export"},
        {"import .", "找不到文件 ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = cli(dir, c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("用法: bramel-cli import [--replace] 文件"), std::string::npos);
    }
    EXPECT_FALSE(readWholeFile(dir.file(kBankFileName)));  // no bank was made for a usage error
}
