#pragma once
// How one answer of a paper scores. Choice and true/false answers are judged as the
// drill judges them; a multiple-choice answer that names only right letters, but not
// all of them, is partly right and earns half its points when partial credit is on
// (a wrong letter always earns nothing). A question-and-answer question scores what
// the learner marked it: all its points or none.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace bramel {

// Also the values of 考试答题.评判.
enum class Outcome { Right = 0, PartlyRight = 1, Wrong = 2, Unanswered = 3 };

struct Mark {
    Outcome outcome = Outcome::Unanswered;
    double points = 0;
    bool operator==(const Mark&) const = default;
};

struct AnswerToScore {
    int type = 0;
    std::string answer;  // 答案 as stored
    std::string input;   // as the drill stores it: letters A..F in order, or a judgement word
    double points = 0;
    std::optional<bool> selfMark;  // 问答: 得分 (true) or 不得分 (false); none yet
};

Mark scoreAnswer(const AnswerToScore& a, bool halfCredit);

// 答题记录.评分 of an outcome: right 3, partly right 2, wrong 1; 0 for unanswered,
// which is not recorded.
int ratingOf(Outcome outcome);

// The sum of a paper's marks, per type (单选, 多选, 判断, 问答) and in all.
struct TypeTally {
    int questions = 0, right = 0, partly = 0, wrong = 0, unanswered = 0;
    double points = 0;
};
struct ScoreTally {
    std::array<TypeTally, 4> byType;
    double score = 0;
};
// `types` and `marks` are parallel; a type outside 0..3 counts in the total only.
ScoreTally tallyMarks(const std::vector<int>& types, const std::vector<Mark>& marks);

// A score as it is shown: "37" or "37.5".
std::string pointsText(double points);

}  // namespace bramel
