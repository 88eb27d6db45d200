/*
 * Runs DrillSession end to end against a bank built by BankFixture. Each test adds questions to
 * table t and adjusts columns with direct SQL. It then starts a session from settings built on
 * drillAll and drives it with the same commands a form would call: clicks, submits, moves, flags,
 * ratings and restarts. Afterwards it compares both the QuestionView and the stored columns. The
 * helpers in the anonymous namespaces turn a view, the drill set or one stored cell into a short
 * string, so a whole screen or selection can be checked in one EXPECT_EQ. Some tests change the
 * bank under a running session through a second connection, through a trigger or through a
 * replaced Timer SQL function; later tests write answer history through the memory module and
 * check what the drill selects from it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "drill/DrillSession.h"
#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::drill;
using namespace bramel::test;

namespace {

// Common base for the tests, which change single fields from here. tmlx 6 with the scope left as
// constructed selects the whole bank, as the second case of SelectsByTypeAndScope shows. skip off
// keeps a judged question on screen, and rightFlashMs 0 leaves no delayed move pending after a
// right answer.
DisplaySettings drillAll() {
    DisplaySettings s;
    s.tmlx = 6;
    s.skip = false;
    s.rightFlashMs = 0;
    return s;
}

std::string paints(const QuestionView& v) {
    std::string out;
    // The paint value indexes the five-character string, so paint 0 gives '-' and paint 2 gives
    // 'c'; a value outside 0..4 would read past it. Every expected paint string in this file has
    // six characters, one per row of the view.
    for (const auto& row : v.rows) out += "-kcem"[static_cast<int>(row.paint)];
    return out;
}

std::string visibleRows(const QuestionView& v) {
    std::string out;
    for (size_t i = 0; i < v.rows.size(); ++i)
        if (v.rows[i].visible) out += static_cast<char>('A' + i);
    return out;
}

std::string stored(BankFixture& bank, std::int64_t id, const char* field) {
    // field is pasted into the SQL text, so callers may pass an expression such as "收藏 || 标记" or
    // "count(*)" as well as a column name; the id is bound.
    auto v = bank.db->scalar(std::string("select ") + field + " from t where id=?", {Value(id)});
    // A failed query returns the error text in angle brackets instead of aborting, so the mismatch
    // message shows why. The expectations compare unset columns with "".
    return v ? v->toText() : "<" + v.message() + ">";
}

std::string stems(DrillSession& session) {
    std::string out;
    Recordset* set = session.drillSet();
    // Walks the set by record number from 1 to recordCount, leaving the cursor on the last record;
    // an empty set returns "" without moving.
    for (int n = 1; n <= set->recordCount(); ++n) {
        EXPECT_TRUE(set->moveTo(n));
        out += (out.empty() ? "" : ",") + set->field("题干").toText();
    }
    return out;
}

}  // namespace

TEST(DrillStart, SelectsByTypeAndScope) {
    BankFixture bank;
    const auto s1 = bank.add({"", 0, "s1", {"a", "b", "c"}, "A", ""});
    const auto s2 = bank.add({"", 0, "s2", {"a", "b", "c"}, "A", ""});
    const auto m1 = bank.add({"", 1, "m1", {"a", "b", "c"}, "ABC", ""});
    const auto m2 = bank.add({"", 1, "m2", {"a", "b", "c", "d"}, "AB", ""});
    bank.add({"", 2, "t1", {}, "对", ""});
    bank.add({"", 2, "t2", {}, "错", ""});
    bank.add({"", 2, "t3", {}, "正确", ""});
    bank.add({"", 3, "q1", {}, "text", ""});
    // 全选数量 equals the option count only for m1 (three options, answer ABC). m2 has four options
    // but answer AB, which keeps it out of the tmlx 7 case.
    ASSERT_TRUE(bank.db->execute("update t set 全选数量=3 where id=?", {Value(m1)}));
    ASSERT_TRUE(bank.db->execute("update t set 全选数量=4 where id=?", {Value(m2)}));
    // s1 and m1 get 收藏 and s2 and m2 get 标记, while s1 and m2 get 答题状态 1. That is the value a wrong
    // answer stores in the Answering tests, so the tmlx 4 case reads as "answered wrong".
    ASSERT_TRUE(bank.db->execute("update t set 收藏=true where id in (?,?)", {Value(s1), Value(m1)}));
    ASSERT_TRUE(bank.db->execute("update t set 标记=true where id in (?,?)", {Value(s2), Value(m2)}));
    ASSERT_TRUE(bank.db->execute("update t set 答题状态=1 where id in (?,?)", {Value(s1), Value(m2)}));
    // Giving the true/false rows 0 keeps t1, t2 and t3 out of the never-answered scope 3, whose
    // expected list is s2, m1 and q1 only.
    ASSERT_TRUE(bank.db->execute("update t set 答题状态=0 where 题型=2"));

    // Worked case {0, 5}: among questions of type 0, only s1 (收藏) and s2 (标记) carry a flag. m1 and
    // m2 carry flags too but are type 1, so they would appear only if the scope's alternatives
    // were not kept together before the type test.
    struct Case { int tmlx, stfw, pair; const char* expected; };
    const Case cases[] = {
        {4, 2, 0, "s1,m2"},                             // choice questions answered wrong
        {6, 0, 0, "s1,s2,m1,m2,t1,t2,t3,q1"},
        {6, 3, 0, "s2,m1,q1"},                           // never answered
        {0, 5, 0, "s1,s2"},                              // the scope is one whole
        {1, 1, 0, "m1"},
        {5, 4, 0, "s2,m2"},
        {7, 0, 0, "m1"},                                 // every option correct
        {8, 0, 0, "t1,t3"},                              // true by meaning, whichever pair
        {9, 0, 0, "t2"},
        {8, 0, 1, "t1,t3"},
        {9, 0, 1, "t2"},
        {12, 0, 0, "s1,s2,m1,m2,t1,t2,t3,q1"},
        {-1, 9, 0, "s1,s2,m1,m2,t1,t2,t3,q1"},
        {3, 0, 0, "q1"},
    };
    // One session serves every case; each start replaces the previous selection.
    DrillSession session(*bank.db);
    for (const auto& c : cases) {
        DisplaySettings s = drillAll();
        s.tmlx = c.tmlx;
        s.stfw = c.stfw;
        // pair picks the right/wrong word pair from kRightWords and kWrongWords. Cases 8 and 9
        // give the same questions under both pairs, so the selection does not depend on which
        // words are configured.
        s.rightWord = kRightWords[static_cast<size_t>(c.pair)];
        s.wrongWord = kWrongWords[static_cast<size_t>(c.pair)];
        ASSERT_TRUE(session.start(s)) << c.tmlx << "/" << c.stfw;
        EXPECT_EQ(stems(session), c.expected) << "Tmlx " << c.tmlx << ", Stfw " << c.stfw << ", pair " << c.pair;
    }
}

// The chapters travel as one bound value: quotes, backslashes, line breaks and
// characters outside GBK select their own questions and nothing else.
TEST(DrillStart, TakesOnlyTheCheckedChaptersWithTheScopeAsOneWhole) {
    BankFixture bank;
    // The list covers a quote, a double quote, a backslash, CR LF, an emoji and an empty outline.
    // Each outline gets one favourite, one marked and one plain question.
    const std::string outlines[] = {"第一章", "it's \"q\" \\ 2", "上\r\n下", "😀", ""};
    for (const std::string& outline : outlines) {
        bank.add({outline, 0, outline + "/fav", {"a", "b", "c"}, "A", ""});
        bank.add({outline, 0, outline + "/mark", {"a", "b", "c"}, "A", ""});
        bank.add({outline, 1, outline + "/plain", {"a", "b", "c"}, "AB", ""});
    }
    // The empty outline becomes null. The fourth case then shows that "" in chapters reaches
    // questions whose 纲要 is null: "/plain" follows "第一章/plain" in bank order.
    ASSERT_TRUE(bank.db->execute("update t set 纲要=null where 纲要=''"));
    ASSERT_TRUE(bank.db->execute("update t set 收藏=true where 题干 like '%/fav'"));
    ASSERT_TRUE(bank.db->execute("update t set 标记=true where 题干 like '%/mark'"));

    struct Case { int tmlx, stfw; std::vector<std::string> chapters; std::string expected; };
    // Worked case {6, 5, chapters 2 and 3}: scope 5 keeps the favourite and marked questions of
    // each checked chapter, so their plain questions are left out. The fifth case shows that an
    // unknown chapter gives an empty set, not an error.
    const Case cases[] = {
        {6, 0, {outlines[1]}, outlines[1] + "/fav," + outlines[1] + "/mark," + outlines[1] + "/plain"},
        {6, 5, {outlines[2], outlines[3]}, outlines[2] + "/fav," + outlines[2] + "/mark,😀/fav,😀/mark"},
        {1, 5, {outlines[0]}, ""},
        {1, 0, {"", "第一章"}, "第一章/plain,/plain"},
        {6, 0, {"没有这一章"}, ""},
    };
    DrillSession session(*bank.db);
    for (const Case& c : cases) {
        DisplaySettings s = drillAll();
        s.tmlx = c.tmlx;
        s.stfw = c.stfw;
        s.chapters = c.chapters;
        ASSERT_TRUE(session.start(s)) << c.expected;
        EXPECT_EQ(stems(session), c.expected) << c.tmlx << "/" << c.stfw;
    }
}

// Timer() on `db` reads `*now` instead of the clock: what tells two starts apart is
// then the time the test sets, not how fine the clock is.
void useTestClock(Database& db, const double* now) {
    // A captureless lambda converts to the plain function pointer SQLite needs. It dereferences
    // the user-data pointer on each call, so a change to *now between starts changes what Timer()
    // returns.
    const auto timer = [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_double(ctx, *static_cast<const double*>(sqlite3_user_data(ctx)));
    };
    // Zero arguments and no step or final callbacks make Timer a scalar function. The const_cast
    // exists only because the user-data parameter is a non-const void pointer; the callback only
    // reads through it.
    ASSERT_EQ(sqlite3_create_function(db.handle(), "Timer", 0, SQLITE_UTF8, const_cast<double*>(now), timer,
                                      nullptr, nullptr),
              SQLITE_OK);
}

TEST(DrillStart, RandomOrderRenewsTheKeysAndFollowsThem) {
    BankFixture bank;
    for (int i = 0; i < 40; ++i) bank.add({"", 0, std::to_string(i), {"a", "b", "c"}, "A", ""});
    // A fixed time makes the first random start depend on nothing but this value.
    double now = 36000.125;
    useTestClock(*bank.db, &now);
    DisplaySettings s = drillAll();
    s.randomTm = true;
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    const auto firstOrder = session.drillSet()->ids();
    const auto byKey = bank.db->rows("select id from t order by randomid");
    // Row i of the drill set must be the i-th id by ascending randomid, so the set follows the
    // stored keys rather than an order kept in memory.
    for (size_t i = 0; i < firstOrder.size(); ++i) EXPECT_EQ(firstOrder[i], (*byKey)[i][0].toInt());
    const auto keys = bank.db->rows("select randomid from t order by id");

    now += 0.001;  // the next start, a millisecond later
    ASSERT_TRUE(session.start(s));
    // Only the Timer value changed, by 0.001, yet the order differs, so each random start draws
    // its keys again from that value.
    EXPECT_NE(session.drillSet()->ids(), firstOrder);

    // Off: the bank's order, and the keys of the last random start stay.
    const auto keysBefore = bank.db->rows("select randomid from t order by id");
    // drillAll leaves random order off, so the set runs from id 1 to 40 in bank order.
    ASSERT_TRUE(session.start(drillAll()));
    EXPECT_EQ(session.drillSet()->ids().front(), 1);
    EXPECT_EQ(session.drillSet()->ids().back(), 40);
    EXPECT_EQ(*bank.db->rows("select randomid from t order by id"), *keysBefore);
    // keys was read after the first start and keysBefore after the second; their difference shows
    // the second random start rewrote the column.
    EXPECT_NE(*keysBefore, *keys);
}

TEST(DrillStart, ARefusedSelectionLeavesTheDrillClosed) {
    BankFixture bank;
    bank.add({"", 0, "s1", {"a", "b", "c"}, "A", ""});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    ASSERT_TRUE(bank.db->execute("alter table t drop column 标记"));
    DisplaySettings marked = drillAll();
    marked.stfw = 4;
    const Status refused = session.start(marked);
    EXPECT_FALSE(refused);
    // The returned status carries SQLite's text, which names the missing column.
    EXPECT_NE(refused.message().find("标记"), std::string::npos) << refused.message();
    EXPECT_FALSE(session.isOpen());
}

TEST(ShowQuestion, CaptionRowsAndAnswerArea) {
    BankFixture bank;
    // Options D and F hold only spaces and E is empty; all three follow the last option with real
    // text.
    bank.add({"第二章", 1, "multi", {"a", "b", "c", " ", "", "  "}, "AC", "why"});
    bank.add({"", 2, "tf", {}, "错", ""});
    bank.add({"", 3, "essay", {}, "because", "why"});
    bank.add({"", 0, "five", {"a", "b", "", "", "e"}, "B", ""});
    DisplaySettings s = drillAll();
    s.rightWord = "√";
    s.wrongWord = "×";
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    const QuestionView& v = session.view();
    // Position, a slash, the set size, three spaces, the type name, two spaces, then the outline
    // when showGyOnTitle is on.
    EXPECT_EQ(v.windowCaption, "1 / 4   多选  第二章");
    EXPECT_EQ(v.stem, "multi");
    // Read with the fifth question at 227, where empty C and D stay visible before E, the rows
    // shown run up to the last option holding more than blanks.
    EXPECT_EQ(visibleRows(v), "ABC");  // D and F hold blanks only
    EXPECT_EQ(v.rows[0].caption, "A.a");
    // The caption keeps the option text as stored, blank included, after "D.".
    EXPECT_EQ(v.rows[3].caption, "D. ");
    EXPECT_TRUE(v.submitButtons);
    EXPECT_FALSE(v.answerShown || v.inputShown || v.explanationShown);
    // The caption is filled while still hidden, so showing the answer needs no new read.
    EXPECT_EQ(v.answerCaption, "正确答案：AC");
    EXPECT_EQ(v.jxCaption, "解析");

    ASSERT_TRUE(session.Act_NextExecute());
    EXPECT_EQ(v.windowCaption, "2 / 4   判断  ");
    EXPECT_EQ(visibleRows(v), "AB");
    // True/false rows show the configured words without a letter prefix, and the submit buttons
    // are off because a click answers at once.
    EXPECT_EQ(v.rows[0].caption, "√");
    EXPECT_EQ(v.rows[1].caption, "×");
    EXPECT_FALSE(v.submitButtons);
    EXPECT_EQ(session.optionCount(), 3);  // kept from the choice question

    ASSERT_TRUE(session.Act_NextExecute());
    // An essay question shows no option rows until its answer is asked for; the explanation button
    // then reads "解/答" instead of "解析".
    EXPECT_EQ(visibleRows(v), "");
    EXPECT_EQ(v.jxCaption, "解/答");
    session.btn_jxClick();
    EXPECT_EQ(visibleRows(v), "A");
    // The answer goes in row A's caption after "答案：" and a line break. The explanation area opens,
    // but the answer area stays closed.
    EXPECT_EQ(v.rows[0].caption, "答案：\nbecause");
    EXPECT_TRUE(v.explanationShown);
    EXPECT_FALSE(v.answerShown);

    ASSERT_TRUE(session.Act_NextExecute());
    EXPECT_EQ(visibleRows(v), "ABCDE");  // C empty, still shown

    s.showGyOnTitle = false;
    s.stMode = 1;  // recite
    // A new start reads showGyOnTitle again, so the caption ends after the type name with no
    // trailing spaces.
    ASSERT_TRUE(session.start(s));
    EXPECT_EQ(v.windowCaption, "1 / 4   多选");
    // In recite mode the right rows are painted at once: A and C for the answer AC.
    EXPECT_EQ(paints(v), "c-c---");
    EXPECT_TRUE(v.answerShown && v.explanationShown);
    EXPECT_FALSE(v.inputShown || v.submitButtons);
    ASSERT_TRUE(session.AClick(1));  // clicks do nothing while reciting
    // Reciting writes nothing, so 输入 still reads as unset.
    EXPECT_EQ(stored(bank, 1, "输入"), "");
}

TEST(ShowQuestion, TheEmptyDrillSetShowsAnEmptyPageAndWritesNothing) {
    BankFixture bank;
    bank.add({"", 0, "s1", {"a", "b", "c"}, "A", ""});
    DisplaySettings s = drillAll();
    s.stfw = 1;  // no favourites
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    const QuestionView& v = session.view();
    // With no questions, the caption falls back to "0 / 0" and the single-choice name.
    EXPECT_EQ(v.windowCaption, "0 / 0   单选  ");
    EXPECT_EQ(v.stem, "");
    // Three empty rows remain visible, with captions that stop at the letter and dot.
    EXPECT_EQ(visibleRows(v), "ABC");
    EXPECT_EQ(v.rows[2].caption, "C.");
    // Each command is called through a member pointer, and each must report success while touching
    // no row; the two count checks below confirm that nothing was written or deleted.
    for (auto command : {&DrillSession::btn_FavoriteClick, &DrillSession::btn_MarkClick,
                         &DrillSession::deleteCurrent, &DrillSession::act_SubmitExecute,
                         &DrillSession::Act_NextExecute, &DrillSession::Act_PriExecute})
        EXPECT_TRUE((session.*command)());
    EXPECT_TRUE(session.AClick(1));
    EXPECT_EQ(bank.db->scalar("select count(*) from t where 收藏 or 标记 or 输入 is not null")->toInt(), 0);
    EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), 1);
    auto statuses = session.answerStatuses();
    ASSERT_TRUE(statuses);
    // The answer card of an empty set is an empty list, not a failure.
    EXPECT_TRUE(statuses->empty());
}

TEST(Answering, SingleChoiceStoresTheInputItsShuffleAndTheJudgement) {
    BankFixture bank;
    const auto id = bank.add({"", 0, "s", {"a", "b", "c", "d"}, "B", "because"});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    // A single-choice click answers at once: row 3 means 输入 "C" against the answer B, hence 答题状态
    // 1.
    ASSERT_TRUE(session.AClick(3));
    const QuestionView& v = session.view();
    EXPECT_EQ(stored(bank, id, "输入"), "C");
    EXPECT_EQ(stored(bank, id, "答题状态"), "1");
    const std::string scheme = stored(bank, id, "乱序方案");
    // The scheme gets one character per option, four here, even though drillAll leaves shuffled
    // display off.
    EXPECT_EQ(scheme.size(), 4u);
    // 乱序输入 is the clicked letter mapped through that scheme by shuffledLetter, so it can differ
    // from 输入.
    EXPECT_EQ(stored(bank, id, "乱序输入"), std::string(1, shuffledLetter('C', scheme)));
    EXPECT_EQ(stored(bank, id, "乱序答案"), "");  // a submit writes it, a click does not
    // B carries the right-answer paint and the chosen C the other paint; a wrong answer opens the
    // answer, the input and the explanation.
    EXPECT_EQ(paints(v), "-ce---");
    EXPECT_TRUE(v.answerShown && v.inputShown && v.explanationShown);
    EXPECT_EQ(v.inputCaption, "我的选择：C");
    EXPECT_EQ(v.answerCaption, "正确答案：B");

    // Locked until shown again; then open once more, and the scheme is kept.
    ASSERT_TRUE(session.AClick(2));
    // A second click while the question is locked changes nothing, and select-all on the next line
    // repaints nothing.
    EXPECT_EQ(stored(bank, id, "输入"), "C");
    session.act_AllExecute(false);
    EXPECT_EQ(paints(v), "-ce---");
    // With one question, Next reaches the round's summary and Pri comes back to the question. The
    // earlier judgement is shown again and the question is open to a new answer.
    ASSERT_TRUE(session.Act_NextExecute());  // the end of the round, and back
    ASSERT_TRUE(session.Act_PriExecute());
    EXPECT_EQ(paints(v), "-ce---");
    EXPECT_TRUE(v.answerShown);
    // Row 5 is beyond the four options and hidden, yet a click on it is stored. 输入 becomes E and
    // 乱序输入 becomes "@", while the scheme from the first answer stays.
    ASSERT_TRUE(session.AClick(5));  // a hidden row
    EXPECT_EQ(stored(bank, id, "输入"), "E");
    EXPECT_EQ(stored(bank, id, "乱序输入"), "@");
    EXPECT_EQ(stored(bank, id, "乱序方案"), scheme);
}

TEST(Answering, MultipleChoiceSelectionSubmitAndShortcuts) {
    BankFixture bank;
    const auto id = bank.add({"", 1, "m", {"a", "b", "c", "d", "e"}, "ACD", ""});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    const QuestionView& v = session.view();

    session.act_AllExecute(false);
    // Select-all paints only the five option rows, and invert then clears them all.
    EXPECT_EQ(paints(v), "kkkkk-");
    session.act_InvertSelectExecute();
    EXPECT_EQ(paints(v), "------");
    // Clicks toggle rows: the two clicks on B cancel out, leaving A, C and D selected.
    for (int tag : {4, 1, 3, 2, 2}) ASSERT_TRUE(session.AClick(tag));
    EXPECT_EQ(paints(v), "k-kk--");
    // Selecting a multiple-choice row only paints it; nothing is stored until the submit.
    EXPECT_EQ(stored(bank, id, "输入"), "");  // nothing written before the submit
    // ACD equals the answer, so 答题状态 0. 乱序输入 and 乱序答案 both hold the answer mapped through the new
    // scheme, the right rows are repainted, and the answer stays closed because it was right.
    ASSERT_TRUE(session.act_SubmitExecute());
    EXPECT_EQ(stored(bank, id, "输入"), "ACD");
    EXPECT_EQ(stored(bank, id, "答题状态"), "0");
    const std::string scheme = stored(bank, id, "乱序方案");
    EXPECT_EQ(stored(bank, id, "乱序输入"), shuffledText("ACD", scheme));
    EXPECT_EQ(stored(bank, id, "乱序答案"), shuffledText("ACD", scheme));
    EXPECT_EQ(paints(v), "c-cc--");
    EXPECT_FALSE(v.answerShown);

    // Shown again, it can be answered anew; an empty submit is wrong.
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.Act_PriExecute());
    // On the return from the summary, the buttons are off because the earlier judgement is on
    // screen, yet a submit still judges anew.
    EXPECT_FALSE(v.submitButtons);
    // The selection is empty, so the submit stores 输入 "" as a wrong answer and shows the answer,
    // keeping the scheme.
    ASSERT_TRUE(session.act_SubmitExecute());
    EXPECT_EQ(stored(bank, id, "输入"), "");
    EXPECT_EQ(stored(bank, id, "答题状态"), "1");
    EXPECT_EQ(stored(bank, id, "乱序方案"), scheme);
    EXPECT_TRUE(v.answerShown);
}

// Rows A, B and C are repainted even before any choice question gave an option count.
TEST(Answering, SelectionShortcutsRepaintRowsAToCBeforeAnyOptionCount) {
    BankFixture bank;
    bank.add({"", 2, "t", {}, "对", ""});
    DisplaySettings recite = drillAll();
    recite.stMode = 1;
    // A fresh session each pass starts both shortcuts from the same recite painting, with A
    // painted as the right word.
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "Ctrl+I" : "Ctrl+A");
        DrillSession session(*bank.db);
        ASSERT_TRUE(session.start(recite));
        // No choice question has been shown, so the option count is still 0; the shortcuts must
        // still clear rows A to C.
        ASSERT_EQ(session.optionCount(), 0);
        EXPECT_EQ(paints(session.view()), "c-----");
        invert ? session.act_InvertSelectExecute() : session.act_AllExecute(false);
        EXPECT_EQ(paints(session.view()), "------");
    }
}

TEST(Answering, SubmitActsOnlyOnMultipleChoiceInDrillMode) {
    BankFixture bank;
    const auto single = bank.add({"", 0, "s", {"a", "b", "c"}, "A", ""});
    const auto tf = bank.add({"", 2, "t", {}, "对", ""});
    const auto multi = bank.add({"", 1, "m", {"a", "b", "c"}, "AB", ""});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    // Select-all and submit on a single-choice question, then on true/false, must leave 答题状态 of
    // both unset.
    session.act_AllExecute(false);
    ASSERT_TRUE(session.act_SubmitExecute());
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.act_SubmitExecute());
    EXPECT_EQ(stored(bank, single, "答题状态"), "");
    EXPECT_EQ(stored(bank, tf, "答题状态"), "");

    DisplaySettings recite = drillAll();
    recite.stMode = 1;
    ASSERT_TRUE(session.start(recite));
    // jumpTo(3) reaches the multiple-choice question; in recite mode its submit stores nothing
    // either.
    ASSERT_TRUE(session.jumpTo(3));
    session.act_AllExecute(false);
    ASSERT_TRUE(session.act_SubmitExecute());
    EXPECT_EQ(stored(bank, multi, "答题状态"), "");
}

TEST(Answering, TrueFalseStoresTheJudgementWords) {
    BankFixture bank;
    const auto right = bank.add({"", 2, "t", {}, "Y", ""});
    const auto wrong = bank.add({"", 2, "f", {}, "N", ""});
    DisplaySettings s = drillAll();
    s.rightWord = "Y";
    s.wrongWord = "N";
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    // Row 2 holds the wrong word, so 输入 stores "N" for a question whose answer is "Y". No scheme
    // is made, since true/false rows never move.
    ASSERT_TRUE(session.AClick(2));
    EXPECT_EQ(stored(bank, right, "输入"), "N");
    EXPECT_EQ(stored(bank, right, "答题状态"), "1");
    EXPECT_EQ(stored(bank, right, "乱序方案"), "");
    EXPECT_EQ(paints(session.view()), "ce----");
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.AClick(2));
    // Here the answer is "N", so the same click is right. Only row B gets the right-answer paint,
    // and the answer stays closed.
    EXPECT_EQ(stored(bank, wrong, "答题状态"), "0");
    EXPECT_EQ(paints(session.view()), "-c----");
    EXPECT_FALSE(session.view().answerShown);
}

TEST(Answering, ARightAnswerMovesOnByItselfWhenSkipIsSet) {
    BankFixture bank;
    bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    DisplaySettings s = drillAll();
    s.skip = true;
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    const QuestionView& v = session.view();
    // With skip on, a wrong click leaves the question on screen and a right one moves on.
    ASSERT_TRUE(session.AClick(2));  // wrong: stays
    EXPECT_EQ(v.stem, "q1");
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.AClick(1));  // right on the last: the move shows the round
    // The right answer on the last question moves to the summary, which counts both answered
    // questions; only one of them was judged right.
    EXPECT_TRUE(v.summaryShown);
    EXPECT_EQ(v.summary.answered, 2);
    EXPECT_EQ(bank.db->scalar("select count(*) from t where 答题状态=0")->toInt(), 1);
}

TEST(Answering, AutoFavoriteMarksAWrongAnswerInTheSamePost) {
    BankFixture bank;
    const auto q1 = bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    const auto q2 = bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    DisplaySettings s = drillAll();
    s.autoFavorite = true;
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    ASSERT_TRUE(session.AClick(1));
    // A right answer leaves 收藏 at 0; the wrong one on q2 sets it in the same write and lights the
    // view's favourite flag.
    EXPECT_EQ(stored(bank, q1, "收藏"), "0");
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.AClick(3));
    EXPECT_EQ(stored(bank, q2, "收藏"), "1");
    EXPECT_TRUE(session.view().favourite);
}

namespace {

// The visible rows' captions, " " between them.
std::string captions(const QuestionView& v) {
    std::string out;
    for (const auto& row : v.rows)
        if (row.visible) out += (out.empty() ? "" : " ") + row.caption;
    return out;
}

}  // namespace

TEST(ShuffledDisplay, RowsKeysJudgementAndTextsFollowTheSchemeWhileTheStoredLettersKeepTheirMeaning) {
    struct Case {
        const char* what;
        int type;
        std::vector<std::string> options;
        const char* answer;
        const char* scheme;  // stored before the drill starts
        bool shuffle;
        int mode;
        std::vector<int> rows;  // clicked (single, true/false) or selected then submitted (multiple)
        const char* shown;      // the visible rows
        const char* input;      // 输入, 乱序输入, 答题状态 after the answer
        const char* shuffledInput;
        const char* status;
        const char* paints;
        const char* inputCaption;  // after "我的选择："; "-": not shown
        const char* answerCaption; // after "正确答案："; "-": not shown
    };
    const std::vector<std::string> four = {"a", "b", "c", "d"};
    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    // Worked scheme "3142": row A shows option 3 (c), B shows 1 (a), C shows 4 (d) and D shows 2
    // (b). A click on row A stores 输入 "C" with its stored meaning and 乱序输入 "A" as shown. Both
    // captions use the shown letters, so the answer B is given as "D".
    const Case cases[] = {
        {"single, wrong", 0, four, "B", "3142", true, 0, {1},
         "A.c B.a C.d D.b", "C", "A", "1", "e--c--", "A", "D"},
        {"single, right", 0, four, "B", "3142", true, 0, {4},
         "A.c B.a C.d D.b", "B", "D", "0", "---c--", "-", "-"},
        {"single, the key of a row past the options", 0, four, "B", "3142", true, 0, {5},
         "A.c B.a C.d D.b", "E", "@", "1", "---ce-", "E", "D"},  // row E hidden, as unshuffled
        {"multiple, right", 1, five, "ACD", "25314", true, 0, {5, 3, 4},
         "A.b B.e C.c D.a E.d", "ACD", "CDE", "0", "--ccc-", "-", "-"},
        {"multiple, wrong: chosen rows red, right rows green", 1, five, "ACD", "25314", true, 0, {1, 4},
         "A.b B.e C.c D.a E.d", "AB", "AD", "1", "e-mcm-", "AD", "CDE"},
        {"multiple, nothing chosen", 1, five, "ACD", "25314", true, 0, {},
         "A.b B.e C.c D.a E.d", "", "", "1", "--mmm-", "", "CDE"},
        {"recite: the right rows where they are shown, nothing written", 1, five, "ACD", "25314", true, 1, {2},
         "A.b B.e C.c D.a E.d", "", "", "", "--ccc-", "-", "CDE"},
        {"true/false is never shuffled", 2, {}, "对", "", true, 0, {2},
         "对 错", "错", "", "1", "ce----", "错", "对"},
        {"off: stored order, the stored scheme still maps 乱序输入", 0, four, "B", "3142", false, 0, {1},
         "A.a B.b C.c D.d", "A", "B", "1", "ec----", "A", "B"},
        {"off, multiple", 1, five, "ACD", "25314", false, 0, {1, 3, 4},
         "A.a B.b C.c D.d E.e", "ACD", "CDE", "0", "c-cc--", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BankFixture bank;
        const auto id = bank.add({"", c.type, "q", c.options, c.answer, ""});
        // The scheme is written before the start, so the first showing uses it instead of drawing
        // one.
        ASSERT_TRUE(bank.db->execute("update t set 乱序方案=? where id=?", {Value(std::string(c.scheme)), Value(id)}));
        DisplaySettings s = drillAll();
        s.shuffleOptions = c.shuffle;
        s.stMode = c.mode;
        DrillSession session(*bank.db);
        ASSERT_TRUE(session.start(s));
        const QuestionView& v = session.view();
        EXPECT_EQ(captions(v), c.shown);

        for (int row : c.rows) ASSERT_TRUE(session.AClick(row));
        // Only multiple choice needs a submit after the clicks; single and true/false clicks
        // answer at once.
        if (c.type == kMultipleChoice) {
            ASSERT_TRUE(session.act_SubmitExecute());
        }
        EXPECT_EQ(stored(bank, id, "输入"), c.input);
        EXPECT_EQ(stored(bank, id, "乱序输入"), c.shuffledInput);
        EXPECT_EQ(stored(bank, id, "答题状态"), c.status);
        EXPECT_EQ(stored(bank, id, "乱序方案"), c.scheme);
        if (c.type == kMultipleChoice && c.mode == 0) {
            // 乱序答案 is checked only where a drill-mode multiple-choice submit took place.
            EXPECT_EQ(stored(bank, id, "乱序答案"), shuffledText(c.answer, c.scheme));
        }
        EXPECT_EQ(paints(v), c.paints);
        // "-" stands for a hidden area on both sides, so a hidden caption never compares as text.
        EXPECT_EQ(v.inputShown ? v.inputCaption : "-", c.inputCaption[0] == '-' ? "-" : "我的选择：" + std::string(c.inputCaption));
        EXPECT_EQ(v.answerShown ? v.answerCaption : "-",
                  c.answerCaption[0] == '-' ? "-" : "正确答案：" + std::string(c.answerCaption));

        // Shown again, the same order and, once answered, the same judgement.
        const std::string before = captions(v) + paints(v);
        // Showing the question again must keep the order, and keep the judgement where something
        // was stored or in recite mode; otherwise only the row order is compared.
        ASSERT_TRUE(session.jumpTo(1));
        if (*c.input || c.mode == 1) {
            EXPECT_EQ(captions(v) + paints(v), before);
        } else {
            EXPECT_EQ(captions(v), c.shown);
        }
    }
}

TEST(ShuffledDisplay, TheSchemeIsMadeWhenFirstShownAndKeptForGood) {
    BankFixture bank;
    const auto fresh = bank.add({"", 0, "fresh", {"a", "b", "c", "d"}, "A", ""});
    const auto unfit = bank.add({"", 1, "unfit", {"a", "b", "c", "d", "e"}, "AB", ""});
    const auto tf = bank.add({"", 2, "tf", {}, "对", ""});
    ASSERT_TRUE(bank.db->execute("update t set 乱序方案='312' where id=?", {Value(unfit)}));
    DisplaySettings s = drillAll();
    s.shuffleOptions = true;
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    const QuestionView& v = session.view();
    const std::string scheme = stored(bank, fresh, "乱序方案");
    // schemeFits checks the scheme against four options. unfit still holds its three-digit scheme
    // because it has not been shown yet.
    ASSERT_TRUE(schemeFits(scheme, 4)) << scheme;
    EXPECT_EQ(stored(bank, unfit, "乱序方案"), "312");  // not shown yet
    for (size_t row = 0; row < 4; ++row)
        EXPECT_EQ(v.rows[row].caption, std::string(1, static_cast<char>('A' + row)) + "." +
                                           static_cast<char>('a' + scheme[row] - '1'));
    const std::string firstShown = captions(v);

    // An old scheme of fewer digits than the options would lose one: made anew.
    ASSERT_TRUE(session.Act_NextExecute());
    // The old "312" could not place five options, so showing unfit replaced it with a scheme that
    // fits five.
    EXPECT_TRUE(schemeFits(stored(bank, unfit, "乱序方案"), 5)) << stored(bank, unfit, "乱序方案");
    ASSERT_TRUE(session.Act_NextExecute());
    // True/false never gets a scheme.
    EXPECT_EQ(stored(bank, tf, "乱序方案"), "");
    ASSERT_TRUE(session.jumpTo(1));
    // Coming back to fresh reuses the scheme stored at its first showing, so the rows read as
    // before.
    EXPECT_EQ(captions(v), firstShown);

    // Recite mode shows the same order; off shows the stored order and keeps the scheme.
    s.stMode = 1;
    // Recite mode shows the same shuffled order. A start with shuffling off then shows the stored
    // order, while the scheme stays stored and nothing counts as answered.
    ASSERT_TRUE(session.start(s));
    EXPECT_EQ(captions(v), firstShown);
    ASSERT_TRUE(session.start(drillAll()));
    EXPECT_EQ(captions(v), "A.a B.b C.c D.d");
    EXPECT_EQ(stored(bank, fresh, "乱序方案"), scheme);
    EXPECT_EQ(stored(bank, fresh, "输入") + stored(bank, fresh, "答题状态"), "");
}

TEST(ShuffledDisplay, AFailedSchemeWriteShowsTheStoredOrderAndBlocksNoMove) {
    BankFixture bank;
    bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    const auto q2 = bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "q3", {"a", "b", "c"}, "A", ""});
    DisplaySettings s = drillAll();
    s.shuffleOptions = true;
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    // The trigger aborts any update of 乱序方案 on q2 alone, so only the scheme write for that
    // question fails.
    ASSERT_TRUE(bank.db->execute("create trigger refuse before update of 乱序方案 on t when old.id=" +
                                 std::to_string(q2) + " begin select raise(abort, 'read-only'); end"));

    // The move reports the failed write but still lands on q2. q2 is shown in the stored order
    // with the set back in Browse state and no scheme, and the next move goes on to q3 as usual.
    EXPECT_FALSE(session.Act_NextExecute());
    EXPECT_EQ(session.view().stem, "q2");
    EXPECT_EQ(captions(session.view()), "A.a B.b C.c");
    EXPECT_EQ(session.drillSet()->state(), Recordset::State::Browse);
    EXPECT_EQ(stored(bank, q2, "乱序方案"), "");
    ASSERT_TRUE(session.Act_NextExecute());
    EXPECT_EQ(session.view().stem, "q3");
}

TEST(Navigation, MarkersAtBothEndsAndOnOneQuestion) {
    BankFixture bank;
    for (const char* stem : {"q1", "q2", "q3"}) bank.add({"", 1, stem, {"a", "b", "c"}, "A", ""});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    const QuestionView& v = session.view();
    // redrawn is true when the move rebuilt the screen: v.shown changes and the pending selection
    // is gone.
    struct Step { Status (DrillSession::*move)(); const char* stem; bool redrawn; };
    const Step steps[] = {
        {&DrillSession::Act_PriExecute, "q1", false},  // the start marker is set after the start
        {&DrillSession::Act_NextExecute, "q2", true},
        {&DrillSession::Act_NextExecute, "q3", true},
        {&DrillSession::Act_NextExecute, "q3", false},  // the round's summary
        {&DrillSession::Act_PriExecute, "q3", true},    // back from it
        {&DrillSession::Act_PriExecute, "q2", true},
        {&DrillSession::Act_PriExecute, "q1", true},
        {&DrillSession::Act_PriExecute, "q1", true},
        {&DrillSession::Act_PriExecute, "q1", false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        // Row B is selected before each step, so a redraw shows as an all-clear paint string and a
        // refused move keeps it.
        ASSERT_TRUE(session.AClick(2));  // a pending selection, dropped by a redraw
        const int shown = v.shown;
        ASSERT_TRUE((session.*steps[i].move)());
        EXPECT_EQ(v.stem, steps[i].stem) << "step " << i;
        // Steps 6 to 8: on reaching q1 by a move, one more ← still redraws q1, and only the next
        // one does nothing, as right after the start.
        EXPECT_EQ(v.shown != shown, steps[i].redrawn) << "step " << i;
        EXPECT_EQ(paints(v) == "------", steps[i].redrawn) << "step " << i;
        EXPECT_EQ(session.drillSet()->state(), Recordset::State::Browse) << "step " << i;
        if (!steps[i].redrawn) session.act_AllExecute(true);
    }

    BankFixture single;
    single.add({"", 0, "only", {"a", "b", "c"}, "A", ""});
    DrillSession one(*single.db);
    ASSERT_TRUE(one.start(drillAll()));
    // With one question, neither direction redraws; forward ends on the summary.
    int shown = one.view().shown;
    ASSERT_TRUE(one.Act_PriExecute());
    EXPECT_EQ(one.view().shown, shown);
    ASSERT_TRUE(one.Act_NextExecute());
    EXPECT_EQ(one.view().shown, shown);
    EXPECT_TRUE(one.view().summaryShown);
}

TEST(Navigation, FlagsDeletionAndTheCardStatuses) {
    BankFixture bank;
    const auto q1 = bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    const auto q2 = bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    const auto q3 = bank.add({"", 0, "q3", {"a", "b", "c"}, "A", ""});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    const QuestionView& v = session.view();

    ASSERT_TRUE(session.btn_FavoriteClick());
    ASSERT_TRUE(session.btn_MarkClick());
    EXPECT_TRUE(v.favourite && v.marked);
    // The expression concatenates the two flags, so "11" means both set; the second favourite
    // click turns 收藏 off and leaves 标记.
    EXPECT_EQ(stored(bank, q1, "收藏 || 标记"), "11");
    ASSERT_TRUE(session.btn_FavoriteClick());
    EXPECT_FALSE(v.favourite);
    EXPECT_EQ(stored(bank, q1, "收藏 || 标记"), "01");

    ASSERT_TRUE(session.AClick(1));
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.AClick(2));
    auto statuses = session.answerStatuses();
    ASSERT_TRUE(statuses);
    // q1 was answered right with row A, q2 wrong with row B, and q3 was never answered.
    EXPECT_EQ(*statuses, (std::vector<AnswerStatus>{AnswerStatus::Right, AnswerStatus::Wrong, AnswerStatus::None}));

    ASSERT_TRUE(session.jumpTo(3));
    EXPECT_EQ(v.stem, "q3");
    ASSERT_TRUE(session.jumpTo(2));
    // Deleting q2 shows the question after it, now numbered 2 of 2; deleting q3, the last, shows
    // the new last row, q1.
    ASSERT_TRUE(session.deleteCurrent());  // the following question is shown
    EXPECT_EQ(v.stem, "q3");
    EXPECT_EQ(v.windowCaption, "2 / 2   单选  ");
    EXPECT_EQ(stored(bank, q2, "count(*)"), "0");
    ASSERT_TRUE(session.deleteCurrent());  // the last: the new last row
    EXPECT_EQ(v.stem, "q1");
    EXPECT_EQ(stored(bank, q3, "count(*)"), "0");
    ASSERT_TRUE(session.deleteCurrent());
    // Deleting the only remaining question leaves the empty-set caption.
    EXPECT_EQ(v.windowCaption, "0 / 0   单选  ");
    EXPECT_EQ(stored(bank, q1, "count(*)"), "0");
}

TEST(AnswerCard, StatusesFollowTheSetOrderWhetherItsIdsAreDenseOrSparse) {
    BankFixture bank;
    for (int i = 1; i <= 40; ++i) bank.add({"", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""});
    // Rows with id%3 of 0 store 0 and those with 1 store 1, while id%3 of 2 stays unset. For
    // example, 39 reads Right, 40 Wrong and 38 None.
    ASSERT_TRUE(bank.db->execute("update t set 答题状态=id%3 where id%3<2"));
    // Id 4 gets 7 instead of 1, and the expectation below reads it as None.
    ASSERT_TRUE(bank.db->execute("update t set 答题状态=7 where id=4"));  // not a status the drill writes
    ASSERT_TRUE(bank.db->execute("update t set 收藏=true where id in (3,4,5,6,38,39)"));
    DisplaySettings s = drillAll();
    s.randomTm = true;
    // Scope 0 takes all 40 ids; scope 1 takes the six favourites 3, 4, 5, 6, 38 and 39. randomTm
    // scrambles the set order, so each status must follow its id.
    for (const int scope : {0, 1}) {  // all 40 in one id range; six spread over it
        s.stfw = scope;
        DrillSession session(*bank.db);
        ASSERT_TRUE(session.start(s));
        const auto ids = session.drillSet()->ids();
        // A member deleted meanwhile by another program reads as never answered.
        const std::int64_t gone = scope == 0 ? 5 : 6;
        // The second connection deletes a member after the start, so the card reads a row that is
        // gone.
        auto other = Database::open(bank.dir.file(kBankFileName));
        ASSERT_TRUE(other.value()->execute("delete from t where id=?", {Value(gone)}));
        auto statuses = session.answerStatuses();
        ASSERT_TRUE(statuses) << statuses.message();
        ASSERT_EQ(statuses->size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            const auto id = ids[i];
            // Id 6 is Right in scope 0, but in scope 1 it is the deleted member and so reads None.
            const AnswerStatus expected = id == 4 || id == gone ? AnswerStatus::None
                                          : id % 3 == 0      ? AnswerStatus::Right
                                          : id % 3 == 1      ? AnswerStatus::Wrong
                                                             : AnswerStatus::None;
            EXPECT_EQ((*statuses)[i], expected) << "scope " << scope << ", id " << id;
        }
    }
}

TEST(Failures, AFailedPostKeepsTheScreenAndTheCursor) {
    BankFixture bank;
    const auto q1 = bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    const QuestionView& v = session.view();
    // Another program removes the question under the drill.
    auto other = Database::open(bank.dir.file(kBankFileName));
    ASSERT_TRUE(other);
    // The second connection removes q1 after the start, so every write for q1 fails.
    ASSERT_TRUE(other.value()->execute("delete from t where id=?", {Value(q1)}));

    const Status answered = session.AClick(2);
    EXPECT_FALSE(answered);
    // The failed click paints nothing and leaves the question unlocked; the favourite click fails
    // the same way.
    EXPECT_EQ(paints(v), "------");
    EXPECT_FALSE(session.locked());
    EXPECT_FALSE(session.btn_FavoriteClick());
    EXPECT_FALSE(v.favourite);
    EXPECT_FALSE(session.Act_NextExecute());  // the pending answer cannot be posted: no move
    EXPECT_EQ(v.stem, "q1");
    // Next must first post the pending answer; that failure keeps q1 on screen and the cursor on
    // record 1.
    EXPECT_EQ(session.drillSet()->recNo(), 1);
}

// A start continues where the same drill was left only while its questions are the
// same, in the same order; anything else starts at the first question.
TEST(Resume, ContinuesTheSameDrillOnAnUnchangedSetAndStartsAfreshOtherwise) {
    BankFixture bank;
    // Questions 1 to 6 belong to outline 甲 and 7 to 12 to 乙, so the chapter case below selects a
    // different set.
    for (int i = 1; i <= 12; ++i)
        bank.add({i <= 6 ? "甲" : "乙", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""});
    DisplaySettings s = drillAll();
    DrillSession session(*bank.db);
    // Starts with the given settings, moves to question n, keeps the point and closes. A missing
    // point fails the check and yields a default one.
    const auto leaveAt = [&](const DisplaySettings& settings, int n) {
        EXPECT_TRUE(session.start(settings));
        EXPECT_TRUE(session.jumpTo(n));
        const auto point = session.resumePoint();
        EXPECT_TRUE(point.has_value());
        session.close();
        return point.value_or(ResumePoint{});
    };

    const ResumePoint at9 = leaveAt(s, 9);
    EXPECT_EQ(at9.at, 9);
    // The point survives a round trip through its text form unchanged.
    EXPECT_EQ(TextToResumePoint(ResumePointToText(at9)), at9);
    ASSERT_TRUE(session.start(s, at9));
    // Continuing lands on question 9, in outline 乙.
    EXPECT_EQ(session.view().windowCaption, "9 / 12   单选  乙");

    struct Case { const char* label; DisplaySettings settings; int expectedAt; };
    DisplaySettings otherScope = s, otherType = s, chapter = s, random = s;
    otherScope.stfw = 3;
    otherType.tmlx = 0;
    chapter.chapters = {"乙"};
    random.randomTm = true;
    // Only the unchanged settings continue at 9. Another scope, type filter, chapter list or
    // random order starts at 1.
    const Case cases[] = {{"same drill", s, 9}, {"other scope", otherScope, 1}, {"other type filter", otherType, 1},
                          {"chapters", chapter, 1}, {"random order", random, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(session.start(c.settings, at9)) << c.label;
        EXPECT_EQ(session.drillSet()->recNo(), c.expectedAt) << c.label;
    }

    // A question more, or one less, is another set.
    const auto extra = bank.add({"乙", 0, "q13", {"a", "b", "c"}, "A", ""});
    // With a thirteenth question the set differs and the start goes to 1; once it is deleted, the
    // same point leads to 9 again.
    ASSERT_TRUE(session.start(s, at9));
    EXPECT_EQ(session.drillSet()->recNo(), 1);
    ASSERT_TRUE(bank.db->execute("delete from t where id=?", {Value(extra)}));
    ASSERT_TRUE(session.start(s, at9));
    EXPECT_EQ(session.drillSet()->recNo(), 9);

    // 从头开始 starts at 1 and leaves that as the point to continue from.
    ASSERT_TRUE(session.restart());
    // restart goes to question 1 and records that as the new resume point.
    EXPECT_EQ(session.drillSet()->recNo(), 1);
    EXPECT_EQ(session.resumePoint()->at, 1);

    // Random order keeps its keys to continue, and draws new ones for a fresh start.
    const ResumePoint randomAt5 = leaveAt(random, 5);
    const auto keys = bank.db->rows("select randomid from t order by id");
    // Continuing a random drill keeps the stored randomid values, so the order it left is still
    // there.
    ASSERT_TRUE(session.start(random, randomAt5));
    EXPECT_EQ(session.drillSet()->recNo(), 5);
    EXPECT_EQ(*bank.db->rows("select randomid from t order by id"), *keys);
    // The keys are seeded from the clock's milliseconds: a later millisecond draws others.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(session.restart());
    // A fresh random start after the wait rewrites the keys and begins at 1.
    EXPECT_NE(*bank.db->rows("select randomid from t order by id"), *keys);
    EXPECT_EQ(session.drillSet()->recNo(), 1);

    // A finished round is nothing to continue.
    ASSERT_TRUE(session.start(s));
    ASSERT_TRUE(session.jumpTo(12));
    // Moving past the last question finishes the round; the kept point then has drill 0, the value
    // that continues nothing.
    ASSERT_TRUE(session.Act_NextExecute());
    EXPECT_TRUE(session.view().summaryShown);
    EXPECT_EQ(session.resumePoint()->drill, 0u);
}

TEST(Resume, KeptPointsReadInTheirOwnFormOrNotAtAll) {
    const ResumePoint point{0x1234, 0xfedcba9876543210, 7, 42};
    // The text is two 16-digit lowercase hex fields followed by two decimal fields, joined by
    // dashes.
    EXPECT_EQ(ResumePointToText(point), "0000000000001234-fedcba9876543210-7-42");
    struct Case { const char* text; ResumePoint expected; };
    const Case cases[] = {
        {"0000000000001234-fedcba9876543210-7-42", point},
        {"0000000000001234-fedcba9876543210-7", {0x1234, 0xfedcba9876543210, 7, 0}},  // kept before the first id
        {"0000000000001234-fedcba9876543210-7-", {}},
        {"0000000000001234-fedcba9876543210-7-0", {}},
        {"0000000000001234-fedcba9876543210-7-42x", {}},
        {"0000000000001234-fedcba9876543210-7-42-1", {}},
        {"0000000000001234-fedcba9876543210-0-42", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToResumePoint(c.text), c.expected) << c.text;
}

// Random order continues only on the keys it left: its set must be the same questions in
// the same order. A changed first question is told without reading the whole set; any
// other change needs the whole set; a point kept without the first id tries the whole set.
TEST(Resume, RandomOrderContinuesOnlyOnTheKeysItLeft) {
    BankFixture bank;
    for (int i = 1; i <= 8; ++i) bank.add({"", 0, "q" + std::to_string(i), {"a", "b", "c"}, "A", ""});
    DisplaySettings random = drillAll();
    random.randomTm = true;
    DrillSession session(*bank.db);
    // Reads every question's key in id order, so one comparison shows whether a start rewrote any
    // key.
    const auto keys = [&] { return *bank.db->rows("select randomid from t order by id"); };
    // Another program lets two questions of the set change places.
    const auto swapKeys = [&](std::int64_t a, std::int64_t b) {
        // swapKeys exchanges the randomid of two questions directly in t, bypassing the session.
        const auto keyOf = [&](std::int64_t id) {
            return *bank.db->scalar("select randomid from t where id=?", {Value(id)});
        };
        const Value keyA = keyOf(a), keyB = keyOf(b);
        ASSERT_TRUE(bank.db->execute("update t set randomid=? where id=?", {keyB, Value(a)}));
        ASSERT_TRUE(bank.db->execute("update t set randomid=? where id=?", {keyA, Value(b)}));
    };

    struct Case { const char* label; int swapFrom, swapTo; bool withFirst; int expectedAt; };
    const Case cases[] = {
        {"keys untouched", 0, 0, true, 4},
        {"keys untouched, point without its first id", 0, 0, false, 4},
        {"another question first", 0, 1, true, 1},
        {"another question first, point without its first id", 0, 1, false, 1},
        {"the same first question, the last two in another order", 6, 7, true, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(session.start(random)) << c.label;
        ASSERT_TRUE(session.jumpTo(4)) << c.label;
        ResumePoint point = session.resumePoint().value_or(ResumePoint{});
        const std::vector<std::int64_t> order = session.drillSet()->ids();
        session.close();
        ASSERT_EQ(order.size(), 8u) << c.label;
        EXPECT_EQ(point.at, 4) << c.label;
        EXPECT_EQ(point.first, order.front()) << c.label;
        // Setting first to 0 imitates a point kept without its first id, which must then be
        // checked against the whole set.
        if (!c.withFirst) point.first = 0;
        // Swapping positions 0 and 1 changes the first question. Swapping 6 and 7 keeps it but
        // reorders the tail, which only a whole-set check can see.
        if (c.swapFrom != c.swapTo) swapKeys(order[c.swapFrom], order[c.swapTo]);
        const auto before = keys();

        // A resumed start stays on question 4 with the same keys and order. A refused one draws
        // new keys, which the check below confirms.
        ASSERT_TRUE(session.start(random, point)) << c.label;
        EXPECT_EQ(session.drillSet()->recNo(), c.expectedAt) << c.label;
        // Continuing keeps the keys and the order; a fresh start has drawn new keys.
        if (c.expectedAt == 1) {
            EXPECT_NE(keys(), before) << c.label;
        } else {
            EXPECT_EQ(keys(), before) << c.label;
            EXPECT_EQ(session.drillSet()->ids(), order) << c.label;
        }
    }
}

// The last move shows the round: each question once, by its last judgement; the wrong
// ones can be done again as a round of their own, which no start continues.
TEST(Round, TheSummaryCountsTheRoundAndItsWrongAnswersAreDoneAgain) {
    BankFixture bank;
    bank.add({"", 0, "q1", {"a", "b", "c"}, "A", ""});
    bank.add({"", 1, "q2", {"a", "b", "c", "d"}, "ACD", ""});
    bank.add({"", 2, "q3", {}, "对", ""});
    bank.add({"", 0, "q4", {"a", "b", "c"}, "B", ""});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    const QuestionView& v = session.view();
    // q1 is answered wrong, then answered again right after a trip forward and back; the summary
    // counts it once as right.
    ASSERT_TRUE(session.AClick(2));  // q1 wrong
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.Act_PriExecute());
    ASSERT_TRUE(session.AClick(1));  // answered again: right
    // Enter on a judged single-choice question moves to the next question.
    ASSERT_TRUE(session.enterKey());
    EXPECT_EQ(v.stem, "q2");
    ASSERT_TRUE(session.AClick(1));
    ASSERT_TRUE(session.AClick(3));
    // On a multiple-choice question with a selection, Enter submits. A and C against ACD is wrong,
    // so D is painted as a right row left out and the question locks.
    ASSERT_TRUE(session.enterKey());  // submits A and C: wrong, D left out
    EXPECT_EQ(paints(v), "c-cm--");
    EXPECT_TRUE(session.locked());
    ASSERT_TRUE(session.enterKey());  // judged: Enter moves on
    ASSERT_TRUE(session.AClick(2));   // q3 wrong
    ASSERT_TRUE(session.Act_NextExecute());
    EXPECT_EQ(v.stem, "q4");
    // Enter on q4, unanswered, moves past it to the summary.
    EXPECT_TRUE(session.enterKey());  // an unanswered question: on, to the summary
    EXPECT_TRUE(v.summaryShown);
    // Three questions were judged: q1 right by its last answer, q2 and q3 wrong.
    EXPECT_EQ(v.summary.answered, 3);
    EXPECT_EQ(v.summary.right, 1);
    EXPECT_EQ(v.summary.wrong, 2);
    // Nothing on the summary answers or writes; ← goes back to the last question.
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.AClick(2));
    ASSERT_TRUE(session.btn_FavoriteClick());
    // The three stored inputs are from q1 to q3. The click and the favourite on the summary wrote
    // nothing.
    EXPECT_EQ(bank.db->scalar("select count(*) from t where 输入 is not null or 收藏")->toInt(), 3);
    ASSERT_TRUE(session.Act_PriExecute());
    EXPECT_FALSE(v.summaryShown);
    EXPECT_EQ(v.stem, "q4");
    ASSERT_TRUE(session.Act_NextExecute());

    // redoWrong builds a round of q2 and q3 only, and that round keeps no resume point.
    ASSERT_TRUE(session.redoWrong());
    EXPECT_FALSE(v.summaryShown);
    EXPECT_EQ(stems(session), "q2,q3");
    EXPECT_FALSE(session.resumePoint().has_value());
    ASSERT_TRUE(session.jumpTo(1));
    EXPECT_EQ(v.windowCaption, "1 / 2   多选  ");
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.Act_NextExecute());
    EXPECT_TRUE(v.summaryShown);
    // Passing through the redo round without answering leaves its summary at zero answered.
    EXPECT_EQ(v.summary.answered, 0);
    ASSERT_TRUE(session.restart());  // the same two again
    // restart on the redo round repeats the same two questions.
    EXPECT_EQ(stems(session), "q2,q3");
}

TEST(Answering, ARightAnswerShowsForAMomentBeforeTheDrillMovesOn) {
    BankFixture bank;
    bank.add({"", 0, "q1", {"a", "b", "c"}, "B", ""});
    bank.add({"", 0, "q2", {"a", "b", "c"}, "A", ""});
    DisplaySettings s = drillAll();
    s.skip = true;
    s.rightFlashMs = 300;
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(s));
    const QuestionView& v = session.view();
    // Row 2 is right for q1, but with a 300 ms flash the screen stays on q1, shows the judgement
    // and locks until advanceAfterFlash is called.
    ASSERT_TRUE(session.AClick(2));
    EXPECT_EQ(v.stem, "q1");
    EXPECT_EQ(paints(v), "-c----");
    EXPECT_EQ(v.advanceAfterMs, 300);
    EXPECT_TRUE(session.locked());
    // The delayed move goes to q2 and clears advanceAfterMs, so a second call has nothing to do.
    ASSERT_TRUE(session.advanceAfterFlash());
    EXPECT_EQ(v.stem, "q2");
    EXPECT_EQ(v.advanceAfterMs, 0);
    ASSERT_TRUE(session.advanceAfterFlash());  // nothing waits any longer
    EXPECT_EQ(v.stem, "q2");
    // A move of one's own during the moment is the move.
    ASSERT_TRUE(session.AClick(1));
    // A right click on q2 starts a new wait, and moving back to q1 by hand cancels it; the later
    // advanceAfterFlash stays on q1.
    ASSERT_TRUE(session.Act_PriExecute());
    EXPECT_EQ(v.stem, "q1");
    ASSERT_TRUE(session.advanceAfterFlash());
    EXPECT_EQ(v.stem, "q1");

    s.rightFlashMs = 0;  // off: at once, as before
    // kClearDrillRecord runs first, so the restart judges q1 again; with no flash, the right click
    // moves at once.
    ASSERT_TRUE(bank.db->execute(statements::kClearDrillRecord));
    ASSERT_TRUE(session.start(s));
    ASSERT_TRUE(session.AClick(2));
    EXPECT_EQ(v.stem, "q2");
}

namespace {

// Moments `daysAgo` local days before today, at noon (the test runs in UTC).
memory::Clock::time_point daysAgo(int days) {
    // today is a local day number, so today - days counted in 24-hour steps, plus 12 hours, is
    // noon of that day under a UTC clock.
    const std::int64_t today = memory::LocalCalendar().today();
    return memory::Clock::time_point(std::chrono::hours(24 * (today - days) + 12));
}

void answered(BankFixture& bank, std::int64_t id, int grade, int ago) {
    memory::JudgedAnswer a;
    a.questionId = id;
    a.grade = grade;
    a.at = daysAgo(ago);
    // Each call stores one judged answer at that noon through recordAnswer, the same path the
    // tests expect the drill's own judgements to use.
    ASSERT_TRUE(memory::recordAnswer(*bank.db, a));
}

std::string history(BankFixture& bank) {
    // Each history row becomes the stem, a colon, the grade, the input or '-' when null, the
    // source and 1 when 用时 is not negative. For example, "single:1B01" is grade 1, input B, source
    // 0 and a time of zero or more.
    auto rows = bank.db->rows("select t.题干, h.评分, coalesce(h.输入, '-'), h.来源, h.用时>=0 "
                              "from 答题记录 h join t on t.id=h.题号 order by h.id");
    std::string out;
    for (const auto& r : *rows)
        out += (out.empty() ? "" : ",") + r[0].toText() + ":" + r[1].toText() + r[2].toText() + r[3].toText() +
               r[4].toText();
    return out;
}

}  // namespace

TEST(DrillStart, WrongBookAndTodaysReviewFollowTheHistory) {
    // TZ is set before the answers are written, so daysAgo's noon falls on the intended local day.
    setenv("TZ", "UTC0", 1);
    BankFixture bank;
    const auto a = bank.add({"", 0, "a", {"x", "y", "z"}, "A", ""});
    const auto b = bank.add({"", 1, "b", {"x", "y", "z"}, "AB", ""});
    const auto c = bank.add({"", 0, "c", {"x", "y", "z"}, "A", ""});
    const auto d = bank.add({"", 0, "d", {"x", "y", "z"}, "A", ""});
    const auto e = bank.add({"", 0, "e", {"x", "y", "z"}, "A", ""});
    bank.add({"", 0, "never", {"x", "y", "z"}, "A", ""});
    answered(bank, a, memory::kForgot, 10);  // S 0.212, ten days ago: the most forgotten
    answered(bank, b, memory::kForgot, 40);
    answered(bank, b, memory::kKnew, 39);
    answered(bank, b, memory::kHazy, 0);     // right twice since its miss; due in days
    answered(bank, c, memory::kKnew, 30);    // S 2.3065, thirty days ago
    answered(bank, d, memory::kKnew, 0);     // due tomorrow at the earliest
    answered(bank, e, memory::kKnew, 3);     // due two days after, a day ago
    answered(bank, e, memory::kForgot, 3);   // missed again that day, so in the 错题本
    answered(bank, e, memory::kKnew, 3);

    // masterCount is how many right answers since the last miss take a question out of the 错题本;
    // raising it from 2 to 3 keeps b.
    struct Case { int tmlx, stfw, masterCount; bool random; const char* expected; };
    const Case cases[] = {
        {6, 6, 2, false, "a,e"},
        {6, 6, 3, false, "a,b,e"},     // b needs a third right answer now
        {6, 6, 1, false, "a"},
        {1, 6, 3, false, "b"},         // with a type filter
        {6, 7, 2, false, "a,c,e"},     // most forgotten first: 10/0.21, 30/2.31, then e
        {6, 7, 2, true, "a,c,e"},      // whatever the random-order switch says
        {0, 7, 2, false, "a,c,e"},
        {1, 7, 2, false, ""},
    };
    DrillSession session(*bank.db);
    for (const Case& k : cases) {
        DisplaySettings s = drillAll();
        s.tmlx = k.tmlx;
        s.stfw = k.stfw;
        s.masterCount = k.masterCount;
        s.randomTm = k.random;
        ASSERT_TRUE(session.start(s));
        EXPECT_EQ(stems(session), k.expected) << "Tmlx " << k.tmlx << ", Stfw " << k.stfw << ", MasterCount "
                                              << k.masterCount;
    }

    // The drill says how far the shown question is from leaving the 错题本.
    DisplaySettings wrongBook = drillAll();
    wrongBook.stfw = 6;
    // a was missed with no right answer since and needs two more at the default count. After one
    // right click it needs one; e already has one since its miss, and one more removes it, so the
    // line clears.
    ASSERT_TRUE(session.start(wrongBook));
    EXPECT_EQ(session.view().wrongBookLine, "错题本：再答对 2 次即可移出");
    ASSERT_TRUE(session.AClick(1));
    EXPECT_EQ(session.view().wrongBookLine, "错题本：再答对 1 次即可移出");
    ASSERT_TRUE(session.Act_NextExecute());
    EXPECT_EQ(session.view().stem, "e");
    EXPECT_EQ(session.view().wrongBookLine, "错题本：再答对 1 次即可移出");
    ASSERT_TRUE(session.AClick(1));
    EXPECT_EQ(session.view().wrongBookLine, "");
    unsetenv("TZ");
}

TEST(Answering, EveryJudgementAppendsItsHistoryRowAndEssaysAreRated) {
    BankFixture bank;
    bank.add({"", 0, "single", {"x", "y", "z"}, "A", ""});
    bank.add({"", 2, "judge", {}, "对", ""});
    bank.add({"", 1, "multi", {"x", "y", "z"}, "AC", ""});
    const auto essay = bank.add({"", 3, "essay", {}, "长答案", "解析"});
    DrillSession session(*bank.db);
    ASSERT_TRUE(session.start(drillAll()));
    const QuestionView& v = session.view();

    // The wrong single-choice click puts the question in the 错题本 with two right answers to go.
    ASSERT_TRUE(session.AClick(2));
    EXPECT_EQ(v.wrongBookLine, "错题本：再答对 2 次即可移出");
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.AClick(1));
    ASSERT_TRUE(session.Act_NextExecute());
    ASSERT_TRUE(session.AClick(1));
    ASSERT_TRUE(session.AClick(3));
    ASSERT_TRUE(session.act_SubmitExecute());
    ASSERT_TRUE(session.Act_NextExecute());

    // A question-and-answer question takes a rating only once its answer is shown.
    EXPECT_FALSE(v.ratingButtons);
    // Before the essay's answer is shown, a rating is ignored and stores no 答题状态.
    ASSERT_TRUE(session.rateAnswer(3));
    EXPECT_EQ(stored(bank, essay, "答题状态"), "");
    session.btn_jxClick();
    EXPECT_TRUE(v.ratingButtons);
    // Rating 1 stores 答题状态 1 and locks the question; further ratings on this showing do nothing.
    ASSERT_TRUE(session.rateAnswer(1));
    EXPECT_FALSE(v.ratingButtons);
    EXPECT_TRUE(session.locked());
    EXPECT_EQ(stored(bank, essay, "答题状态"), "1");
    EXPECT_EQ(v.wrongBookLine, "错题本：再答对 2 次即可移出");
    ASSERT_TRUE(session.rateAnswer(3));  // rated once per showing
    ASSERT_TRUE(session.Act_NextExecute());  // the last question: the round, and back to it
    ASSERT_TRUE(session.Act_PriExecute());
    session.btn_jxClick();
    // After leaving and coming back, the answer is shown again and rating 2 stores 答题状态 0.
    ASSERT_TRUE(session.rateAnswer(2));
    EXPECT_EQ(stored(bank, essay, "答题状态"), "0");

    // Each judgement appends one row. The single click is grade 1 with input B, true/false and the
    // submit are grade 3, and the essay ratings store their values 1 and 2 with no input.
    EXPECT_EQ(history(bank), "single:1B01,judge:3对01,multi:3AC01,essay:1-01,essay:2-01");
    auto statuses = session.answerStatuses();
    ASSERT_TRUE(statuses);
    EXPECT_EQ(statuses->back(), AnswerStatus::Right);  // the rated question counts as answered
    // 记忆状态 after the drill must match what rebuildMemory computes from the history alone, so both
    // paths reach the same state.
    const std::string kept = bank.db->rows("select group_concat(次数 || 稳定性 || 到期) from 记忆状态")->front()[0].toText();
    ASSERT_TRUE(memory::rebuildMemory(*bank.db));
    EXPECT_EQ(bank.db->rows("select group_concat(次数 || 稳定性 || 到期) from 记忆状态")->front()[0].toText(), kept);
}
