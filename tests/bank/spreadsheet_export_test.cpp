// The five exports on a small bank, read back by xlrd and openpyxl; the import template
// re-imported into an empty bank gives the same questions; the judgement exports go by
// the meaning of the answers; and a failing export leaves the file that was there byte for byte.
#include <gtest/gtest.h>

#include <tuple>

#include "bank/Importer.h"
#include "bank/SpreadsheetExport.h"
#include "base/AtomicFile.h"
#include "formats/sheet/XlsWriter.h"
#include "support/BankFixture.h"
#include "support/SheetReadBack.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One question of each kind the exports tell apart, with texts a workbook could
// mangle; q6's type has no name in tmlx, so the grid does not list it.
void seed(BankFixture& bank) {
    // q1 has four options and all four in its answer, so it is the one row that the
    // AllOptionsChoice case expects. Its type 1 appears in the grid as 多选.
    bank.add({"第一章", 1, "q1 全选", {"甲", "乙", "丙", "丁"}, "ABCD", "四个都对"});
    // q2 picks two of its five options, so it is not an all-options question even though it is a
    // 多选.
    bank.add({"第一章", 1, "q2 =1+1", {"a", "b", "c", "d", "e"}, "AC", ""});
    // q3 is the only answer that matches the default right word 对. Its explanation carries a
    // character outside the Basic Multilingual Plane, which must come back whole in both formats.
    bank.add({"第二章", 2, "q3 对的", {}, "对", "𠀀 in the explanation"});
    // The CR LF pair inside the explanation has to come back as the same two characters, not as a
    // new row or cell.
    bank.add({"第二章", 2, "q4 错的", {}, "错", "line\r\nbreak"});
    // The stem 007 must come back as text, and the first option must come back exactly as written,
    // in both formats. Type 0 shows as 单选 in the grid.
    bank.add({"第二章", 0, "007", {"_x0041_", "b", "c", "d", "e", "f"}, "F", ""});
    // q6 is missing from the grid but is the last row of the template, which keeps its 纲要, 题干 and
    // 答案.
    bank.add({"附录", 7, "q6", {}, "x", ""});
    // These statements fill the 全选数量 column. The all-options export reads that column, and the
    // NoOptionCounts test shows that it finds nothing once the column is null.
    for (const char* count : statements::kOptionCounts) EXPECT_TRUE(bank.db->execute(count));
    // Only 007 is marked, so its 收藏 cell reads 是 and every other row reads 否.
    EXPECT_TRUE(bank.db->execute("update t set 收藏=1 where 题干='007'"));
}

// Builds one request with the file inside the fixture's folder and the default words 对/错. It
// returns what exportSheet returns, which the tests compare with the number of data rows, header
// excluded.
Result<int> runExport(BankFixture& bank, ExportKind kind, const std::string& name, const std::string& rightWord = "对",
                      const std::string& wrongWord = "错") {
    ExportRequest request;
    request.kind = kind;
    request.fileName = bank.dir.file(name);
    request.rightWord = rightWord;
    request.wrongWord = wrongWord;
    return exportSheet(*bank.db, request);
}

// Every row of `sql` as its values' texts joined by "|".
std::vector<std::string> questions(Database& db, const char* sql) {
    std::vector<std::string> out;
    auto rows = db.rows(sql);
    // A failed query becomes a one-element list holding its message, so a comparison of the two
    // banks shows the error in its diff.
    if (!rows) return {rows.message()};
    for (const auto& row : *rows) {
        std::string line;
        // Every value is followed by "|", so an empty last value still shows as a separate field.
        for (const auto& v : row) line += v.toText() + "|";
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(SpreadsheetExport, EachExportReadsBackInBothFormats) {
    // The expected grid lists rows in bank order, shows 收藏 and 标记 as 是/否, and leaves out q6.
    const Rows grid = {
        {"题干", "答案", "解析", "A", "B", "C", "D", "E", "F", "收藏", "标记", "类型", "纲要"},
        {"q1 全选", "ABCD", "四个都对", "甲", "乙", "丙", "丁", "", "", "否", "否", "多选", "第一章"},
        {"q2 =1+1", "AC", "", "a", "b", "c", "d", "e", "", "否", "否", "多选", "第一章"},
        {"q3 对的", "对", "𠀀 in the explanation", "", "", "", "", "", "", "否", "否", "判断", "第二章"},
        {"q4 错的", "错", "line\r\nbreak", "", "", "", "", "", "", "否", "否", "判断", "第二章"},
        {"007", "F", "", "_x0041_", "b", "c", "d", "e", "f", "是", "否", "单选", "第二章"},
    };
    // Template rows stop at their last non-empty cell, which is why q3 ends at its explanation.
    const Rows templateRows = {
        {"纲要", "题干", "答案", "解析", "A", "B", "C", "D", "E", "F"},
        {"第一章", "q1 全选", "ABCD", "四个都对", "甲", "乙", "丙", "丁"},
        {"第一章", "q2 =1+1", "AC", "", "a", "b", "c", "d", "e"},
        {"第二章", "q3 对的", "对", "𠀀 in the explanation"},
        {"第二章", "q4 错的", "错", "line\r\nbreak"},
        {"第二章", "007", "F", "", "_x0041_", "b", "c", "d", "e", "f"},
        {"附录", "q6", "x"},
    };
    const struct {
        ExportKind kind;
        const char* sheet;
        Rows rows;
    } cases[] = {
        {ExportKind::Grid, "题库管理", grid},
        {ExportKind::Template, "Bramel", templateRows},
        {ExportKind::FalseJudgements, "Bramel", {{"题干", "答案", "解析"}, {"q4 错的", "错", "line\r\nbreak"}}},
        {ExportKind::TrueJudgements, "Bramel", {{"题干", "答案", "解析"}, {"q3 对的", "对", "𠀀 in the explanation"}}},
        {ExportKind::AllOptionsChoice, "Bramel", {{"题干", "答案", "解析"}, {"q1 全选", "ABCD", "四个都对"}}},
    };
    BankFixture bank;
    seed(bank);
    for (const auto& c : cases) {
        for (const char* name : {"out.xls", "out.xlsx"}) {
            // Each case runs once per format, so the trace names the sheet, the kind as a number
            // and the file.
            SCOPED_TRACE(std::string(c.sheet) + " " + std::to_string(static_cast<int>(c.kind)) + " " + name);
            auto written = runExport(bank, c.kind, name);
            ASSERT_TRUE(written) << written.message();
            // The count leaves out the header: the grid has 6 rows and writes 5.
            EXPECT_EQ(*written, static_cast<int>(c.rows.size()) - 1);
            const ReadBack back = readBack(bank.dir.file(name));
            ASSERT_EQ(back.failure, "");
            EXPECT_EQ(back.sheetNames, std::vector<std::string>{c.sheet});
            // Expected rows are trimmed of trailing empty cells before the comparison, so a case
            // may list them or leave them out.
            Rows expected = c.rows;
            for (auto& row : expected)
                while (!row.empty() && row.back().empty()) row.pop_back();
            EXPECT_EQ(back.rows, expected);
        }
    }
}

TEST(SpreadsheetExport, TemplateReimportsAsTheSameQuestions) {
    // The query is limited to types 0 to 3 and ordered by id, so both banks list the same
    // questions in the same order. 全选数量 is included so that the counts must survive the round trip
    // too.
    const char* kFields = "select 纲要,题型,题干,答案,解析,A,B,C,D,E,F,全选数量 from t where 题型<4 order by id";
    for (const char* name : {"template.xls", "template.xlsx"}) {
        SCOPED_TRACE(name);
        BankFixture bank;
        seed(bank);
        ASSERT_TRUE(bank.db->execute("delete from t where 题型>3"));  // the import knows four types only
        ASSERT_TRUE(runExport(bank, ExportKind::Template, name));
        BankFixture fresh;
        // The fresh fixture is an empty bank, and the import runs with default options.
        const ImportReport report = importQuestions(*fresh.db, bank.dir.file(name), {});
        ASSERT_TRUE(report.ok) << report.message();
        // Five questions are imported: q1 to q4 and 007.
        EXPECT_EQ(report.imported, 5);
        // The import stores absent options as empty texts, the bank as NULL: both read "".
        EXPECT_EQ(questions(*fresh.db, kFields), questions(*bank.db, kFields));
    }
}

TEST(SpreadsheetExport, JudgementExportsGoByMeaningWhateverWordsAreInForce) {
    BankFixture bank;
    seed(bank);
    // q7 and q8 store the other pair of words, √ and ×.
    bank.add({"第三章", 2, "q7 √", {}, "√", ""});
    bank.add({"第三章", 2, "q8 ×", {}, "×", ""});
    // Under √/×, answers stored as 对/错 are found too, and keep their words.
    for (const auto& [kind, first, second] :
         {std::tuple{ExportKind::TrueJudgements, "q3 对的", "q7 √"}, {ExportKind::FalseJudgements, "q4 错的", "q8 ×"}}) {
        // Both kinds write to j.xls, each replacing the file from the previous pass.
        ASSERT_TRUE(runExport(bank, kind, "j.xls", "√", "×"));
        const Rows rows = readBack(bank.dir.file("j.xls")).rows;
        // The result is a header plus two rows in id order, so the row stored with 对/错 comes
        // before the one stored with √/×.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][0], first);
        EXPECT_EQ(rows[2][0], second);
    }
    // A word is a value, never part of the statement.
    auto written = runExport(bank, ExportKind::TrueJudgements, "j.xls", "对' or '1'='1", "错");
    ASSERT_TRUE(written) << written.message();
    // No answer equals that whole text, so the export succeeds with zero rows.
    EXPECT_EQ(*written, 0);
}

TEST(SpreadsheetExport, NoOptionCountsMeansNoAllOptionsQuestionAndStillSuccess) {
    BankFixture bank;
    seed(bank);
    // Clearing the counts for every row leaves no question that counts as all options.
    ASSERT_TRUE(bank.db->execute("update t set 全选数量=null"));
    auto written = runExport(bank, ExportKind::AllOptionsChoice, "all.xlsx");
    ASSERT_TRUE(written) << written.message();
    EXPECT_EQ(*written, 0);
    // The file is still written, holding the header alone.
    EXPECT_EQ(readBack(bank.dir.file("all.xlsx")).rows, (Rows{{"题干", "答案", "解析"}}));
}

TEST(SpreadsheetExport, TooManyRowsForXlsKeepTheOldFileAndNameXlsx) {
    BankFixture bank;
    {
        auto tx = Transaction::begin(*bank.db);
        ASSERT_TRUE(tx);
        // One prepared statement is reused, so it must be reset before each new bind.
        auto insert = Statement::prepare(*bank.db, "insert into t (纲要,题型,题干,答案) values ('一',3,?,'答')");
        ASSERT_TRUE(insert);
        for (int i = 0; i < XlsWriter::kMaxRows; ++i) {  // with the header one row past the limit
            insert->reset();
            ASSERT_TRUE(insert->bind({Value("q" + std::to_string(i))}));
            ASSERT_TRUE(insert->run());
        }
        ASSERT_TRUE((*tx)->commit());
    }
    const std::string old = "an older export\0with a zero byte";
    writeFile(bank.dir.file("big.xls"), old);
    const auto failed = runExport(bank, ExportKind::Template, "big.xls");
    // 65536 questions plus the header make 65537 rows, which the message names as the first row
    // over the limit.
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.message(), std::string(kExportFailed) +
                                    "第 65537 行超出了 .xls 文件每张工作表最多 65536 行的上限；请改用以 .xlsx 结尾的文件名导出。");
    // The failed export did not touch the existing file.
    EXPECT_EQ(readWholeFile(bank.dir.file("big.xls")), old);

    const auto written = runExport(bank, ExportKind::Template, "big.xlsx");
    ASSERT_TRUE(written) << written.message();
    // The same rows fit in .xlsx, and all kMaxRows questions are written.
    EXPECT_EQ(*written, XlsWriter::kMaxRows);
}

TEST(SpreadsheetExport, FileNames) {
    const struct {
        ExportKind kind;
        const char* chosen;
        const char* written;
    } cases[] = {
        {ExportKind::Grid, "/d/grid", "/d/grid.xls"},
        {ExportKind::Grid, "/d/grid.xls", "/d/grid.xls"},
        {ExportKind::Grid, "/d/grid.XLSX", "/d/grid.XLSX"},
        {ExportKind::Grid, "/d/grid.txt", "/d/grid.xls"},
        {ExportKind::Grid, "/d.v2/grid", "/d.v2/grid.xls"},
        {ExportKind::Grid, "/d/.hidden", "/d/.hidden.xls"},
        {ExportKind::Template, "/d/template", "/d/template"},
        {ExportKind::FalseJudgements, "/d/j.txt", "/d/j.txt"},
    };
    // Only Grid changes the name. It adds .xls unless the name already ends in .xls or .xlsx in
    // any case, and adds it after any other ending. A dot in a folder name does not count, and a
    // leading dot gives no extension.
    for (const auto& c : cases) EXPECT_EQ(exportFileName(c.kind, c.chosen), c.written) << c.chosen;
}
