/*
 * Unit tests for the pure drill rules: shuffle schemes that reorder a question's options, how
 * answer letters map through them, the option count taken from the texts of options D to F, how
 * answers are judged and rows painted, and the answer card's geometry. A scheme is a string of
 * digits in which position k holds the digit of the option shown on row k, so option d takes the
 * letter of the position where digit d stands. Each test is a table of cases checked with its
 * inputs in the failure message.
 */
#include <gtest/gtest.h>

#include <set>

#include "drill/CardLayout.h"
#include "drill/DrillRules.h"

using namespace bramel;
using namespace bramel::drill;

namespace {

// Follows the scheme as a permutation from position 1 and counts the positions
// reached before coming back.
int cycleLength(const std::string& scheme) {
    // Each digit names the next position: "231" goes 0, 1, 2 and back to 0, giving 3; "1234"
    // returns at once, giving 1.
    int length = 0;
    size_t at = 0;
    do {
        at = static_cast<size_t>(scheme[at] - '1');
        ++length;
    } while (at != 0 && length <= 6);
    return length;
}

std::string paints(const RowPaints& rows) {
    std::string out;
    // Indexes by the enum's value, so Background, checked, Correct and Error must be 0 to 3 to
    // print as "-kce".
    for (RowPaint p : rows) out += "-kce"[static_cast<int>(p)];
    return out;
}

}  // namespace

TEST(ShuffleScheme, IsAlwaysOneSingleCycleOverAllDigits) {
    // A fixed seed makes the draws, and so the count of distinct schemes seen, the same on every
    // run.
    std::mt19937 random(12345);
    for (int count = 3; count <= 6; ++count) {
        std::set<std::string> seen;
        for (int draw = 0; draw < 2000; ++draw) {
            const std::string scheme = makeShuffleScheme(count, random);
            ASSERT_EQ(static_cast<int>(scheme.size()), count);
            ASSERT_EQ(std::set<char>(scheme.begin(), scheme.end()).size(), scheme.size()) << scheme;
            // Distinct digits plus one cycle through all positions means every option moves and
            // none stays on its own row.
            ASSERT_EQ(cycleLength(scheme), count) << scheme;
            seen.insert(scheme);
        }
        // Every one of the (count - 1)! single cycles comes up.
        const size_t cycles[] = {0, 0, 0, 2, 6, 24, 120};
        // 2000 draws are enough to meet all 120 cycles of six digits with this seed.
        EXPECT_EQ(seen.size(), cycles[count]) << count;
        if (count == 3) {
            EXPECT_EQ(seen, (std::set<std::string>{"231", "312"}));
        }
    }
}

TEST(ShuffleScheme, LettersMapThroughTheSchemePositions) {
    struct Case { char letter; const char* scheme; char expected; };
    const Case cases[] = {
        {'A', "3142", 'B'},  // digit 1 stands at position 2
        {'C', "3142", 'A'},
        {'D', "3142", 'C'},
        {'E', "3142", '@'},  // no 5 in a 4-digit scheme: code 64
        {'F', "231", '@'},
        {'A', "", '@'},
        {'F', "561234", 'B'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shuffledLetter(c.letter, c.scheme), c.expected) << c.letter << " under " << c.scheme;

    // Each letter maps on its own, then the result is sorted.
    EXPECT_EQ(shuffledText("ACD", "3142"), "ABC");  // B, A, C sorted
    EXPECT_EQ(shuffledText("", "3142"), "");
    EXPECT_EQ(shuffledText("E", "3142"), "@");
    // A multi-byte character counts as one letter with no digit, so it yields one '@' rather than
    // one per byte.
    EXPECT_EQ(shuffledText("对", "231"), "@");  // one character, whatever its bytes
}

// The identity "1234" fits, so fitting asks only for each digit from 1 to count exactly once, not
// for a single cycle.
TEST(ShuffleScheme, OnlyASchemeOfExactlyTheQuestionsDigitsFits) {
    struct Case { const char* scheme; int count; bool fits; };
    const Case cases[] = {
        {"3142", 4, true}, {"231", 3, true}, {"561234", 6, true}, {"1234", 4, true},
        {"", 4, false}, {"312", 4, false}, {"31425", 4, false}, {"3143", 4, false},
        {"3152", 4, false}, {"3 42", 4, false}, {"0123", 4, false},
    };
    for (const auto& c : cases) EXPECT_EQ(schemeFits(c.scheme, c.count), c.fits) << c.scheme << " for " << c.count;
}

TEST(OptionOrder, RowsShowTheOptionsTheirShuffledLettersName) {
    for (const char* scheme : {"231", "3142", "25314", "561234"}) {
        const OptionOrder order(scheme);
        for (int row = 0; row < 6; ++row) {
            const int option = order.optionAt(row);
            // rowOf must undo optionAt for all six rows, shuffled or not.
            EXPECT_EQ(order.rowOf(option), row) << scheme;
            if (row < static_cast<int>(std::string_view(scheme).size())) {
                // Row k shows the option whose digit stands at position k.
                EXPECT_EQ('1' + option, scheme[row]) << scheme << " row " << row;
                EXPECT_EQ(shuffledLetter(static_cast<char>('A' + option), scheme), 'A' + row) << scheme;
            } else {
                EXPECT_EQ(option, row) << scheme << ": rows past the scheme show their own option";
            }
        }
    }
    const OptionOrder order("3142");
    EXPECT_EQ(order.shownLetters("ACD"), shuffledText("ACD", "3142"));
    EXPECT_EQ(order.shownLetters("C"), "A");
    EXPECT_EQ(order.shownLetters(""), "");
    // Unlike shuffledText, which gives '@', a letter past the scheme stays the same letter.
    EXPECT_EQ(order.shownLetters("E"), "E");  // a hidden row's key reads as that row
    EXPECT_EQ(order.shownLetters("对"), "对");
    // A default order has no scheme and leaves letters in their stored order.
    EXPECT_EQ(OptionOrder().shownLetters("CA"), "CA");  // unshuffled: as stored, unsorted
    EXPECT_FALSE(OptionOrder().shuffled());
}

// Three options always count; D, E and F add one only if they hold a character other than spaces
// or tabs.
TEST(OptionCount, CountsTheLastOptionWithMoreThanBlanks) {
    struct Case { const char *d, *e, *f; int expected; };
    const Case cases[] = {
        {"d", "", " ", 4},  // F blank-only, E empty
        {"", "", "", 3},
        {"", "", "f", 6},   // gaps do not matter: the last one decides
        {"d", "e", "\t ", 5},
        {" ", "  ", "", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(optionCount(c.d, c.e, c.f), c.expected) << c.d << "|" << c.e << "|" << c.f;
}

// Row 0 stands for true and row 1 for false, whichever pair of words the answer or input uses.
TEST(Judging, PaintsRightAndWrongByType) {
    // - background, k checked, c correct, e error
    struct Case { const char* label; int type; const char* answer; const char* input; bool wrong; const char* painted; };
    // A partial or empty multiple answer paints only the correct rows; a row is painted e only
    // when an input letter names an option outside the answer. "CA" against "AC" is judged wrong,
    // so the comparison is by exact text, yet both rows still paint. Lower-case letters count as
    // wrong but paint nothing, and essays and unknown types are never wrong and paint nothing.
    const Case cases[] = {
        {"single right", kSingleChoice, "B", "B", false, "-c----"},
        {"single wrong", kSingleChoice, "B", "C", true, "-ce---"},
        {"single hidden row", kSingleChoice, "A", "E", true, "c---e-"},
        {"multiple right", kMultipleChoice, "ACD", "ACD", false, "c-cc--"},
        {"multiple partly", kMultipleChoice, "ACD", "AC", true, "c-cc--"},
        {"multiple too many", kMultipleChoice, "AC", "ABC", true, "cec---"},
        {"multiple unsorted answer", kMultipleChoice, "CA", "AC", true, "c-c---"},
        {"multiple empty", kMultipleChoice, "AB", "", true, "cc----"},
        {"true right", kTrueFalse, "对", "对", false, "c-----"},
        {"true wrong", kTrueFalse, "对", "错", true, "ce----"},
        {"false right", kTrueFalse, "错", "错", false, "-c----"},
        {"false wrong", kTrueFalse, "错", "对", true, "ec----"},
        {"true in another pair", kTrueFalse, "对", "正确", false, "c-----"},
        {"false in another pair", kTrueFalse, "N", "×", false, "-c----"},
        {"wrong across pairs", kTrueFalse, "Y", "错误", true, "ce----"},
        {"a word of no pair, exactly", kTrueFalse, "是", "是", false, "-c----"},
        {"essay", kEssay, "text", "", false, "------"},
        {"unknown type", 7, "A", "B", false, "------"},
        {"lower case", kSingleChoice, "b", "c", true, "------"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answeredWrong(c.type, c.answer, c.input), c.wrong) << c.label;
        RowPaints rows{};
        paintJudgement(rows, c.type, c.answer, c.input);
        EXPECT_EQ(paints(rows), c.painted) << c.label;
    }
}

// Recite mode paints only the answer's rows, with true/false words of every pair landing on row 0
// or 1.
TEST(Judging, ReciteModePaintsTheCorrectRows) {
    struct Case { int type; const char* answer; const char* painted; };
    const Case cases[] = {
        {kSingleChoice, "C", "--c---"}, {kSingleChoice, "", "------"}, {kMultipleChoice, "ACD", "c-cc--"},
        {kTrueFalse, "对", "c-----"},   {kTrueFalse, "错", "-c----"},  {kEssay, "A", "------"},
        {kTrueFalse, "√", "c-----"},    {kTrueFalse, "错误", "-c----"},
    };
    for (const auto& c : cases) {
        RowPaints rows{};
        paintCorrectOptions(rows, c.type, c.answer);
        EXPECT_EQ(paints(rows), c.painted) << c.type << " " << c.answer;
    }
}

TEST(AnswerCardLayout, CellsAndHeights) {
    // Cells are 35 by 25, ten to a row, 55 apart across and 45 down from (40, 20); cell 25 is row
    // 3, column 5: x 40 + 4 * 55 = 260, y 20 + 2 * 45 = 110.
    EXPECT_EQ(card::cellRect(1), (card::Rect{40, 20, 35, 25}));
    EXPECT_EQ(card::cellRect(10), (card::Rect{40 + 9 * 55, 20, 35, 25}));
    EXPECT_EQ(card::cellRect(11), (card::Rect{40, 65, 35, 25}));
    EXPECT_EQ(card::cellRect(25), (card::Rect{260, 110, 35, 25}));

    struct Case { int count, height; bool scrolls; };
    // Height is 50 plus 45 per row of ten up to 16 rows (160 cells, 770); from 161 cells it is
    // held at 768 and the card scrolls.
    const Case cases[] = {{25, 185, false}, {1, 95, false}, {150, 725, false}, {151, 770, false},
                          {160, 770, false}, {161, 768, true}, {10000, 768, true}};
    for (const auto& c : cases) {
        const auto size = card::cardSize(c.count);
        EXPECT_EQ(size.height, c.height) << c.count;
        EXPECT_EQ(size.scrolls, c.scrolls) << c.count;
        EXPECT_GE(size.contentHeight, card::cellRect(c.count).bottom()) << c.count;
    }

    struct Hit { int x, y, count, cell; };
    // Edges at x 75 and y 45 lie outside cell 1; gaps between cells, cells past the count, the
    // column after the tenth and a count of 0 all give 0.
    const Hit hits[] = {{40, 20, 25, 1},   {74, 44, 25, 1},  {75, 20, 25, 0},  {39, 20, 25, 0},
                        {95, 20, 25, 2},   {40, 65, 25, 11}, {40, 50, 25, 0},  {260, 110, 25, 25},
                        {315, 110, 25, 0}, {535, 20, 25, 10}, {600, 20, 25, 0}, {40, 20, 0, 0}};
    for (const auto& h : hits) EXPECT_EQ(card::cellAt(h.x, h.y, h.count), h.cell) << h.x << "," << h.y;
}
