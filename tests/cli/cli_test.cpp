// bramel-cli import and import --check in a working folder: the message and exit code
// of each outcome, the judgement words of the folder's settings, and a bank left alone
// on failure.
#include <gtest/gtest.h>

#include "base/AtomicFile.h"
#include "drill/DrillSession.h"
#include "formats/sheet/SheetFiles.h"
#include "settings/DisplaySettings.h"
#include "support/BankFixture.h"
#include "support/CliRun.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Counts the rows of table t, where the questions are kept.
long long count(Database& db) { return db.scalar("select count(*) from t")->toInt(); }

}  // namespace

TEST(CliImport, ImportsIntoTheBankOfTheWorkingFolderWithItsJudgementWords) {
    BankFixture bank;
    ASSERT_TRUE(bank.ini.writeInteger("RightError", 1));  // 正确 / 错误
    bank.add({"旧", 3, "old", {}, "x", ""});
    // The first sheet row is a header and is not imported; 对 in q1 is a judgement answer, stored
    // as 正确 under RightError=1, and q2 carries three options.
    writeXlsx(bank.dir.file("q.xlsx"), {{"h"}, {"一", "q1", "对"}, {"一", "q2", "B", "", "a", "b", "c"}});

    CliRun run = runCli(bank.dir, "import q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The message counts only the two new rows; the old question stays, making three.
    EXPECT_EQ(run.out, "已成功导入 2 条记录！\n");
    EXPECT_EQ(count(*bank.db), 3);
    EXPECT_EQ(bank.db->scalar("select 答案 from t where 题干='q1'")->toText(), "正确");

    // --replace drops the old question before importing, leaving just the two sheet rows.
    run = runCli(bank.dir, "import --replace q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(count(*bank.db), 2);
}

TEST(CliImport, UpdateRewritesMatchingQuestionsInPlaceKeepingIdsFlagsAndRecords) {
    BankFixture bank;
    const auto q1 = bank.add({"旧章", 0, "q1", {"a", "b", "c"}, "A", ""});    // answer changes
    const auto q2 = bank.add({"旧章", 1, " q2 ", {"a", "b", "c"}, "AB", ""});  // options change, stem blanks
    const auto q3 = bank.add({"一", 3, "q3", {}, "text", "why"});              // stays as it is
    const auto q4 = bank.add({"一", 3, "q1", {}, "x", ""});                    // same stem, other type
    // Every row gets 收藏, 标记, 答题状态, 输入 and 乱序方案 values, so the expected rows show which of them an
    // update keeps.
    ASSERT_TRUE(bank.db->execute("update t set 收藏=1,标记=1,答题状态=1,输入='B',乱序方案='312'"));
    writeXlsx(bank.dir.file("q.xlsx"), {{"h"},
                                        {"一", "q1", "B", "新解析", "a", "b", "c"},
                                        {"一", "q2", "ABD", "", "a", "b", "c", "d"},
                                        {"一", "q3", "text", "why"},
                                        {"一", "q5", "对"}});

    const CliRun run = runCli(bank.dir, "import --update q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Of four sheet rows, q5 is new, q1 and q2 are updated and q3 is unchanged; the total of three
    // counts only new and updated rows.
    EXPECT_EQ(run.out, "已成功导入 3 条记录！（新增 1 条，更新 2 条，1 条未变）\n");
    // coalesce turns NULL into '' or '-', so a cleared value differs from an empty one in the
    // joined line.
    const auto rows = bank.db->rows(
        "select id,纲要,题干,答案,coalesce(解析,''),coalesce(D,''),收藏,标记,coalesce(答题状态,'-'),输入,乱序方案,"
        "coalesce(全选数量,'-') from t order by id");
    ASSERT_TRUE(rows) << rows.message();
    std::vector<std::string> got;
    for (const auto& row : *rows) {
        std::string line;
        for (const Value& v : row) line += v.toText() + "|";
        got.push_back(line);
    }
    // Updated rows take the sheet's 纲要 一 and keep 收藏, 标记, 输入 and 乱序方案; only q2 gains 全选数量 4; the
    // new q5 gets the id after q4 and none of the set values.
    const std::vector<std::string> expected = {
        std::to_string(q1) + "|一|q1|B|新解析||1|1|-|B|312|-|",       // judged against the old answer: status cleared
        std::to_string(q2) + "|一| q2 |ABD||d|1|1|-|B|312|4|",       // its stem as it was; new option D
        std::to_string(q3) + "|一|q3|text|why||1|1|1|B|312|-|",      // unchanged
        std::to_string(q4) + "|一|q1|x|||1|1|1|B|312|-|",             // another type: not matched
        std::to_string(q4 + 1) + "|一|q5|对|||0|0|-|||-|"};
    EXPECT_EQ(got, expected);
}

TEST(CliImport, CreatesTheBankWhenTheFolderHasNone) {
    TempDir dir;
    writeXlsx(dir.file("q.xlsx"), {{"h"}, {"一", "q1", "对"}});
    const CliRun run = runCli(dir, "import q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The bank file now exists in the folder and holds the one imported row.
    auto db = Database::open(dir.file(kBankFileName));
    ASSERT_TRUE(db) << db.message();
    EXPECT_EQ(count(**db), 1);
}

TEST(CliImport, FailureNamesTheRowAndLeavesTheBankUnchanged) {
    // A plain import and --replace must both fail at the same row and keep the old question.
    for (const char* args : {"import bad.xlsx", "import --replace bad.xlsx"}) {
        SCOPED_TRACE(args);
        BankFixture bank;
        bank.add({"旧", 3, "old", {}, "x", ""});
        SheetRows rows = {{"h", "", "", "", "", "", "", "", "", "", "", "|"}};
        // Rows 2 to 6 are valid with two options each; row 7 has seven, which the error reports as
        // more than 6.
        for (int i = 2; i <= 6; ++i) rows.push_back({"一", "q", "A", "", "a|b"});
        rows.push_back({"一", "q7", "A", "", "1|2|3|4|5|6|7"});
        writeXlsx(bank.dir.file("bad.xlsx"), rows);

        const CliRun run = runCli(bank.dir, args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // rfind with position 0 checks that the message starts with the row line.
        EXPECT_EQ(run.err.rfind("在导入到第7行时发生错误，请检查!！\n", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("超过 6 个"), std::string::npos) << run.err;
        // The five valid rows before the failure are not kept either.
        EXPECT_EQ(count(*bank.db), 1);
    }
}

TEST(CliImport, AFileThatIsNoWorkbookFailsAndEmptiesNothing) {
    BankFixture bank;
    bank.add({"旧", 3, "old", {}, "x", ""});
    writeFile(bank.dir.file("README.md"), "# Bramel\n\nA drill tool, for exam banks.\n");
    const CliRun run = runCli(bank.dir, "import --replace README.md");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The file fails before any row is read, so row 0 is named, and --replace empties nothing.
    EXPECT_EQ(run.err.rfind("在导入到第0行时发生错误，请检查!！\n", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("不是工作簿：支持 .xlsx、.xls、.ods、.csv、.tsv、.txt"), std::string::npos) << run.err;
    EXPECT_EQ(count(*bank.db), 1);
}

// Reading one of the bank's own files as a source would close it behind SQLite's back
// and drop the bank's locks; it is refused before it is opened.
TEST(CliImport, TheBankItselfIsNoSource) {
    BankFixture bank;
    bank.add({"旧", 3, "old", {}, "x", ""});
    // The bank file and both SQLite side files are refused, also when given as ./qbk.db-wal, and
    // the message repeats the argument as written.
    for (const char* source : {"qbk.db", "./qbk.db-wal", "qbk.db-shm"}) {
        SCOPED_TRACE(source);
        const CliRun run = runCli(bank.dir, std::string("import --replace ") + source);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(std::string("不能从题库自己的文件导入：") + source), std::string::npos) << run.err;
        EXPECT_EQ(count(*bank.db), 1);
    }
}

// What scripts/run gives a newcomer in demo/: a first drill over the whole sample bank,
// every type, as the loader reads the folder's settings.
TEST(DemoFolder, FirstDrillShowsEverySampleQuestion) {
    TempDir dir;
    const std::string folder = dir.file("demo");
    // Seeds the demo folder with the built CLI; leak detection is off for this run and its output
    // is discarded.
    ASSERT_EQ(runCommand("ASAN_OPTIONS=detect_leaks=0 '" BRAMEL_SOURCE_DIR "/scripts/seed-demo' '" BRAMEL_BINARY_DIR
                         "/bramel-cli' '" + folder + "' >/dev/null"),
              0);
    auto db = Database::open(folder + "/" + kBankFileName);
    ASSERT_TRUE(db) << db.message();
    const DisplaySettings settings = readDisplaySettings(IniFile(folder + "/" + kSettingsFileName));
    DrillSession session(**db);
    ASSERT_TRUE(session.start(settings));
    // All twelve questions, of four types, make up the first drill.
    EXPECT_EQ(session.drillSet()->recordCount(), 12);
    EXPECT_EQ(count(**db), 12);
    auto types = (*db)->scalar("select count(distinct 题型) from t");
    EXPECT_EQ(types->toInt(), 4);
}

TEST(CliImport, BadArgumentsShowTheUsage) {
    TempDir dir;
    writeFile(dir.file("q.csv"), "h\n一,q,y\n");
    // Each case pairs the arguments with a piece of the message expected on stderr.
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"", "用法"},
        {"import", "缺少要导入的文件"},
        {"import missing.xlsx", "找不到文件 missing.xlsx"},
        {"import --force q.csv", "未知的选项 --force"},
        {"import q.csv q.csv", "只能导入一个文件"},
        {"convert q.csv", "未知的命令 convert"},
        {"import .", "找不到文件 ."},
        {"import --replace --update q.csv", "--replace 与 --update 不能同用"},
        {"import --check --update q.csv", "--check 什么也不写，不能与 --update 同用"},
    };
    // Every usage error exits with 2 and prints the import usage line besides its own message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = runCli(dir, c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("用法: bramel-cli import [--replace | --update] [--skip-bad] 文件"), std::string::npos);
    }
    EXPECT_FALSE(readWholeFile(dir.file(kBankFileName)));  // no bank was made for a usage error
}

TEST(CliStats, PrintsTheChosenCountAsATabSeparatedTableHeaderFirst) {
    BankFixture bank;
    bank.add({"一", 0, "q1", {"a", "b", "c"}, "A", ""});
    bank.add({"二\t章", 2, "q2", {}, "对", ""});
    // 答题状态=0 shows q1 as done and not wrong in the expected row, while q2, with no state, has an
    // empty rate.
    ASSERT_TRUE(bank.db->execute("update t set 答题状态=0 where 题干='q1'"));
    const std::string byType = "题型\t数量\t已做\t做错\t正确率\n单选\t1\t1\t0\t100.0%\n判断\t1\t0\t0\t\n";
    // The default mode, mode 0 and 题型 all group by type.
    const struct { const char* args; std::string out; } cases[] = {
        {"stats", byType},
        {"stats 0", byType},
        {"stats 题型", byType},
        // A tab inside a cell would split it: it prints as a space.
        {"stats 纲要-题型", "纲要\t题型\t数量\t已做\t做错\t正确率\n一\t单选\t1\t1\t0\t100.0%\n二 章\t判断\t1\t0\t0\t\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(bank.dir, c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
}

TEST(CliStats, BadModeIsAUsageErrorAndAFolderWithoutABankGetsNone) {
    BankFixture bank;
    // A mode out of range, an unknown word and an extra argument each print the stats usage with
    // exit 2.
    for (const char* args : {"stats 4", "stats 统计", "stats 0 1"}) {
        const CliRun run = runCli(bank.dir, args);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_NE(run.err.find("bramel-cli stats"), std::string::npos) << args;  // the usage
    }
    TempDir empty;
    // Without a bank, stats fails with 1, prints nothing and creates no bank file.
    const CliRun run = runCli(empty, "stats");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(readWholeFile(empty.file(kBankFileName)));
}

TEST(CliImportCheck, PrintsEachRowAndTheTotalsAndWritesNothing) {
    TempDir dir;
    writeFile(dir.file(kSettingsFileName), "[Option]\nRightError=1\n");  // 正确 / 错误
    // A four-option single choice, a judgement, a two-line answer, and a three-option single
    // choice whose answer E has no option and whose stem repeats row 2.
    writeXlsx(dir.file("q.xlsx"), {{"h"},
                                   {"一", "首都？", "B", "", "北京", "上海", "广州", "深圳"},
                                   {"一", "地球是圆的", "对"},
                                   {"一", "简述。", "要点\n第二点"},
                                   {"一", "首都？", "E", "", "北京", "上海", "广州"}});
    CliRun run = runCli(dir, "import --check q.xlsx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Row numbers count the header as row 1; a newline in an answer prints as ↵; warnings follow
    // their row after a tab, and the total counts importable rows and warnings.
    EXPECT_EQ(run.out,
              "第2行\t单选\t答案：B\t4 个选项\n"
              "第3行\t判断\t答案：正确\t0 个选项\n"
              "第4行\t问答\t答案：要点↵第二点\t0 个选项\n"
              "第5行\t单选\t答案：E\t3 个选项\n"
              "\t警告：答案中的 E 指向空选项\n"
              "\t警告：题干与第2行相同\n"
              "4 条可导入，2 条警告\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(readWholeFile(dir.file(kBankFileName)));  // no bank made, none needed

    // Row 2 is fine and row 3 has seven options, so the row before the failure is still printed
    // and the error goes to stderr.
    SheetRows rows = {{"h", "", "", "", "", "", "", "", "", "", "", "|"}, {"一", "q", "A", "", "a|b|c"},
                      {"一", "q7", "A", "", "1|2|3|4|5|6|7"}};
    writeXlsx(dir.file("bad.xlsx"), rows);
    run = runCli(dir, "import --check bad.xlsx");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "第2行\t单选\t答案：A\t3 个选项\n");
    EXPECT_EQ(run.err.rfind("在导入到第3行时发生错误，请检查!！\n", 0), 0u) << run.err;

    // --check with --replace is a usage error with exit 2 and still makes no bank.
    run = runCli(dir, "import --check --replace q.xlsx");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("不能与 --replace 同用"), std::string::npos) << run.err;
    EXPECT_FALSE(readWholeFile(dir.file(kBankFileName)));
}
