/*
 * Builds the view model the exam window shows for one question of an ExamSession, and turns a
 * click on a row into the new answer string. Rows stand in shown order while answers are kept in
 * stored letters, so the two are translated through OptionOrder. optionAt maps a row to its stored
 * option for clicks and for marking choices. rowOf places paints, computed per stored option, on
 * their rows after 交卷. shownLetters gives letters as the learner sees them.
 */
#include "exam/PaperView.h"

#include <algorithm>
#include <cstdio>

#include "settings/DisplaySettings.h"

namespace bramel {
namespace {

drill::OptionOrder orderOf(const PaperQuestion& q) {
    return q.scheme.empty() ? drill::OptionOrder() : drill::OptionOrder(q.scheme);
}

bool isChoice(int type) { return type == drill::kSingleChoice || type == drill::kMultipleChoice; }

// A true/false question always shows two rows, the right and wrong words; a 问答 question shows
// none.
int rowsShown(const PaperQuestion& q) {
    if (isChoice(q.type)) return drill::optionCount(q.options[3], q.options[4], q.options[5]);
    return q.type == drill::kTrueFalse ? 2 : 0;
}

const char* outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Right: return "正确";
    case Outcome::PartlyRight: return "部分正确";
    case Outcome::Wrong: return "错误";
    case Outcome::Unanswered: return "未答";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

}  // namespace

PaperQuestionView paperQuestionView(const ExamSession& session, size_t index, const JudgementWords& words) {
    PaperQuestionView v;
    const PaperQuestion& q = session.paper().questions.at(index);
    const ExamAnswer& a = session.answers().at(index);
    const bool known = q.type >= 0 && q.type < 4;
    v.position = "第 " + std::to_string(index + 1) + " / " + std::to_string(session.paper().questions.size()) + " 题";
    // An unknown type gives a heading without a type name, such as "题（2 分）".
    v.heading = std::string(known ? kTypeNames[static_cast<size_t>(q.type)] : "") + "题（" + pointsText(q.points) + " 分）";
    v.stem = q.stem;
    const drill::OptionOrder order = orderOf(q);
    const int shown = rowsShown(q);
    for (int row = 0; row < shown; ++row) {
        PaperRowView& r = v.rows[static_cast<size_t>(row)];
        r.visible = true;
        if (isChoice(q.type))
            r.caption = std::string(kOptionLetters[static_cast<size_t>(row)]) + "." +
                        q.options[static_cast<size_t>(order.optionAt(row))];
        else
            r.caption = row == 0 ? words.right : words.wrong;
    }
    v.notes = q.type == drill::kEssay;

    drill::RowPaints paints{};
    paints.fill(drill::RowPaint::Background);
    if (!session.handedIn()) {
        // Only what was chosen shows: no judgement before 交卷.
        for (int row = 0; row < shown; ++row) {
            // For a choice question, the row counts as chosen when its stored letter is anywhere
            // in the input. For true/false, the whole input must equal the row's word.
            const bool chosen = isChoice(q.type)
                                    ? a.input.find(kOptionLetters[static_cast<size_t>(order.optionAt(row))][0]) !=
                                          std::string::npos
                                    : a.input == (row == 0 ? words.right : words.wrong);
            if (chosen) v.rows[static_cast<size_t>(row)].paint = drill::RowPaint::Checked;
        }
        return v;
    }

    // An empty answer paints only the correct options; otherwise the drill's judgement paints the
    // given answer against the right one.
    if (a.input.empty()) drill::paintCorrectOptions(paints, q.type, q.answer);
    else drill::paintJudgement(paints, q.type, q.answer, a.input);
    for (int option = 0; option < 6; ++option)
        v.rows[static_cast<size_t>(order.rowOf(option))].paint = paints[static_cast<size_t>(option)];
    v.review = true;
    v.given = q.type == drill::kEssay ? a.notes : order.shownLetters(a.input);
    v.right = order.shownLetters(q.answer);
    // A 问答 question not yet self-marked reads 待自评 whatever its mark holds, followed by the points.
    v.outcome = q.type == drill::kEssay && !a.selfMark ? "待自评" : outcomeText(a.mark.outcome);
    v.outcome += "，得 " + pointsText(a.mark.points) + " 分";
    v.explanation = q.explanation;
    v.selfMarkButtons = q.type == drill::kEssay && !a.selfMark;
    return v;
}

std::optional<std::string> inputAfterClick(const ExamSession& session, size_t index, int row,
                                           const JudgementWords& words) {
    const PaperQuestion& q = session.paper().questions.at(index);
    // A row the question does not show, or any click after 交卷, gives nothing.
    if (row < 0 || row >= rowsShown(q) || session.handedIn()) return std::nullopt;
    if (q.type == drill::kTrueFalse) return row == 0 ? words.right : words.wrong;
    // The letter kept in the answer is the stored letter of the option at the clicked row.
    const char letter = kOptionLetters[static_cast<size_t>(orderOf(q).optionAt(row))][0];
    if (q.type == drill::kSingleChoice) return std::string(1, letter);
    std::string input = session.answers().at(index).input;
    const size_t at = input.find(letter);
    // Clicking toggles a letter and the result is sorted: input "AC" with B clicked becomes "ABC",
    // and clicking A again gives "BC".
    if (at == std::string::npos) input += letter;
    else input.erase(at, 1);
    std::sort(input.begin(), input.end());
    return input;
}

CardCell cardCell(const ExamSession& session, size_t index) {
    const ExamAnswer& a = session.answers().at(index);
    if (!session.handedIn())
        return a.answered(session.paper().questions.at(index).type) ? CardCell::Answered : CardCell::Unanswered;
    switch (a.mark.outcome) {
    case Outcome::Right: return CardCell::Right;
    case Outcome::PartlyRight: return CardCell::PartlyRight;
    case Outcome::Wrong: return CardCell::Wrong;
    case Outcome::Unanswered: return CardCell::Unanswered;
    }
    return CardCell::Unanswered;
}

std::string clockText(std::int64_t millis) {
    // Rounded up to the second: 1 ms gives "00:01" and zero or less "00:00". 3,599,001 ms rounds
    // to 3,600 s and so shows "1:00:00".
    const std::int64_t seconds = (std::max<std::int64_t>(0, millis) + 999) / 1000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace bramel
