// Drawing a paper: how many questions of each type, in which order, from which
// questions (scope and chapters), never one twice, refused when too few, and the same
// paper again from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "drill/DrillRules.h"
#include "exam/PaperDraw.h"
#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Twelve single, six multiple, five true/false and three question-and-answer questions
// in two chapters (one with a "|" in its name); some favourites, some answered, some
// missed in the answer history: those still short of two right answers since are in
// the 错题本, those one short of them only while it asks for two.
struct ExamBank {
    // The bank the tests draw from, filled by the constructor below; the map and sets record, per
    // question id, its type and the scopes each test expects a draw to keep to.
    BankFixture bank;
    std::map<std::int64_t, int> typeOf;
    std::set<std::int64_t> chapterOne, favourites, unanswered, wrongBook, oneRightSinceMiss;

    // Numbers the questions n from 0 to 25 across the four types, so n alone decides each
    // property: even n go to 第一章 and odd n to 第二|章; n%3==0 are favourites; n%4==0 get 答题状态=0;
    // n%3==1 get a miss in the history.
    ExamBank() {
        const int counts[] = {12, 6, 5, 3};
        int n = 0;
        for (int type = 0; type < 4; ++type)
            for (int i = 0; i < counts[type]; ++i, ++n) {
                // Even n make up 第一章: six single, three multiple, three true/false and one essay
                // question, which is why seven singles from 第一章 are refused below.
                const bool first = n % 2 == 0;
                const std::vector<std::string> options =
                    type < 2 ? std::vector<std::string>{"甲", "乙", "丙", "丁"} : std::vector<std::string>{};
                // Indexed by type: a letter, letters, 对, or an essay's key points.
                const char* answers[] = {"B", "AC", "对", "要点"};
                const std::int64_t id =
                    bank.add({first ? "第一章" : "第二|章", type, "题" + std::to_string(n), options, answers[type], ""});
                typeOf[id] = type;
                if (first) chapterOne.insert(id);
                if (n % 3 == 0) {
                    favourites.insert(id);
                    bank.db->execute("update t set 收藏=true where id=?", {Value(id)});
                }
                // Only n%4==0 are set to 答题状态=0; every other question makes up the unanswered
                // scope, e.g. nine of the twelve singles (all but 0, 4 and 8).
                if (n % 4 == 0) bank.db->execute("update t set 答题状态=0 where id=?", {Value(id)});
                else unanswered.insert(id);
                if (n % 3 == 1) {
                    // Of n = 1, 4, 7 … 25: n%9==1 (1, 10, 19) get two right answers after the
                    // miss, n%9==4 (4, 13, 22) get one, and the rest (7, 16, 25) get none. The 错题本
                    // is then 4, 7, 13, 16, 22 and 25: two single, two multiple, one true/false
                    // and one essay question.
                    const int rightSince = n % 9 == 1 ? 2 : n % 9 == 4 ? 1 : 0;
                    missThenRight(id, rightSince);
                    if (rightSince < 2) wrongBook.insert(id);
                    if (rightSince == 1) oneRightSinceMiss.insert(id);
                }
            }
    }

    // A miss, then `rightSince` right answers, a day apart.
    void missThenRight(std::int64_t id, int rightSince) {
        // The miss always comes first, followed by rightSince copies of kKnew.
        std::vector<int> grades = {memory::kForgot};
        grades.insert(grades.end(), static_cast<size_t>(rightSince), memory::kKnew);
        // Starts ten days back and adds a day before each record, so for rightSince 2 the answers
        // fall nine, eight and seven days ago, in order and all in the past.
        auto at = memory::Clock::now() - std::chrono::hours(24 * 10);
        for (const int grade : grades) {
            memory::JudgedAnswer a;
            a.questionId = id;
            a.grade = grade;
            a.at = at += std::chrono::hours(24);
            EXPECT_TRUE(memory::recordAnswer(*bank.db, a));
        }
    }
};

// Points differ by type (2, 4, 1, 10), so the per-question points check also tells the types
// apart. An empty chapter list limits nothing: the case drawing all twelve singles needs both
// chapters.
ExamSettings settingsOf(std::array<int, 4> counts, int scope = kExamAll, std::vector<std::string> chapters = {}) {
    ExamSettings s;
    s.counts = counts;
    s.points = {2, 4, 1, 10};
    s.scope = scope;
    s.chapters = std::move(chapters);
    return s;
}

std::vector<std::int64_t> idsOf(const Paper& paper) {
    std::vector<std::int64_t> ids;
    for (const auto& q : paper.questions) ids.push_back(q.id);
    return ids;
}

}  // namespace

TEST(PaperDraw, CountsOrderScopeAndChaptersAsAsked) {
    ExamBank b;
    const struct {
        const char* name;
        ExamSettings settings;
        const std::set<std::int64_t>* within;  // null: any question
    } cases[] = {
        {"all types", settingsOf({3, 2, 2, 1}), nullptr},
        {"every single-choice question", settingsOf({12, 0, 0, 0}), nullptr},
        {"no question at all", settingsOf({0, 0, 0, 0}), nullptr},
        {"one chapter", settingsOf({6, 3, 2, 1}, kExamAll, {"第一章"}), &b.chapterOne},
        {"favourites", settingsOf({2, 1, 1, 1}, kExamFavourites), &b.favourites},
        {"unanswered", settingsOf({4, 2, 2, 1}, kExamUnanswered), &b.unanswered},
        // Every question of the 错题本, none that has left it.
        {"错题本", settingsOf({2, 2, 1, 1}, kExamMistakes), &b.wrongBook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three seeds per case, so every expectation must hold for more than one random draw.
        for (std::uint64_t seed : {1u, 2u, 77u}) {
            auto paper = drawPaper(*b.bank.db, c.settings, seed, DisplaySettings());
            ASSERT_TRUE(paper) << paper.message();
            EXPECT_EQ(paper->seed, seed);
            ASSERT_EQ(static_cast<int>(paper->questions.size()), c.settings.questionCount());
            std::set<std::int64_t> seen;
            int previousType = 0;
            // Tallied per type and compared whole with counts at the end, e.g. {3, 2, 2, 1} in the
            // first case.
            std::array<int, 4> perType{};
            for (const auto& q : paper->questions) {
                EXPECT_TRUE(seen.insert(q.id).second) << "drawn twice: " << q.id;
                EXPECT_EQ(q.type, b.typeOf.at(q.id));
                // Types must never decrease, so a paper lists its single, multiple, true/false and
                // essay questions as blocks in that order.
                EXPECT_GE(q.type, previousType) << "types out of order";
                previousType = q.type;
                ++perType[static_cast<size_t>(q.type)];
                EXPECT_EQ(q.points, c.settings.points[static_cast<size_t>(q.type)]);
                // 题 takes three bytes in UTF-8, so the first three bytes of each stem are exactly
                // that character.
                EXPECT_EQ(q.stem.substr(0, 3), "题");
                // With a default DisplaySettings, the drawn questions carry no option scheme.
                EXPECT_TRUE(q.scheme.empty());
                if (c.within) {
                    // Scope and chapter filters must hold for each drawn question, not just the
                    // counts.
                    EXPECT_TRUE(c.within->count(q.id)) << q.id << " is outside the scope";
                }
            }
            EXPECT_EQ(perType, c.settings.counts);
        }
    }
}

TEST(PaperDraw, TooFewQuestionsNamesEveryShortTypeAndDrawsNothing) {
    ExamBank b;
    const struct {
        ExamSettings settings;
        const char* message;
    } cases[] = {
        {settingsOf({13, 0, 0, 0}), "可抽的题目不够：单选题要 13 道，只有 12 道。"},
        {settingsOf({1, 7, 5, 4}), "可抽的题目不够：多选题要 7 道，只有 6 道；问答题要 4 道，只有 3 道。"},
        {settingsOf({7, 0, 0, 0}, kExamAll, {"第一章"}), "可抽的题目不够：单选题要 7 道，只有 6 道。"},
        {settingsOf({1, 0, 0, 0}, kExamAll, {"第三章"}), "可抽的题目不够：单选题要 1 道，只有 0 道。"},
        {settingsOf({3, 0, 2, 0}, kExamMistakes), "可抽的题目不够：单选题要 3 道，只有 2 道；判断题要 2 道，只有 1 道。"},
    };
    for (const auto& c : cases) {
        // One short type makes drawPaper fail as a whole, with no partial paper. The message lists
        // each short type in type order, joined by ；.
        auto paper = drawPaper(*b.bank.db, c.settings, 5, DisplaySettings());
        ASSERT_FALSE(paper);
        EXPECT_EQ(paper.message(), c.message);
    }
    // Zero counts ask for nothing, so this only reports what could be drawn. 第二|章 holds the odd n:
    // singles 1 to 11, multiples 13, 15 and 17, true/false 19 and 21, essays 23 and 25.
    auto available = availableQuestions(*b.bank.db, settingsOf({0, 0, 0, 0}, kExamAll, {"第二|章"}), DisplaySettings());
    ASSERT_TRUE(available);
    EXPECT_EQ(*available, (std::array<int, 4>{6, 3, 2, 2}));
    // The 错题本 counts by the drill's 掌握所需连对次数: with one right answer enough,
    // the questions answered right once since their miss are out.
    DisplaySettings oneRightIsEnough;
    // With masterCount 1, questions 4, 13 and 22 (one right answer since their miss) leave the
    // 错题本. That leaves 7, 16 and 25: one single, one multiple and one essay question.
    oneRightIsEnough.masterCount = 1;
    auto mistakes = availableQuestions(*b.bank.db, settingsOf({0, 0, 0, 0}, kExamMistakes), oneRightIsEnough);
    ASSERT_TRUE(mistakes);
    std::array<int, 4> expected{};
    for (const std::int64_t id : b.wrongBook)
        if (!b.oneRightSinceMiss.count(id)) ++expected[static_cast<size_t>(b.typeOf.at(id))];
    EXPECT_EQ(*mistakes, expected);
    EXPECT_EQ(expected, (std::array<int, 4>{1, 1, 0, 1}));
}

TEST(PaperDraw, TheSameSeedDrawsTheSamePaper) {
    ExamBank b;
    const ExamSettings settings = settingsOf({6, 3, 3, 2});
    // One stored scheme that fits and one that no longer does (a fifth option was added).
    const std::int64_t kept = b.bank.add({"第一章", 0, "有方案", {"甲", "乙", "丙", "丁"}, "A", ""});
    // Its stored 2341 has four digits for five options. With shuffling, the drawn scheme must
    // still fit, so this question has to be given a new one.
    const std::int64_t renewed = b.bank.add({"第一章", 1, "旧方案", {"甲", "乙", "丙", "丁", "戊"}, "AB", ""});
    b.bank.db->execute("update t set 乱序方案='4123' where id=?", {Value(kept)});
    b.bank.db->execute("update t set 乱序方案='2341' where id=?", {Value(renewed)});
    // Thirteen singles and seven multiples are every choice question now in the bank, so both
    // added questions are always drawn here.
    const ExamSettings all = settingsOf({13, 7, 0, 0});

    for (const bool shuffle : {false, true}) {
        SCOPED_TRACE(shuffle);
        DisplaySettings display;
        display.shuffleOptions = shuffle;
        auto first = drawPaper(*b.bank.db, settings, 123456789, display);
        auto again = drawPaper(*b.bank.db, settings, 123456789, display);
        auto other = drawPaper(*b.bank.db, settings, 987654321, display);
        ASSERT_TRUE(first && again && other);
        EXPECT_EQ(idsOf(*first), idsOf(*again));
        EXPECT_NE(idsOf(*first), idsOf(*other));
        // Option schemes repeat for the same seed, not just the question ids.
        for (size_t i = 0; i < first->questions.size(); ++i)
            EXPECT_EQ(first->questions[i].scheme, again->questions[i].scheme);

        auto every = drawPaper(*b.bank.db, all, 3, display);
        ASSERT_TRUE(every);
        for (const auto& q : every->questions) {
            // The option count, as drill::optionCount derives it from entries 3 to 5 of the
            // question's options.
            const int options = drill::optionCount(q.options[3], q.options[4], q.options[5]);
            if (!shuffle) {
                // Without shuffling, no scheme is given, not even to the question that has one
                // stored.
                EXPECT_TRUE(q.scheme.empty());
            } else {
                EXPECT_TRUE(drill::schemeFits(q.scheme, options)) << q.id << " " << q.scheme;
            }
            if (shuffle && q.id == kept) {
                // A stored scheme that fits is kept as it is, not drawn again.
                EXPECT_EQ(q.scheme, "4123");
            }
        }
    }
    // Drawing writes nothing to the bank.
    EXPECT_EQ(b.bank.db->scalar("select 乱序方案 from t where id=?", {Value(renewed)})->toText(), "2341");
}
