#pragma once
// One sitting of a mock exam, kept in the bank as it goes, so that a crash or a kill
// loses nothing but the last seconds of the clock: the exam and its paper are written
// when it begins, every answer, note and flag when it is given, and the time used
// whenever the window's clock saves it. Nothing is judged until 交卷; then every
// question is scored, and each answered one is written to its question as a drill
// answer writes it and recorded in the answer history (来源 1, its memory state with
// it), all in one transaction with the exam's own marks. A question-and-answer question
// has no judgement until the learner marks it on the score sheet: it is written and
// recorded then, in the transaction of its self-mark, dated like the rest of the paper
// at the hand-in.
//
// Every command that writes returns the database's message on failure and leaves the
// session as it was.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Status.h"
#include "exam/ExamSettings.h"
#include "exam/Paper.h"
#include "exam/Scoring.h"
#include "store/Database.h"

namespace bramel {

// What the learner did with one question of the paper.
struct ExamAnswer {
    // As the drill stores an answer: the letters chosen, A..F in order, or the judgement word.
    std::string input;
    std::string notes;  // their own notes to a question-and-answer question
    bool flagged = false;  // 存疑
    std::int64_t millis = 0;  // how long the question was on screen
    std::optional<bool> selfMark;  // 问答, after 交卷: 得分 or 不得分
    Mark mark;  // after 交卷
    bool answered(int type) const;
};

// One exam of the history.
struct ExamSummary {
    std::int64_t id = 0;
    std::string started;  // UTC, "YYYY-MM-DDTHH:MM:SS.sssZ"
    std::int64_t usedMillis = 0;
    double score = 0, fullMarks = 0, passMark = 0;
    bool passed() const { return score >= passMark; }
};

class ExamSession {
public:
    // Starts an exam on `paper`, drawn with `settings`: its record and one row per
    // question, in one transaction.
    static Result<std::unique_ptr<ExamSession>> begin(Database& db, const Paper& paper, const ExamSettings& settings);
    // Exam `id` as it was left, handed in or not.
    static Result<std::unique_ptr<ExamSession>> load(Database& db, std::int64_t id);
    // The latest exam not handed in; 0 when there is none.
    static Result<std::int64_t> unfinishedExam(Database& db);
    // Removes an exam that was not handed in, for one started instead of it.
    static Status discard(Database& db, std::int64_t id);
    // Every exam handed in, oldest first.
    static Result<std::vector<ExamSummary>> history(Database& db);

    std::int64_t id() const { return id_; }
    const Paper& paper() const { return paper_; }
    const ExamSettings& settings() const { return settings_; }
    const std::vector<ExamAnswer>& answers() const { return answers_; }
    const std::string& started() const { return started_; }
    bool handedIn() const { return handedIn_; }
    std::int64_t usedMillis() const { return usedMillis_; }
    // What the time limit leaves; nothing when there is no limit.
    std::optional<std::int64_t> remainingMillis() const;
    double fullMarks() const;
    ScoreTally tally() const;
    int unansweredCount() const;
    int flaggedCount() const;

    // The clock: the time used so far, and time spent on question `index`. Kept in
    // memory until the next write.
    void setUsedMillis(std::int64_t used);
    void addQuestionMillis(size_t index, std::int64_t millis);
    // While the exam runs; each writes the question and the time used at once.
    Status setInput(size_t index, const std::string& input);
    Status setNotes(size_t index, const std::string& notes);
    Status toggleFlag(size_t index);
    // Writes the time used and that of question `index`.
    Status saveTime(size_t index);

    // Judges every question (question-and-answer ones wait for their self-marks),
    // writes the answered ones to their questions and the answer history (评分 3 right,
    // 2 partly right, 1 wrong; memory states for target retention `retention`), and
    // closes the exam. Unanswered questions are left alone.
    Status handIn(double retention);
    // 问答 after 交卷, once per question: earned all its points or none, written to the
    // question and the history (评分 3 or 1) like any other answer.
    Status selfMark(size_t index, bool earned, double retention);

private:
    ExamSession(Database& db) : db_(db) {}
    Status saveAnswer(size_t index);
    // `handedInAt` dates its row in the answer history.
    Status writeToQuestion(const PaperQuestion& q, const ExamAnswer& a, const std::string& handedInAt,
                           double retention);

    Database& db_;
    std::int64_t id_ = 0;
    Paper paper_;
    ExamSettings settings_;
    std::vector<ExamAnswer> answers_;
    std::string started_;
    bool handedIn_ = false;
    std::string handedInAt_;  // UTC, as 考试记录.交卷 holds it
    std::int64_t usedMillis_ = 0;
};

}  // namespace bramel
