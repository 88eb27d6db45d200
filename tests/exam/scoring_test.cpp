// How each answer of a paper scores, and the tally of a whole paper.
#include <gtest/gtest.h>

#include "exam/Scoring.h"

using namespace bramel;

// Each case gives a type (0 single, 1 multiple, 2 true/false, 3 essay), the stored answer, the
// given answer, the points and, for essays, the mark given by hand; halfCredit is the exam setting
// passed to scoreAnswer.
TEST(Scoring, EachKindOfAnswer) {
    const struct {
        const char* name;
        AnswerToScore answer;
        bool halfCredit;
        Mark mark;
    } cases[] = {
        {"single right", {0, "B", "B", 2, {}}, true, {Outcome::Right, 2}},
        {"single wrong", {0, "B", "C", 2, {}}, true, {Outcome::Wrong, 0}},
        {"single unanswered", {0, "B", "", 2, {}}, true, {Outcome::Unanswered, 0}},
        {"multiple right", {1, "ACD", "ACD", 4, {}}, true, {Outcome::Right, 4}},
        {"multiple, one missing, half credit", {1, "ACD", "AD", 4, {}}, true, {Outcome::PartlyRight, 2}},
        {"multiple, one missing, odd points", {1, "ACD", "C", 3, {}}, true, {Outcome::PartlyRight, 1.5}},
        {"multiple, one missing, no half credit", {1, "ACD", "AD", 4, {}}, false, {Outcome::Wrong, 0}},
        {"multiple, one wrong letter", {1, "ACD", "AB", 4, {}}, true, {Outcome::Wrong, 0}},
        {"multiple, all and one more", {1, "ACD", "ABCD", 4, {}}, true, {Outcome::Wrong, 0}},
        {"multiple unanswered", {1, "ACD", "", 4, {}}, true, {Outcome::Unanswered, 0}},
        {"multiple, stored out of order", {1, "CA", "AC", 4, {}}, true, {Outcome::Wrong, 0}},
        {"true/false right", {2, "对", "对", 1, {}}, true, {Outcome::Right, 1}},
        {"true/false wrong", {2, "对", "错", 1, {}}, true, {Outcome::Wrong, 0}},
        {"true/false unanswered", {2, "对", "", 1, {}}, true, {Outcome::Unanswered, 0}},
        {"essay marked 得分", {3, "要点", "我的笔记", 10, true}, true, {Outcome::Right, 10}},
        {"essay marked 不得分", {3, "要点", "我的笔记", 10, false}, true, {Outcome::Wrong, 0}},
        {"essay not marked", {3, "要点", "我的笔记", 10, {}}, true, {Outcome::Unanswered, 0}},
        {"essay marked without notes", {3, "要点", "", 10, true}, false, {Outcome::Right, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Half credit goes only to a multiple-choice answer made of right letters with some
        // missing: e.g. C against ACD at 3 points gives 1.5. A wrong or extra letter, or
        // halfCredit off, scores 0 as Wrong, and so does AC against a key stored as CA. An essay
        // follows only its mark: true gives all points, false gives 0, and no mark leaves it
        // Unanswered, whatever the notes.
        const Mark mark = scoreAnswer(c.answer, c.halfCredit);
        EXPECT_EQ(mark.outcome, c.mark.outcome);
        // Compared as doubles, because half points such as 1.5 are fractions.
        EXPECT_DOUBLE_EQ(mark.points, c.mark.points);
    }
}

TEST(Scoring, RatingsAndTally) {
    // Ratings fall from 3 for a right answer to 1 for a wrong one, with partly right in between.
    EXPECT_EQ(ratingOf(Outcome::Right), 3);
    EXPECT_EQ(ratingOf(Outcome::PartlyRight), 2);
    EXPECT_EQ(ratingOf(Outcome::Wrong), 1);

    // The first list gives each mark's type, paired by position: two singles, two multiples, one
    // true/false and one essay. The score sums all points: 2 + 0 + 1.5 + 0 + 1 + 10 = 14.5.
    const ScoreTally tally = tallyMarks({0, 0, 1, 1, 2, 3}, {{Outcome::Right, 2},
                                                             {Outcome::Unanswered, 0},
                                                             {Outcome::PartlyRight, 1.5},
                                                             {Outcome::Wrong, 0},
                                                             {Outcome::Right, 1},
                                                             {Outcome::Right, 10}});
    EXPECT_DOUBLE_EQ(tally.score, 14.5);
    // Per type, each outcome is counted on its own: of the two singles, one is right and one
    // unanswered.
    EXPECT_EQ(tally.byType[0].questions, 2);
    EXPECT_EQ(tally.byType[0].right, 1);
    EXPECT_EQ(tally.byType[0].unanswered, 1);
    EXPECT_EQ(tally.byType[1].partly, 1);
    EXPECT_EQ(tally.byType[1].wrong, 1);
    EXPECT_DOUBLE_EQ(tally.byType[1].points, 1.5);
    EXPECT_DOUBLE_EQ(tally.byType[3].points, 10);
    // Whole numbers print without a decimal part.
    EXPECT_EQ(pointsText(14.5), "14.5");
    EXPECT_EQ(pointsText(40), "40");
}
