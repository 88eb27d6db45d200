// bramel-cli export-word in a working folder: scope and judgement words from the
// folder's settings, the message and exit code of each outcome.
#include <gtest/gtest.h>

#include "base/AtomicFile.h"
#include "support/BankFixture.h"
#include "support/CliRun.h"

using namespace bramel;
using namespace bramel::test;

TEST(CliExportWord, WritesTheScopeOfTheSettingsWithTheirJudgementWords) {
    BankFixture bank;
    ASSERT_TRUE(bank.ini.writeAll({{"RightError", "1"}, {"dtfw", "8"}}));  // 正确 / 错误, true judgements
    bank.add({"", 2, "q1", {}, "正确", ""});
    bank.add({"", 2, "q2", {}, "对", ""});
    bank.add({"", 2, "q3", {}, "错误", ""});

    const CliRun run = runCli(bank.dir, "export-word out.docx");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "已导出 2 道题到 out.docx\n");  // 对 means what 正确 means
    EXPECT_EQ(readWholeFile(bank.dir.file("out.docx")).value_or("").substr(0, 2), "PK");
}

TEST(CliExportWord, FailuresAndBadArguments) {
    BankFixture bank;
    const struct {
        const char* args;
        int exitCode;
        const char* errPart;
    } cases[] = {
        {"export-word", 2, "缺少要写入的文件"},
        {"export-word a.docx b.docx", 2, "只能写入一个文件"},
        {"export-word --open a.docx", 2, "只能写入一个文件"},
        {"export-word --open", 2, "未知的选项"},
        {"export-word missing/a.docx", 1, "missing/a.docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = runCli(bank.dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }

    // Exporting reads a bank; a folder without one gets none made.
    TempDir empty;
    const CliRun run = runCli(empty, "export-word a.docx");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("找不到题库文件 qbk.db"), std::string::npos) << run.err;
    EXPECT_FALSE(readWholeFile(empty.file(kBankFileName)).has_value());
    EXPECT_FALSE(readWholeFile(empty.file("a.docx")).has_value());
}
