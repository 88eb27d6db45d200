// bramel-cli export in a working folder: each kind in both formats with the folder's
// judgement words, the message and exit code of each outcome, and an existing file left
// as it was when the export fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "support/BankFixture.h"
#include "support/CliRun.h"
#include "support/SheetReadBack.h"

using namespace bramel;
using namespace bramel::test;

namespace {

void seed(BankFixture& bank) {
    // q4 is stored with 对, not with these words.
    ASSERT_TRUE(bank.ini.writeInteger("RightError", 1));  // 正确 / 错误
    bank.add({"一", 1, "q1", {"a", "b", "c"}, "ABC", ""});
    bank.add({"一", 2, "q2", {}, "正确", ""});
    bank.add({"二", 2, "q3", {}, "错误", ""});
    bank.add({"二", 2, "q4", {}, "对", ""});
    // The option counts are filled so that q1, with all three options as its answer, is found by
    // all-choice.
    for (const char* count : statements::kOptionCounts) ASSERT_TRUE(bank.db->execute(count));
}

}  // namespace

TEST(CliExport, EachKindInBothFormats) {
    BankFixture bank;
    seed(bank);
    const struct {
        const char* args;
        const char* file;
        const char* sheet;
        std::vector<std::string> stems;  // column 1 below the header
    } cases[] = {
        {"export grid g", "g.xls", "题库管理", {"q1", "q2", "q3", "q4"}},
        {"export grid g.xlsx", "g.xlsx", "题库管理", {"q1", "q2", "q3", "q4"}},
        {"export template t.xls", "t.xls", "Bramel", {"一", "一", "二", "二"}},
        {"export template t.xlsx", "t.xlsx", "Bramel", {"一", "一", "二", "二"}},
        {"export wrong-judgement w", "w", "Bramel", {"q3"}},
        {"export wrong-judgement w.xlsx", "w.xlsx", "Bramel", {"q3"}},
        {"export right-judgement r.xls", "r.xls", "Bramel", {"q2", "q4"}},  // 对 means 正确
        {"export right-judgement r.xlsx", "r.xlsx", "Bramel", {"q2", "q4"}},
        {"export all-choice a.xls", "a.xls", "Bramel", {"q1"}},
        {"export all-choice a.xlsx", "a.xlsx", "Bramel", {"q1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The command runs in the fixture's folder, so relative file names land there.
        const CliRun run = runCli(bank.dir, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "数据已成功导出!\n");
        // "w" is an .xls under the name as given: copy it where the reader sees the format.
        std::string path = bank.dir.file(c.file);
        if (std::string(c.file) == "w") {
            writeFile(path + ".xls", readWholeFile(path).value_or(""));
            path += ".xls";
        }
        const ReadBack back = readBack(path);
        ASSERT_EQ(back.failure, "");
        EXPECT_EQ(back.sheetNames, std::vector<std::string>{c.sheet});
        std::vector<std::string> stems;
        // The first cell of each row after the header is collected. For the template that column
        // is 纲要, so its list holds outlines.
        for (size_t r = 1; r < back.rows.size(); ++r) stems.push_back(back.rows[r].at(0));
        EXPECT_EQ(stems, c.stems);
    }
}

TEST(CliExport, FailureKeepsTheOldFileAndExits1) {
    BankFixture bank;
    seed(bank);
    // The header is row 1 and q1 to q4 are rows 2 to 5, so this stem sits in row 6, column B of
    // the template.
    bank.add({"三", 3, std::string(40000, 'x'), {}, "答", ""});
    writeFile(bank.dir.file("old.xls"), "old bytes");
    CliRun run = runCli(bank.dir, "export template old.xls");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "导出出错!错误提示为：\n第 6 行 B 列的文字有 40000 个字符，超出了 Excel 单元格最多 32767 个字符的上限。\n");
    EXPECT_EQ(readWholeFile(bank.dir.file("old.xls")), "old bytes");

    // A folder the user may not write in. Root writes anywhere, so as root the command
    // runs as nobody, on a bank that nobody may use.
    ASSERT_TRUE(bank.db->execute("delete from t where 题型=3"));
    const std::string locked = bank.dir.file("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    writeFile(locked + "/old.xlsx", "old bytes");
    // Mode 0555 lets the folder be read but not written into.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    std::string prefix;
    // Uid and gid 65534 are used for nobody here. The folder and bank files are opened up so that
    // the command can still read the bank.
    if (::geteuid() == 0) {
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        ::chmod(bank.dir.path().c_str(), 0777);
        for (const char* f : {"qbk.db", "qbk.db-wal", "qbk.db-shm", "bramel.ini"}) ::chmod(bank.dir.file(f).c_str(), 0666);
    }
    run = runCli(bank.dir, "export grid locked/old.xlsx", prefix);
    EXPECT_EQ(run.exitCode, 1);
    // A match at position 0 means the error starts with the prefix. The system's cause that
    // follows is not compared.
    EXPECT_EQ(run.err.rfind("导出出错!错误提示为：\n无法写入文件 locked/old.xlsx：", 0), 0u) << run.err;
    EXPECT_EQ(readWholeFile(locked + "/old.xlsx"), "old bytes");
    ::chmod(locked.c_str(), 0755);
}

TEST(CliExport, BadArgumentsShowTheUsageAndAMissingBankIsNoneMade) {
    TempDir dir;
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"export", "缺少导出的种类和文件"},
        {"export grid", "缺少导出的文件"},
        {"export grids g.xls", "未知的导出种类 grids"},
        {"export grid a.xls b.xls", "参数太多"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = runCli(dir, c.args);
        // Argument errors exit with 2 and print the usage line.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("bramel-cli export 种类 文件"), std::string::npos);
    }
    // With no bank in the folder, the command exits with 1 and creates neither the bank nor the
    // workbook.
    const CliRun run = runCli(dir, "export template t.xls");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "找不到题库文件 qbk.db\n");
    EXPECT_FALSE(readWholeFile(dir.file(kBankFileName)));
    EXPECT_FALSE(readWholeFile(dir.file("t.xls")));
}

TEST(CliExport, NeverWritesOverTheBankItsJournalsOrTheSettings) {
    BankFixture bank;
    seed(bank);
    // A symbolic link and a hard link both reach qbk.db under workbook names.
    ASSERT_EQ(::symlink("qbk.db", bank.dir.file("link.xls").c_str()), 0);
    ASSERT_EQ(::link(bank.dir.file("qbk.db").c_str(), bank.dir.file("hard.xlsx").c_str()), 0);
    // The folder's own name lets a path leave the folder and come back into it.
    const std::string folderName = bank.dir.path().substr(bank.dir.path().rfind('/') + 1);
    // No workbook or document where the bank, its journals or the settings were (the
    // commands themselves may touch the journals: comparing their bytes says nothing).
    const auto noExportAmong = [&] {
        for (const char* name : {"qbk.db", "qbk.db-wal", "qbk.db-shm", "qbk.db-journal"}) {
            const std::string head = readWholeFile(bank.dir.file(name)).value_or("").substr(0, 4);
            // These are the first four bytes of a zip file, as in xlsx and docx, and of a compound
            // file, as in xls.
            if (head == "PK\x03\x04" || head == "\xD0\xCF\x11\xE0") return false;
        }
        return true;
    };
    const std::string settings = readWholeFile(bank.dir.file("bramel.ini")).value_or("");
    const struct {
        std::string args, target;
    } cases[] = {
        {"export template qbk.db", "qbk.db"},
        {"export template ./qbk.db", "./qbk.db"},
        {"export wrong-judgement qbk.db-wal", "qbk.db-wal"},
        {"export all-choice qbk.db-shm", "qbk.db-shm"},
        {"export right-judgement qbk.db-journal", "qbk.db-journal"},
        {"export template ../" + folderName + "/bramel.ini", "../" + folderName + "/bramel.ini"},
        {"export grid link.xls", "link.xls"},
        {"export template hard.xlsx", "hard.xlsx"},
        {"export-word qbk.db", "qbk.db"},
        {"export-word bramel.ini", "bramel.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = runCli(bank.dir, c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "不能导出到题库或设置文件：" + c.target + "\n");
        EXPECT_TRUE(noExportAmong());
        EXPECT_EQ(readWholeFile(bank.dir.file("bramel.ini")), settings);
        // No command may leave a rollback journal behind.
        EXPECT_FALSE(readWholeFile(bank.dir.file("qbk.db-journal")).has_value());
    }
    // The bank keeps its four questions and passes SQLite's integrity check.
    EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), 4);
    EXPECT_EQ(bank.db->scalar("pragma integrity_check")->toText(), "ok");
}

TEST(CliExport, AFailingWriteNamesItsCauseInChineseAndNothingElse) {
    BankFixture bank;
    // Three hundred questions make the output larger than the size limit below.
    for (int i = 0; i < 300; ++i) bank.add({"章", 0, "题 " + std::to_string(i), {"甲", "乙", "丙"}, "A", "解析"});
    // The files the command writes may not grow past a few blocks, as on a full disk;
    // the write then fails instead of the signal ending the process.
    const std::string limited = "sh -c 'trap \"\" XFSZ; ulimit -f 8; exec \"$0\" \"$@\"'";
    for (const char* name : {"big.xlsx", "big.xls"}) {
        SCOPED_TRACE(name);
        const CliRun run = runCli(bank.dir, std::string("export template ") + name, limited);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, std::string("导出出错!错误提示为：\n无法写入文件 ") + name + "：文件太大\n");
        // No file is left under the chosen name.
        EXPECT_FALSE(readWholeFile(bank.dir.file(name)).has_value());
    }
    const CliRun run = runCli(bank.dir, "export-word big.docx", limited);
    EXPECT_EQ(run.exitCode, 1);
    // export-word reports the cause without the 导出出错 prefix.
    EXPECT_EQ(run.err, "无法写入文件 big.docx：文件太大\n");
}
