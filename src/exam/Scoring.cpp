/*
 * Scores single answers and sums a paper's marks. scoreAnswer judges through the drill's rules and
 * adds the half-credit case for multiple choice. tallyMarks sums parallel type and mark vectors,
 * ratingOf maps an outcome to its record rating, and pointsText formats a score.
 */
#include "exam/Scoring.h"

#include <cmath>
#include <cstdio>

#include "drill/DrillRules.h"

namespace bramel {
namespace {

// Every letter of `input` is in `answer`, and `answer` has more.
bool properPart(const std::string& input, const std::string& answer) {
    // An input as long as the answer or longer cannot be a proper part. Input "AB" against "ABD"
    // passes; "AE" fails on E.
    if (input.size() >= answer.size()) return false;
    for (const char c : input)
        if (answer.find(c) == std::string::npos) return false;
    return true;
}

}  // namespace

Mark scoreAnswer(const AnswerToScore& a, bool halfCredit) {
    if (a.type == drill::kEssay) {
        // A 问答 answer stays unanswered until it is self-marked, whatever text was written.
        if (!a.selfMark) return {Outcome::Unanswered, 0};
        return *a.selfMark ? Mark{Outcome::Right, a.points} : Mark{Outcome::Wrong, 0};
    }
    if (a.input.empty()) return {Outcome::Unanswered, 0};
    if (!drill::answeredWrong(a.type, a.answer, a.input)) return {Outcome::Right, a.points};
    // Half of the question's points with no rounding, e.g. 3 points earn 1.5.
    if (a.type == drill::kMultipleChoice && halfCredit && properPart(a.input, a.answer))
        return {Outcome::PartlyRight, a.points / 2};
    return {Outcome::Wrong, 0};
}

int ratingOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Right: return 3;
    case Outcome::PartlyRight: return 2;
    case Outcome::Wrong: return 1;
    case Outcome::Unanswered: return 0;
    }
    return 0;
}

ScoreTally tallyMarks(const std::vector<int>& types, const std::vector<Mark>& marks) {
    ScoreTally out;
    // Only the first min(marks, types) entries are counted.
    for (size_t i = 0; i < marks.size() && i < types.size(); ++i) {
        out.score += marks[i].points;
        if (types[i] < 0 || types[i] > 3) continue;
        TypeTally& t = out.byType[static_cast<size_t>(types[i])];
        ++t.questions;
        t.points += marks[i].points;
        switch (marks[i].outcome) {
        case Outcome::Right: ++t.right; break;
        case Outcome::PartlyRight: ++t.partly; break;
        case Outcome::Wrong: ++t.wrong; break;
        case Outcome::Unanswered: ++t.unanswered; break;
        }
    }
    return out;
}

std::string pointsText(double points) {
    char text[32];
    // A whole number prints without decimals ("37"), anything else with one decimal ("37.5").
    if (std::nearbyint(points) == points) std::snprintf(text, sizeof text, "%.0f", points);
    else std::snprintf(text, sizeof text, "%.1f", points);
    return text;
}

}  // namespace bramel
