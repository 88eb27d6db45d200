// The import's dry run over one small workbook holding one row of each warning: what
// each row would become, agreeing with a real import of the same file, and the
// warnings, while nothing is written.
#include <gtest/gtest.h>

#include "bank/ImportCheck.h"
#include "bank/ImportRules.h"
#include "formats/sheet/SheetFiles.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Row 1 is the header, so these data rows are sheet rows 2 to 11. The columns come in the order
// 纲要, 题干, 答案, 解析, then A to F.
const SheetRows kSheet = {
    {"纲要", "题干", "答案", "解析", "A", "B", "C", "D", "E", "F"},
    {"一", "首都？", "B", "", "北京", "上海", "广州", "深圳"},                     // clean
    {"一", "哪两个？", "AC", "", "甲", "乙", " ", "丁"},                            // C is blank
    {"一", "选哪个？", "对", "", "甲", "乙", "丙"},                                 // no option letter
    {"一", "地球是圆的", "正确", ""},                                               // clean true/false
    {"一", "月亮是方的", "ｎ", ""},                                                 // a judgement word look-alike
    {"一", "简述。", "要点\n第二点", ""},                                           // clean essay
    {"一", " 首都？ ", "A", "", "北京", "上海", "广州"},                            // the stem of row 2
    {"一", "no letters", "", "", "x", "y", "z"},                                   // empty answer: no letter
    {"一", "哪两个城市？", "c, a", "", "甲", "乙", "丙"},                           // put into its plain form
    {"一", "第五个？", "Ｅ", "", "甲", "乙", "丙", "丁"},                            // plain form, E is empty
};

}  // namespace

TEST(ImportCheck, ListsEveryRowAsTheImportReadsItAndWarnsOfLikelyMistakes) {
    BankFixture bank;
    const std::string path = bank.dir.file("check.xlsx");
    writeXlsx(path, kSheet);

    // 正确 and 错误 are given as the judgement words, which is why row 5's 正确 reads as a clean
    // true/false answer.
    const ImportCheck check = checkImport(path, "正确", "错误");
    ASSERT_TRUE(check.outcome.ok) << check.outcome.message();
    // All ten data rows count as imported, although the dry run stores nothing.
    EXPECT_EQ(check.outcome.imported, 10);
    struct Expected { int row, type; const char* answer; int options; std::vector<std::string> warnings; };
    // Row 3's whitespace-only C leaves 3 counted options. Row 4's 对 beside options stays a choice
    // question, and row 6's ｎ becomes type 3. Rows 10 and 11 show the normalised answers: "c, a"
    // becomes AC and Ｅ becomes E.
    const Expected expected[] = {
        {2, 0, "B", 4, {}},
        {3, 1, "AC", 3, {"答案中的 C 指向空选项"}},
        {4, 1, "对", 3, {"选择题的答案“对”中没有选项字母 A～F"}},
        {5, 2, "正确", 0, {}},
        {6, 3, "ｎ", 0,
         {"答案“ｎ”像判断题的答案，却不是导入认得的判断词（对 正确 Y A √ / 错 错误 N B ×），这一行会成为问答题"}},
        {7, 3, "要点\n第二点", 0, {}},
        {8, 0, "A", 3, {"题干与第2行相同"}},
        {9, 1, "", 3, {"选择题的答案“”中没有选项字母 A～F"}},
        {10, 1, "AC", 3, {"答案已规范为 AC"}},
        {11, 0, "E", 4, {"答案已规范为 E", "答案中的 E 指向空选项"}},
    };
    ASSERT_EQ(check.rows.size(), std::size(expected));
    for (size_t i = 0; i < check.rows.size(); ++i) {
        const CheckedRow& row = check.rows[i];
        SCOPED_TRACE("sheet row " + std::to_string(expected[i].row));
        EXPECT_EQ(row.row, expected[i].row);
        EXPECT_EQ(row.type, expected[i].type);
        EXPECT_EQ(row.answer, expected[i].answer);
        EXPECT_EQ(row.optionCount, expected[i].options);
        EXPECT_EQ(row.warnings, expected[i].warnings);
    }
    // Rows 3, 4, 6, 8, 9 and 10 give one warning each and row 11 gives two, which makes 8.
    EXPECT_EQ(check.warningCount, 8);
    // The dry run has left the table empty.
    EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), 0);

    // The real import of the same file stores what the check said.
    ImportOptions options;
    options.rightWord = "正确";
    options.wrongWord = "错误";
    // The real import uses the same judgement words, so its types and answers must match the check
    // row for row.
    ASSERT_TRUE(importQuestions(*bank.db, path, options).ok);
    auto stored = bank.db->rows("select 题型, 答案 from t order by id");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), check.rows.size());
    for (size_t i = 0; i < check.rows.size(); ++i) {
        EXPECT_EQ((*stored)[i][0].toInt(), check.rows[i].type) << i;
        EXPECT_EQ((*stored)[i][1].toText(), check.rows[i].answer) << i;
    }
}

TEST(ImportCheck, ReportsTheImportsFailureAtItsRow) {
    TempDir dir;
    // The twelfth header cell holds "|", as in the seven-options failure case. Sheet row 3 carries
    // seven "|"-separated options and fails, so only row 2 is listed and row 4 is never reached.
    SheetRows rows = {{"h", "", "", "", "", "", "", "", "", "", "", "|"}, {"一", "q", "A", "", "a|b|c"},
                      {"一", "q7", "A", "", "1|2|3|4|5|6|7"}, {"一", "never", "A", "", "a|b"}};
    writeXlsx(dir.file("bad.xlsx"), rows);
    const ImportCheck bad = checkImport(dir.file("bad.xlsx"), "对", "错");
    EXPECT_FALSE(bad.outcome.ok);
    EXPECT_EQ(bad.outcome.failedRow, 3);
    EXPECT_EQ(bad.rows.size(), 1u);
    EXPECT_NE(bad.outcome.message().find("在导入到第3行时发生错误"), std::string::npos) << bad.outcome.message();

    // A file that does not exist fails before any row, so failedRow is 0.
    const ImportCheck missing = checkImport(dir.file("none.xlsx"), "对", "错");
    EXPECT_FALSE(missing.outcome.ok);
    EXPECT_EQ(missing.outcome.failedRow, 0);
}

TEST(ImportCheck, JudgementLookAlikes) {
    for (const char* answer : {"y", "ｎ", "a", "Ｙ", "是", "否", "T", "false", "Yes", "x", "✓", "✗", "對", "錯誤"})
        EXPECT_TRUE(ImportRules::looksLikeJudgement(answer)) << answer;
    // The recognised judgement words, the empty string and ordinary text are not look-alikes. Only
    // near misses such as ｎ, Ｙ or 是 are.
    for (const char* answer : {"", "对", "正确", "Y", "N", "A", "√", "×", "要点", "yesterday", "C", "ok"})
        EXPECT_FALSE(ImportRules::looksLikeJudgement(answer)) << answer;
}
