// A question edited or added by hand: the checks of an import row as a table of drafts,
// and the one statement that stores it, keeping the record unless the answer changed.
#include <gtest/gtest.h>

#include "bank/QuestionEdit.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Options default to 甲 乙 丙 with D to F empty, so answer letters D and E name empty options.
QuestionDraft draft(int type, const std::string& answer, std::array<std::string, 6> options = {"甲", "乙", "丙"}) {
    QuestionDraft d;
    d.type = type;
    d.outline = "第一章";
    d.stem = "题干";
    d.options = std::move(options);
    d.answer = answer;
    return d;
}

}  // namespace

// Each draft is checked with the words 正确/错误. An accepted draft is compared by its stored answer;
// a refused one must carry the given piece in its message.
TEST(QuestionEdit, ChecksADraftLikeAnImportRow) {
    struct Case {
        const char* label;
        QuestionDraft draft;
        const char* stored;   // the answer as stored; "" when refused
        const char* refusal;  // a piece of the reason; "" when accepted
    };
    QuestionDraft noOutline = draft(0, "A");
    noOutline.outline = "  ";
    QuestionDraft noStem = draft(0, "A");
    noStem.stem = "\t";
    const Case cases[] = {
        {"single choice", draft(0, " b "), "B", ""},
        {"full-width letter", draft(0, "Ｃ"), "C", ""},
        {"single choice with two letters", draft(0, "AB"), "", "单选题的答案须是一个选项字母"},
        {"answer names an empty option", draft(0, "D"), "", "答案中的 D 指向空选项"},
        {"a blank option is empty", draft(0, "C", {"甲", "乙", "  "}), "", "答案中的 C 指向空选项"},
        {"letters between separators", draft(1, "c, a"), "AC", ""},
        {"other characters", draft(1, "A和B"), "", "只能由选项字母"},
        {"multiple choice sorted", draft(1, "CAA"), "AC", ""},
        {"multiple choice naming an empty option", draft(1, "ABE"), "", "答案中的 E 指向空选项"},
        {"multiple choice without letters", draft(1, ""), "", "只能由选项字母"},
        {"judgement word in force", draft(2, "正确"), "正确", ""},
        {"judgement word the import knows", draft(2, "√"), "正确", ""},
        {"false judgement", draft(2, "N"), "错误", ""},
        {"no judgement word", draft(2, "是"), "", "判断题的答案须是 正确 或 错误"},
        {"essay answer kept, trimmed", draft(3, " 任意 "), "任意", ""},
        {"no outline", noOutline, "", "纲要不能为空"},
        {"no stem", noStem, "", "题干不能为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto checked = checkedQuestion(c.draft, "正确", "错误");
        // A non-empty refusal text marks a case that must be refused.
        if (*c.refusal) {
            ASSERT_FALSE(checked);
            EXPECT_NE(checked.message().find(c.refusal), std::string::npos) << checked.message();
        } else {
            ASSERT_TRUE(checked) << checked.message();
            EXPECT_EQ(checked->answer, c.stored);
            // Options only for choice questions.
            EXPECT_EQ(checked->options[0].empty(), c.draft.type >= 2);
        }
    }
}

TEST(QuestionEdit, SavingKeepsIdFlagsAndRecordAndClearsTheStatusOnlyWhenTheAnswerChanges) {
    BankFixture bank;
    const auto id = bank.add({"一", 1, "q", {"a", "b", "c"}, "AB", ""});
    const auto other = bank.add({"一", 3, "other", {}, "x", ""});
    ASSERT_TRUE(bank.db->execute("update t set 收藏=1,标记=1,答题状态=1,输入='A'"));
    // Joins the fields with '/', shows NULL as '-', and writes 收藏 and 标记 side by side, so set
    // flags read "11". A failed query returns its message, which then shows in the comparison.
    const auto state = [&](std::int64_t of) {
        auto v = bank.db->scalar(
            "select 题干||'/'||答案||'/'||coalesce(D,'-')||'/'||coalesce(全选数量,'-')||'/'||收藏||标记||'/'||"
            "coalesce(答题状态,'-')||'/'||coalesce(输入,'-') from t where id=?",
            {Value(of)});
        return v ? v->toText() : v.message();
    };

    auto loaded = loadQuestion(*bank.db, id);
    ASSERT_TRUE(loaded) << loaded.message();
    loaded->stem = "q fixed";  // a typo fixed: the answer stays, so does the status
    ASSERT_TRUE(saveQuestion(*bank.db, id, *loaded));
    // D is NULL, 全选数量 is 3 for three options, and 答题状态 1 stays because the answer is unchanged.
    EXPECT_EQ(state(id), "q fixed/AB/-/3/11/1/A");

    loaded->options[3] = "d";
    loaded->answer = "ABD";
    ASSERT_TRUE(saveQuestion(*bank.db, id, *loaded));
    // A fourth option raises 全选数量 to 4. The changed answer clears 答题状态, but 输入 and both flags
    // stay, and the other question keeps its status.
    EXPECT_EQ(state(id), "q fixed/ABD/d/4/11/-/A");
    EXPECT_EQ(state(other), "other/x/-/-/11/1/A");

    // Id 0 inserts a new question, whose id follows the last one. Its flags read 0 and its status
    // and input are NULL. The judgement words do not affect a single choice.
    auto added = saveQuestion(*bank.db, 0, *checkedQuestion(draft(0, "A"), "对", "错"));
    ASSERT_TRUE(added) << added.message();
    EXPECT_EQ(*added, other + 1);
    EXPECT_EQ(state(*added), "题干/A/-/-/00/-/-");
    // A missing id yields a failed result.
    EXPECT_FALSE(loadQuestion(*bank.db, 999));
}
