#pragma once
// What the exam window shows of one question of a paper, before and after 交卷, and
// what a click on an option row makes of the answer. The window renders this and
// forwards clicks and keys; it decides nothing itself.
#include <array>
#include <optional>
#include <string>

#include "drill/DrillRules.h"
#include "exam/ExamSession.h"

namespace bramel {

struct PaperRowView {
    bool visible = false;
    std::string caption;
    drill::RowPaint paint = drill::RowPaint::Background;
};

struct PaperQuestionView {
    std::string position;  // "第 3 / 20 题"
    std::string heading;   // "单选题（2 分）"
    std::string stem;
    std::array<PaperRowView, 6> rows;
    bool notes = false;  // the text box for the learner's own notes (问答)
    // After 交卷: the answer given against the right one, the outcome and the explanation.
    bool review = false;
    std::string given, right, outcome, explanation;
    bool selfMarkButtons = false;  // 问答 not yet self-marked
};

// The judgement words of the pair in force: the rows of a true/false question.
struct JudgementWords {
    std::string right = "对", wrong = "错";
};

PaperQuestionView paperQuestionView(const ExamSession& session, size_t index, const JudgementWords& words);

// The answer after a click on option row `row` (0..5) of question `index`: a single
// choice or true/false row replaces it, a multiple-choice row is added or taken away.
// Nothing for a row the question does not show.
std::optional<std::string> inputAfterClick(const ExamSession& session, size_t index, int row,
                                           const JudgementWords& words);

// A cell of the answer card.
enum class CardCell { Unanswered, Answered, Right, PartlyRight, Wrong };
CardCell cardCell(const ExamSession& session, size_t index);

// "mm:ss" (or "h:mm:ss" from an hour on) of a number of milliseconds, rounded up to the
// second, so that 0:00 is shown only when the time is up.
std::string clockText(std::int64_t millis);

}  // namespace bramel
