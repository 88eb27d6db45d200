// The export's document as the calls it makes on the word processor: headings per run
// of one outline, numbering, the answer and explanation paragraphs, the scopes, and the
// settings read with the export's own defaults.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/BankFixture.h"
#include "wordexport/RecordingWord.h"
#include "wordexport/WordExport.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Calls = std::vector<std::string>;

// Runs the export into a RecordingWord and returns the calls it recorded; a failed export is only
// a non-fatal test failure, so the calls made before it still come back, and the judgement words
// default to 对 and 错.
Calls exportCalls(BankFixture& bank, const WordExportSettings& settings = {}, const std::string& right = "对",
                  const std::string& wrong = "错") {
    RecordingWord word;
    const Result<int> written = exportQuestions(*bank.db, settings, right, wrong, word);
    if (!written) ADD_FAILURE() << written.message();
    return word.calls;
}

// Only the typed texts, which is what a reader of the document sees.
Calls texts(const Calls& calls) {
    Calls out;
    // rfind at position 0 is a prefix test; the five characters of "text " are cut off, so "text
    // 1." becomes "1.".
    for (const auto& c : calls)
        if (c.rfind("text ", 0) == 0) out.push_back(c.substr(5));
    return out;
}

// Only the scope changes; fonts, layout and chapters keep the settings' defaults.
WordExportSettings scope(int dtfw) {
    WordExportSettings s;
    s.dtfw = dtfw;
    return s;
}

}  // namespace

// Once an outline appears, its heading is typed at 12-point 黑体, centred and at outline level 1,
// then the question font (9-point 宋体, left, body level) is set before the next question; options
// share one paragraph joined by \r, and the explanation joins the answer's paragraph after its own
// \r.
TEST(WordExport, QuestionsBeforeTheFirstOutlineGetNoHeadingAndTheDocumentsFont) {
    BankFixture bank;
    bank.add({"", 2, "地球是圆的", {}, "对", ""});
    bank.add({"第一章", 0, "一加一", {"1", "2", "3"}, "B", "算术"});
    const Calls expected = {
        // no heading and no font yet: the document's own
        "bold 1", "text 1.", "bold 0", "text 地球是圆的", "para",
        "clear", "text 答案：对", "para",
        "size 12", "name 黑体", "align 1", "outline 1", "text 第一章", "para",
        "size 9", "name 宋体", "align 0", "outline 0",
        "bold 1", "text 1.", "bold 0", "text 一加一", "para",
        "text A.1\rB.2\rC.3", "para",
        "clear", "text 答案：B", "text \r解析：算术", "para"};
    EXPECT_EQ(exportCalls(bank), expected);
}

// Five questions in the runs 甲甲乙甲甲 give three headings, and the number after each heading starts
// again at 1.
TEST(WordExport, AnOutlineInTwoSeparateRunsGetsTwoHeadingsAndTheCounterRestarts) {
    BankFixture bank;
    for (const char* outline : {"甲", "甲", "乙", "甲", "甲"}) bank.add({outline, 3, "q", {}, "a", ""});
    const Calls expected = {"甲", "1.", "q", "答案：a", "2.", "q", "答案：a", "乙", "1.", "q", "答案：a",
                            "甲", "1.", "q", "答案：a", "2.", "q", "答案：a"};
    EXPECT_EQ(texts(exportCalls(bank)), expected);
}

TEST(WordExport, AnswersAndExplanations) {
    struct Case {
        const char* label;
        QuestionRow row;
        Calls afterStem;
        bool typeNull = false;
    };
    const Case cases[] = {
        {"true/false with an explanation: answer and explanation, no options",
         {"", 2, "s", {}, "错", "因为"},
         {"clear", "text 答案：错", "text \r解析：因为", "para"}},
        {"an empty answer still gets its paragraph; no explanation, no paragraph",
         {"", 3, "s", {}, "", ""},
         {"clear", "text 答案：", "para"}},
        {"a NULL type reads as single choice", {"", 0, "s", {"x", "y", "z"}, "A", ""},
         {"text A.x\rB.y\rC.z", "para", "clear", "text 答案：A", "para"},
         true},
    };
    // Each case gets a fresh bank, so the lone stem "s" is found once and everything after its
    // paragraph is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BankFixture bank;
        const auto id = bank.add(c.row);
        // 题型 is cleared only after the row is added, so the case stores a real NULL rather than a
        // type.
        if (c.typeNull) {
            ASSERT_TRUE(bank.db->execute("update t set 题型=null where id=?", {Value(id)}));
        }
        Calls calls = exportCalls(bank);
        const auto stem = std::find(calls.begin(), calls.end(), "text s");
        ASSERT_NE(stem, calls.end());
        ASSERT_EQ(*(stem + 1), "para");
        EXPECT_EQ(Calls(stem + 2, calls.end()), c.afterStem);
    }
}

TEST(WordExport, NumberBoldOnlyWhenAskedAndBoldAlwaysOffAfterIt) {
    BankFixture bank;
    bank.add({"", 3, "s", {}, "a", ""});
    WordExportSettings plain;
    plain.idBold = false;
    const Calls calls = exportCalls(bank, plain);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3), (Calls{"bold 0", "text 1.", "bold 0"}));
}

TEST(WordExport, ScopesSelectTheirQuestionsWithTheJudgementWordsInForce) {
    BankFixture bank;
    bank.add({"", 2, "对题", {}, "对", ""});
    bank.add({"", 2, "正确题", {}, "正确", ""});
    bank.add({"", 2, "错误题", {}, "错误", ""});
    bank.add({"", 3, "问答题", {}, "答", ""});
    const auto favourite = bank.add({"", 1, "全选题", {"a", "b", "c"}, "ABC", ""});
    // Only this question is favourited with a 全选数量 of 3, which is what scopes 1 and 7 pick it by.
    ASSERT_TRUE(bank.db->execute("update t set 收藏=true, 全选数量=3 where id=?", {Value(favourite)}));

    // 题 is three bytes in UTF-8, so the last three bytes are compared, and the length test keeps
    // out a text that is only that character; this keeps the stems and drops numbers, answers and
    // headings.
    const auto stems = [&](int dtfw, const std::string& right, const std::string& wrong) {
        Calls out;
        for (const auto& t : texts(exportCalls(bank, scope(dtfw), right, wrong)))
            if (t.size() > 3 && t.compare(t.size() - 3, 3, "题") == 0) out.push_back(t);
        return out;
    };
    const Calls all = {"对题", "正确题", "错误题", "问答题", "全选题"};
    EXPECT_EQ(stems(0, "对", "错"), all);
    // Scopes 0, 11 and -1 all leave every question in.
    EXPECT_EQ(stems(11, "对", "错"), all);
    EXPECT_EQ(stems(-1, "对", "错"), all);
    EXPECT_EQ(stems(1, "对", "错"), Calls{"全选题"});
    EXPECT_EQ(stems(6, "对", "错"), Calls{"问答题"});
    EXPECT_EQ(stems(7, "对", "错"), Calls{"全选题"});
    EXPECT_EQ(stems(8, "对", "错"), (Calls{"对题", "正确题"}));
    // Answers go by their meaning, whichever pair of words is in force.
    EXPECT_EQ(stems(8, "正确", "错误"), (Calls{"对题", "正确题"}));
    // With √ and × in force, scope 9 still picks the question whose stored answer is 错误.
    EXPECT_EQ(stems(9, "√", "×"), Calls{"错误题"});
    // A word is a value, never SQL.
    EXPECT_EQ(stems(8, "x' or '1'='1", "错"), Calls{});
}

// The chapters come from the settings file; with a scope of two alternatives, both
// still hold only inside the chapters.
TEST(WordExport, TheCheckedChaptersLimitEveryScope) {
    BankFixture bank;
    bank.add({"甲", 0, "甲收藏题", {"a", "b", "c"}, "A", ""});
    bank.add({"乙|丙", 0, "乙丙标记题", {"a", "b", "c"}, "A", ""});
    bank.add({"丁", 0, "丁标记题", {"a", "b", "c"}, "A", ""});
    bank.add({"乙|丙", 3, "乙丙问答题", {}, "答", ""});
    ASSERT_TRUE(bank.db->execute("update t set 收藏=true where 题干='甲收藏题'"));
    ASSERT_TRUE(bank.db->execute("update t set 标记=true where 题干 like '%标记题'"));
    // Two chapters, 甲 and 乙|丙; the bar inside the second is written as %7C so it is not read as
    // the separator, and 丁 is left out.
    ASSERT_TRUE(bank.ini.writeString("Chapters", "甲|乙%7C丙"));

    const auto stems = [&](int dtfw) {
        WordExportSettings s = readWordExportSettings(bank.ini);
        s.dtfw = dtfw;
        Calls out;
        for (const auto& t : texts(exportCalls(bank, s)))
            if (t.size() > 3 && t.compare(t.size() - 3, 3, "题") == 0) out.push_back(t);
        return out;
    };
    EXPECT_EQ(stems(0), (Calls{"甲收藏题", "乙丙标记题", "乙丙问答题"}));
    // Scope 5 admits a question that is either favourited or marked, yet 丁标记题 stays out because of
    // the chapters.
    EXPECT_EQ(stems(5), (Calls{"甲收藏题", "乙丙标记题"}));
    EXPECT_EQ(stems(6), Calls{"乙丙问答题"});
    EXPECT_EQ(stems(4), Calls{"乙丙标记题"});
    // Default settings carry no chapter limit, so the marked 乙|丙 question comes first and its
    // heading keeps the bar.
    EXPECT_EQ(texts(exportCalls(bank, scope(4)))[0], "乙|丙");  // the heading, as stored
}

TEST(WordExport, NoQuestionInScopeTypesNothingAndAFailingSelectionReportsTheDatabase) {
    BankFixture bank;
    RecordingWord word;
    // An empty bank is a success with zero questions written and no call made on the word
    // processor.
    Result<int> written = exportQuestions(*bank.db, {}, "对", "错", word);
    ASSERT_TRUE(written) << written.message();
    EXPECT_EQ(*written, 0);
    EXPECT_TRUE(word.calls.empty());

    bank.add({"", 1, "q", {"a", "b"}, "AB", ""});
    // Dropping the column makes the scope-7 selection fail, and the database's message, naming the
    // column, is passed through.
    ASSERT_TRUE(bank.db->execute("alter table t drop column 全选数量"));
    written = exportQuestions(*bank.db, scope(7), "对", "错", word);
    EXPECT_FALSE(written);
    EXPECT_NE(written.message().find("全选数量"), std::string::npos) << written.message();
}

TEST(WordExport, SettingsWithTheExportsOwnDefaultsAndTheDialogsLetterCase) {
    BankFixture bank;
    WordExportSettings s = readWordExportSettings(bank.ini);
    // With nothing in the settings file: every-line layout, bold numbers, tab stops 2, 10, 2, 10,
    // every scope, and the two fonts.
    EXPECT_TRUE(s.layout.everyLine);
    EXPECT_TRUE(s.idBold);
    EXPECT_EQ((std::array{s.layout.tab1, s.layout.tab2, s.layout.tab3, s.layout.tab4}), (std::array{2, 10, 2, 10}));
    EXPECT_EQ(s.dtfw, 0);
    EXPECT_EQ(s.headingFontName, "黑体");
    EXPECT_EQ(s.headingFontSize, 12);
    EXPECT_EQ(s.questionFontName, "宋体");
    EXPECT_EQ(s.questionFontSize, 9);

    // Keys as the settings dialog writes them.
    ASSERT_TRUE(bank.ini.writeAll({{"EveryLine", "1"}, {"OneOver", "5"}, {"Tab1", "3"}, {"Tab2", "-4"},
                                   {"dtfw", "8"}, {"TG_id_bold", "0"}, {"fGYMC_FontSize", "15"},
                                   {"fGYMC_Fontname", "楷体"}, {"fTmnr_FontSize", "11"},
                                   {"fTmnr_Fontname", "仿宋"}}));
    s = readWordExportSettings(bank.ini);
    EXPECT_EQ(s.layout.oneOver, 0);  // read only under the smart layout
    EXPECT_EQ(s.layout.tab1, 3);
    // A negative tab stop is kept as read.
    EXPECT_EQ(s.layout.tab2, -4);
    EXPECT_EQ(s.dtfw, 8);
    EXPECT_FALSE(s.idBold);
    EXPECT_EQ(s.headingFontName, "楷体");
    EXPECT_EQ(s.headingFontSize, 15);
    EXPECT_EQ(s.questionFontName, "仿宋");
    EXPECT_EQ(s.questionFontSize, 11);

    // writeAll keeps earlier keys, so OneOver is still 5 here; with EveryLine off it is read
    // together with AB_Lessthan and All_Lessthan.
    ASSERT_TRUE(bank.ini.writeAll({{"EveryLine", "0"}, {"AB_Lessthan", "7"}, {"All_Lessthan", "9"}}));
    s = readWordExportSettings(bank.ini);
    EXPECT_FALSE(s.layout.everyLine);
    EXPECT_EQ((std::array{s.layout.oneOver, s.layout.abLessthan, s.layout.allLessthan}), (std::array{5, 7, 9}));
}
