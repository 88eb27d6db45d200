// The import rules, one sheet row per case, read back from the bank after a real
// import of a workbook the test writes.
#include <gtest/gtest.h>

#include <optional>

#include "bank/Importer.h"
#include "formats/sheet/SheetFiles.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Options = std::vector<std::optional<std::string>>;
// An empty optional: where a case expects it, the option column must read back as NULL. An empty
// string instead requires empty text, so "" and kNull are not interchangeable in the tables below.
const std::optional<std::string> kNull;

// One sheet row and what the bank must hold after it is imported. In these tables type is 0 for
// one-letter choice answers, 1 for several letters, 2 for judgement words and 3 for essays.
struct Case {
    const char* label;
    // Index 0 is overwritten with the outline 第N题, 1 is the stem, 2 the answer, 3 the explanation
    // and 4..9 options A..F. A row may be shorter than ten cells; a missing explanation is then
    // expected as "".
    std::vector<std::string> cells;  // sheet columns 1..10 (outline is set by the test)
    int type;
    std::string answer;
    // A set value must match the stored text exactly, blanks included, as in " a " or " 甲 ".
    Options options;  // A..F as stored; kNull: not written
    // Expected 全选数量; nullopt requires NULL. For example, the "偶数？" row fills five options and
    // expects 5.
    std::optional<int> allCount = std::nullopt;  // 全选数量
};

// All six option columns NULL, which every judgement and essay row in both tables expects.
const Options kNoOptions = {kNull, kNull, kNull, kNull, kNull, kNull};

// Options in separate columns (L1 empty). Judgement words in force: 正确 / 错误.
const std::vector<Case> kColumnCases = {
    {"one-letter answer, four options", {"", "首都？", "B", "", "北京", "上海", "广州", "深圳"}, 0, "B",
     {"北京", "上海", "广州", "深圳", "", ""}},
    {"several letters", {"", "偶数？", "ACD", "", "2", "3", "4", "6", "8"}, 1, "ACD", {"2", "3", "4", "6", "8", ""}, 5},
    {"full-width letter becomes its letter", {"", "q", "Ｄ", "", "a", "b", "c", "d"}, 0, "D", {"a", "b", "c", "d", "", ""}},
    {"lower case becomes upper case", {"", "q", "b", "", "a", "b", "c"}, 0, "B", {"a", "b", "c", "", "", ""}},
    {"letters and separators become sorted letters", {"", "q", "a, c", "", "a", "b", "c"}, 1, "AC",
     {"a", "b", "c", "", "", ""}, 3},
    {"every separator, repeats dropped", {"", "q", "D、b；a;c/Ｂ，ｃ\tE", "", "1", "2", "3", "4", "5"}, 1, "ABCDE",
     {"1", "2", "3", "4", "5", ""}, 5},
    {"full-width letters, ideographic space", {"", "q", " Ａ　Ｂ ", "", "a", "b", "c", "d"}, 1, "AB",
     {"a", "b", "c", "d", "", ""}, 4},
    {"a letter past the options stays", {"", "q", "e", "", "a", "b", "c"}, 0, "E", {"a", "b", "c", "", "", ""}},
    {"a letter after F is no option letter", {"", "q", "A,G", "", "a", "b", "c"}, 1, "A,G", {"a", "b", "c", "", "", ""}, 3},
    {"separators alone stay", {"", "q", "，", "", "a", "b", "c"}, 1, ",", {"a", "b", "c", "", "", ""}, 3},
    {"a character GBK lacks is kept", {"", "q", "Ｂ😀", "", "a", "b", "c"}, 1, "B😀", {"a", "b", "c", "", "", ""}, 3},
    {"choice with empty answer", {"", "q", "", "", "a", "b", "c"}, 1, "", {"a", "b", "c", "", "", ""}, 3},
    {"two options only", {"", "q", "A", "", "是", "否"}, 0, "A", {"是", "否", "", "", "", ""}},
    {"one option, two-letter answer", {"", "q", "AB", "", "唯一"}, 1, "AB", {"唯一", "", "", "", "", ""}},
    {"options keep their blanks", {"", "q", "C", "", " a ", "b", "c"}, 0, "C", {" a ", "b", "c", "", "", ""}},
    {"true word", {"", "地球是圆的", "对", "因为"}, 2, "正确", kNoOptions},
    {"true word Y, trimmed", {"", "q", " Y ", ""}, 2, "正确", kNoOptions},
    {"A counts as true", {"", "q", "A"}, 2, "正确", kNoOptions},
    {"tick", {"", "q", "√"}, 2, "正确", kNoOptions},
    {"false word", {"", "q", "错误"}, 2, "错误", kNoOptions},
    {"B counts as false", {"", "q", "B"}, 2, "错误", kNoOptions},
    {"cross", {"", "q", "×"}, 2, "错误", kNoOptions},
    {"column 7 without column 5 is no choice", {"", "q", "对", "", "", "", "c"}, 2, "正确", kNoOptions},
    {"lower-case y is an essay", {"", "q", "y"}, 3, "y", kNoOptions},
    {"an essay of letters keeps them", {"", "q", "cafe"}, 3, "cafe", kNoOptions},
    {"lower-case b without options stays an essay", {"", "q", "b"}, 3, "b", kNoOptions},
    {"a run of the pattern counts too", {"", "q", "对][正确"}, 2, "正确", kNoOptions},
    {"the two patterns joined", {"", "q", "√][错"}, 2, "错误", kNoOptions},
    {"empty answer is an essay", {"", "q", ""}, 3, "", kNoOptions},
    {"essay answer trimmed, stem and explanation not", {"", "  简述。 ", "\t要点一\n", " 解析 "}, 3, "要点一",
     kNoOptions},
};

// All options in column 5, cut at the L1 text "|".
const std::vector<Case> kSeparatorCases = {
    {"blank pieces dropped", {"", "q", "C", "", "北京|上海| |广州"}, 0, "C", {"北京", "上海", "广州", kNull, kNull, kNull}},
    {"pieces keep their blanks", {"", "q", "AB", "", " 甲 |乙|丙|丁"}, 1, "AB", {" 甲 ", "乙", "丙", "丁", kNull, kNull}, 4},
    {"six pieces", {"", "q", "F", "", "1|2|3|4|5|6|"}, 0, "F", {"1", "2", "3", "4", "5", "6"}},
    {"no separator but column 7", {"", "q", "A", "", "整段文字", "x", "y", "z"}, 0, "A",
     {"整段文字", kNull, kNull, kNull, kNull, kNull}},
    {"no separator, no column 7", {"", "q", "AB", "", "只有一段"}, 1, "AB", {"只有一段", kNull, kNull, kNull, kNull, kNull}},
    {"judgement ignores the separator", {"", "q", "N", "", "", "x"}, 2, "错误", kNoOptions},
};

// Writes one workbook for a whole table and runs a real import with the words 正确/错误. It then reads
// table t back in id order, so the check relies on ids following sheet order, and compares each
// field of each case.
void checkImport(const std::vector<Case>& cases, const std::string& separator) {
    BankFixture bank;
    // The header fills twelve cells and leaves the eleventh empty; the twelfth holds the
    // separator. An empty separator means options sit in separate columns; "|" means they are cut
    // from column 5.
    SheetRows rows = {{"纲要", "题干", "答案", "解析", "A", "B", "C", "D", "E", "F", "", separator}};
    for (size_t i = 0; i < cases.size(); ++i) {
        rows.push_back(cases[i].cells);
        // Numbering the outline lets row[0] of each stored row be checked against its case.
        rows.back()[0] = "第" + std::to_string(i + 1) + "题";
    }
    // An outline of only a space and a tab must stop the import, so the following row must not be
    // stored; the count check of cases.size() proves it was not read.
    rows.push_back({" \t", "after the end"});  // a blank outline ends the import
    rows.push_back({"never read", "q", "A", "", "a", "b", "c"});
    const std::string path = bank.dir.file("rules.xlsx");
    writeXlsx(path, rows);

    ImportOptions options;
    // Every recognised true or false answer (对, Y, √, A, ×, N …) is expected to be stored as one
    // of these two words.
    options.rightWord = "正确";
    options.wrongWord = "错误";
    const ImportReport report = importQuestions(*bank.db, path, options);
    // On failure the report's message is printed and the test stops before reading the table.
    ASSERT_TRUE(report.ok) << report.message();
    EXPECT_EQ(report.imported, static_cast<int>(cases.size()));
    EXPECT_EQ(report.message(), "已成功导入 " + std::to_string(cases.size()) + " 条记录！");

    // Column 11 of the result is 全选数量, after the stem, answer, explanation and the six options.
    auto stored = bank.db->rows("select 纲要,题型,题干,答案,解析,A,B,C,D,E,F,全选数量 from t order by id");
    ASSERT_TRUE(stored) << stored.message();
    ASSERT_EQ(stored->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto& row = (*stored)[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(row[0].toText(), "第" + std::to_string(i + 1) + "题");
        EXPECT_EQ(row[1].toInt(), c.type);
        EXPECT_EQ(row[2].toText(), c.cells[1]);
        EXPECT_EQ(row[3].toText(), c.answer);
        // The explanation is expected verbatim, untrimmed, as the " 解析 " essay case shows.
        EXPECT_EQ(row[4].toText(), c.cells.size() > 3 ? c.cells[3] : "");
        for (size_t k = 0; k < 6; ++k) {
            // "ABCDEF"[k] names the option letter in the failure text.
            if (c.options[k]) EXPECT_EQ(row[5 + k], Value(*c.options[k])) << "option " << "ABCDEF"[k];
            else EXPECT_TRUE(row[5 + k].isNull()) << "option " << "ABCDEF"[k] << " = " << row[5 + k].toText();
        }
        // With no expected count the column must be NULL, not 0.
        if (c.allCount) EXPECT_EQ(row[11], Value(*c.allCount));
        else EXPECT_TRUE(row[11].isNull());
    }
}

}  // namespace

// Options in columns 5 to 10 (E to J), judged against the words 正确/错误.
TEST(ImportRules, OptionsInSeparateColumns) { checkImport(kColumnCases, ""); }

// Pieces are cut at "|". A trailing separator adds no seventh piece, as "1|2|3|4|5|6|" gives
// exactly six, and unfilled option columns stay NULL.
TEST(ImportRules, OptionsCutAtTheSeparatorOfL1) { checkImport(kSeparatorCases, "|"); }

// The first data row has a blank outline, so nothing is imported. Yet afterwards the existing
// question's 全选数量 reads 4, one per filled option, whatever bank.add wrote there.
TEST(ImportRules, EmptyFirstSheetRowImportsNothingButStillCountsOptions) {
    BankFixture bank;
    bank.add({"旧", 1, "old", {"a", "b", "c", "d"}, "ABCD", ""});
    const std::string path = bank.dir.file("empty.xlsx");
    writeXlsx(path, {{"纲要", "题干"}, {"  ", "q", "A", "", "a", "b", "c"}});
    // Default options: no judgement words are set.
    const ImportReport report = importQuestions(*bank.db, path, {});
    ASSERT_TRUE(report.ok) << report.message();
    EXPECT_EQ(report.message(), "已成功导入 0 条记录！");
    EXPECT_EQ(bank.db->scalar("select 全选数量 from t")->toInt(), 4);
}
