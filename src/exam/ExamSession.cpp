/*
 * Keeps one exam in step between memory and the database. begin inserts the exam and a copy of
 * every question, and load rebuilds both from the stored rows. setInput, setNotes and toggleFlag
 * change one answer, write it at once, and put back the old value if the write fails. handIn
 * scores every answer, stores the marks and hands the exam in within one transaction, and replaces
 * the in-memory answers only after that succeeds. Essays are scored later, one at a time, through
 * selfMark, which also rescores the exam. Judged answers reach the answer history of their bank
 * question through writeToQuestion.
 */
#include "exam/ExamSession.h"

#include <chrono>
#include <random>

#include "drill/DrillRules.h"
#include "memory/AnswerHistory.h"
#include "memory/LocalCalendar.h"
#include "store/Statements.h"

namespace bramel {
namespace {

std::string utcNow() { return memory::utcText(memory::Clock::now()); }

// 评分 of a judged exam answer, as the drill rates its answers.
int gradeOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Right: return memory::kKnew;
    case Outcome::PartlyRight: return memory::kHazy;
    // Wrong, Unanswered and any other outcome all count as forgotten.
    default: return memory::kForgot;
    }
}

Status inTransaction(Database& db, const std::function<Status()>& work) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // The commit is reached only when work succeeds. An early return leaves the transaction
    // uncommitted.
    if (Status s = work(); !s) return s;
    return (*tx)->commit();
}

// The shuffle fields a drill answer writes: the scheme (the question's own when it has
// one), the shuffled input and, for multiple choice, the shuffled answer.
struct ShuffleFields {
    Value scheme, input, answer;
};

ShuffleFields shuffleFields(const PaperQuestion& q, const std::string& input, std::string scheme) {
    // Only choice questions carry shuffle fields. Every other type gets three default Values.
    if (q.type != drill::kSingleChoice && q.type != drill::kMultipleChoice) return {};
    // Order of preference: the scheme stored with the bank question, then the one copied into the
    // paper, then a fresh one seeded from the clock.
    if (scheme.empty()) scheme = q.scheme;
    if (scheme.empty()) {
        std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        scheme = drill::makeShuffleScheme(drill::optionCount(q.options[3], q.options[4], q.options[5]), random);
    }
    if (q.type == drill::kSingleChoice)
        return {Value(scheme), Value(std::string(1, drill::shuffledLetter(input[0], scheme))), Value()};
    return {Value(scheme), Value(drill::shuffledText(input, scheme)), Value(drill::shuffledText(q.answer, scheme))};
}

}  // namespace

// An essay takes no input, so it counts as answered once it has notes.
bool ExamAnswer::answered(int type) const { return type == drill::kEssay ? !notes.empty() : !input.empty(); }

Result<std::unique_ptr<ExamSession>> ExamSession::begin(Database& db, const Paper& paper, const ExamSettings& settings) {
    std::unique_ptr<ExamSession> session(new ExamSession(db));
    session->paper_ = paper;
    session->settings_ = settings;
    // One default answer per question, so answers_ and paper_.questions share their indexes from
    // the start.
    session->answers_.resize(paper.questions.size());
    session->started_ = utcNow();
    // The exam row and all question copies go in together. If any insert fails, the status is
    // returned and the new session is dropped.
    Status s = inTransaction(db, [&]() -> Status {
        if (Status s = db.execute(statements::kInsertExam,
                                  {Value(session->started_), Value(session->fullMarks()), Value(settings.passMark),
                                   Value(examSettingsText(settings)), Value(static_cast<std::int64_t>(paper.seed))});
            !s)
            return s;
        // id_ must be set before the loop because every answer row carries it.
        session->id_ = db.lastInsertId();
        auto insert = Statement::prepare(db, statements::kInsertExamAnswer);
        if (!insert) return insert.status();
        for (size_t i = 0; i < paper.questions.size(); ++i) {
            const PaperQuestion& q = paper.questions[i];
            // Positions are stored one-based: question 0 goes in as 1. saveAnswer and the mark
            // statements use the same i + 1.
            std::vector<Value> values = {Value(session->id_), Value(static_cast<std::int64_t>(i + 1)), Value(q.id),
                                         Value(q.type), Value(q.points), Value(q.outline), Value(q.stem)};
            // The options go in order between the stem and the answer, matching the columns load
            // reads back.
            for (const std::string& option : q.options) values.emplace_back(option);
            values.insert(values.end(), {Value(q.answer), Value(q.explanation), Value(q.scheme)});
            // The same prepared statement is reset before each re-binding.
            insert->reset();
            if (Status s = insert->bind(values); !s) return s;
            if (Status s = insert->run(); !s) return s;
        }
        return Status::Ok();
    });
    if (!s) return s;
    return session;
}

Result<std::unique_ptr<ExamSession>> ExamSession::load(Database& db, std::int64_t id) {
    auto exam = db.rows(statements::kExamById, {Value(id)});
    if (!exam) return exam.status();
    // An unknown id is reported as an error instead of returning an empty session.
    if (exam->empty()) return Status::Error("找不到这次考试。");
    const std::vector<Value>& e = exam->front();
    std::unique_ptr<ExamSession> session(new ExamSession(db));
    session->id_ = id;
    session->started_ = e[1].toText();
    session->usedMillis_ = e[2].toInt();
    // A null hand-in time marks the exam as unfinished.
    session->handedIn_ = !e[3].isNull();
    session->handedInAt_ = e[3].toText();
    session->settings_ = examSettingsFromText(e[7].toText());
    // The seed is stored as a signed 64-bit value and cast back here.
    session->paper_.seed = static_cast<std::uint64_t>(e[8].toInt());

    auto rows = db.rows(statements::kExamAnswers, {Value(id)});
    if (!rows) return rows.status();
    for (const std::vector<Value>& r : *rows) {
        PaperQuestion q;
        q.id = r[1].toInt();
        q.type = static_cast<int>(r[2].toInt());
        q.points = r[3].toReal();
        q.outline = r[4].toText();
        q.stem = r[5].toText();
        for (size_t k = 0; k < 6; ++k) q.options[k] = r[6 + k].toText();
        q.answer = r[12].toText();
        q.explanation = r[13].toText();
        q.scheme = r[14].toText();
        ExamAnswer a;
        a.input = r[15].toText();
        a.notes = r[16].toText();
        a.flagged = r[17].toBool();
        a.millis = r[18].toInt();
        // A null column leaves selfMark at its default, and a null outcome reads as Unanswered,
        // meaning not yet marked.
        if (!r[19].isNull()) a.selfMark = r[19].toBool();
        a.mark.points = r[20].toReal();
        a.mark.outcome = r[21].isNull() ? Outcome::Unanswered : static_cast<Outcome>(r[21].toInt());
        session->paper_.questions.push_back(std::move(q));
        session->answers_.push_back(std::move(a));
    }
    return session;
}

Result<std::int64_t> ExamSession::unfinishedExam(Database& db) {
    auto id = db.scalar(statements::kUnfinishedExam);
    if (!id) return id.status();
    // Tfrm_exam treats an id of 0 as no unfinished exam.
    return id->toInt();
}

Status ExamSession::discard(Database& db, std::int64_t id) {
    return inTransaction(db, [&]() -> Status {
        // The answers are deleted before the exam row, and the two deletions succeed or fail
        // together.
        if (Status s = db.execute(statements::kDeleteExamAnswers, {Value(id)}); !s) return s;
        return db.execute(statements::kDeleteExam, {Value(id)});
    });
}

Result<std::vector<ExamSummary>> ExamSession::history(Database& db) {
    auto rows = db.rows(statements::kFinishedExams);
    if (!rows) return rows.status();
    std::vector<ExamSummary> out;
    for (const auto& r : *rows)
        out.push_back({r[0].toInt(), r[1].toText(), r[2].toInt(), r[3].toReal(), r[4].toReal(), r[5].toReal()});
    return out;
}

std::optional<std::int64_t> ExamSession::remainingMillis() const {
    if (settings_.minutes <= 0) return std::nullopt;
    // A limit of 0 or less means untimed, giving no value. With 30 minutes and 1,000,000 ms used,
    // 800,000 ms remain. An overrun gives 0.
    return std::max<std::int64_t>(0, std::int64_t{settings_.minutes} * 60000 - usedMillis_);
}

double ExamSession::fullMarks() const {
    double total = 0;
    for (const PaperQuestion& q : paper_.questions) total += q.points;
    return total;
}

ScoreTally ExamSession::tally() const {
    std::vector<int> types;
    std::vector<Mark> marks;
    for (size_t i = 0; i < answers_.size(); ++i) {
        // Pairs each answer with its question's type. This relies on answers_ and paper_.questions
        // having the same length, as begin and load keep them.
        types.push_back(paper_.questions[i].type);
        marks.push_back(answers_[i].mark);
    }
    return tallyMarks(types, marks);
}

int ExamSession::unansweredCount() const {
    int n = 0;
    for (size_t i = 0; i < answers_.size(); ++i) n += answers_[i].answered(paper_.questions[i].type) ? 0 : 1;
    return n;
}

int ExamSession::flaggedCount() const {
    int n = 0;
    for (const ExamAnswer& a : answers_) n += a.flagged ? 1 : 0;
    return n;
}

void ExamSession::setUsedMillis(std::int64_t used) { usedMillis_ = used; }

void ExamSession::addQuestionMillis(size_t index, std::int64_t millis) {
    // An index past the end is ignored.
    if (index < answers_.size()) answers_[index].millis += millis;
}

Status ExamSession::saveAnswer(size_t index) {
    const ExamAnswer& a = answers_[index];
    // Writes the answer and the exam's used time in one transaction, so a resumed exam gets back
    // both.
    return inTransaction(db_, [&]() -> Status {
        if (Status s = db_.execute(statements::kSaveExamAnswer,
                                   {Value(a.input), Value(a.notes), Value(a.flagged), Value(a.millis), Value(id_),
                                    Value(static_cast<std::int64_t>(index + 1))});
            !s)
            return s;
        return db_.execute(statements::kSaveExamTime, {Value(usedMillis_), Value(id_)});
    });
}

Status ExamSession::setInput(size_t index, const std::string& input) {
    // An index past the end, or an exam already handed in, changes nothing and returns Ok.
    if (index >= answers_.size() || handedIn_) return Status::Ok();
    const std::string before = answers_[index].input;
    answers_[index].input = input;
    Status s = saveAnswer(index);
    // Rolls memory back when the write fails, so memory and the database agree.
    if (!s) answers_[index].input = before;
    return s;
}

Status ExamSession::setNotes(size_t index, const std::string& notes) {
    if (index >= answers_.size() || handedIn_) return Status::Ok();
    const std::string before = answers_[index].notes;
    answers_[index].notes = notes;
    Status s = saveAnswer(index);
    if (!s) answers_[index].notes = before;
    return s;
}

Status ExamSession::toggleFlag(size_t index) {
    if (index >= answers_.size() || handedIn_) return Status::Ok();
    answers_[index].flagged = !answers_[index].flagged;
    Status s = saveAnswer(index);
    // A second toggle undoes the first when the write fails.
    if (!s) answers_[index].flagged = !answers_[index].flagged;
    return s;
}

Status ExamSession::saveTime(size_t index) {
    if (handedIn_) return Status::Ok();
    // An index past the end saves only the exam's used time.
    if (index < answers_.size()) return saveAnswer(index);
    return db_.execute(statements::kSaveExamTime, {Value(usedMillis_), Value(id_)});
}

Status ExamSession::writeToQuestion(const PaperQuestion& q, const ExamAnswer& a, const std::string& handedInAt,
                                    double retention) {
    // A question that left the bank while the exam stood still (a replacing import)
    // has nothing left to write to.
    auto stored = db_.rows(statements::kSchemeOfQuestion, {Value(q.id)});
    if (!stored) return stored.status();
    // An empty result writes nothing and returns Ok.
    if (stored->empty()) return Status::Ok();
    // Only Right gives status 0. Partly right counts as 1, the same as wrong.
    const int status = a.mark.outcome == Outcome::Right ? 0 : 1;
    memory::JudgedAnswer judged;
    if (q.type == drill::kEssay) {
        // Its notes are the learner's own, not an answer to compare: only the judgement,
        // and no input in the history, as after the drill's rating.
        if (Status s = db_.execute(statements::kExamEssayToQuestion, {Value(status), Value(q.id)}); !s) return s;
    } else {
        const ShuffleFields shuffled = shuffleFields(q, a.input, stored->front()[0].toText());
        if (Status s = db_.execute(statements::kExamAnswerToQuestion, {Value(a.input), shuffled.scheme, shuffled.input,
                                                                        shuffled.answer, Value(status), Value(q.id)});
            !s)
            return s;
        judged.input = a.input;
    }
    judged.questionId = q.id;
    judged.grade = gradeOf(a.mark.outcome);
    judged.millis = a.millis;
    judged.source = memory::kFromExam;
    // Every answer of the paper was given by the hand-in, a self-marked one too.
    const auto handedIn = memory::parseUtcText(handedInAt);
    // Dated at the hand-in time. If that text does not parse, the current time is used.
    judged.at = handedIn ? memory::Clock::time_point(std::chrono::milliseconds(*handedIn)) : memory::Clock::now();
    return memory::recordAnswer(db_, judged, retention);
}

Status ExamSession::handIn(double retention) {
    if (handedIn_) return Status::Ok();
    // Scoring works on a copy, so a failed transaction leaves answers_ unscored and the exam can
    // be handed in again.
    std::vector<ExamAnswer> judged = answers_;
    double score = 0;
    for (size_t i = 0; i < judged.size(); ++i) {
        const PaperQuestion& q = paper_.questions[i];
        judged[i].mark = scoreAnswer({q.type, q.answer, judged[i].input, q.points, judged[i].selfMark}, settings_.halfCredit);
        score += judged[i].mark.points;
    }
    // One timestamp serves the hand-in row and every history entry written below.
    const std::string now = utcNow();
    Status s = inTransaction(db_, [&]() -> Status {
        for (size_t i = 0; i < judged.size(); ++i) {
            const PaperQuestion& q = paper_.questions[i];
            const Mark& m = judged[i].mark;
            if (Status s = db_.execute(statements::kSaveExamAnswer,
                                       {Value(judged[i].input), Value(judged[i].notes), Value(judged[i].flagged),
                                        Value(judged[i].millis), Value(id_), Value(static_cast<std::int64_t>(i + 1))});
                !s)
                return s;
            if (Status s = db_.execute(statements::kMarkExamAnswer,
                                       {Value(m.points), Value(static_cast<int>(m.outcome)), Value(id_),
                                        Value(static_cast<std::int64_t>(i + 1))});
                !s)
                return s;
            // Question-and-answer questions are recorded when they are self-marked.
            if (q.type != drill::kEssay && m.outcome != Outcome::Unanswered)
                if (Status s = writeToQuestion(q, judged[i], now, retention); !s) return s;
        }
        // Marks the exam handed in, with its time used and its score, in the same transaction as
        // the marks.
        return db_.execute(statements::kHandInExam, {Value(now), Value(usedMillis_), Value(score), Value(id_)});
    });
    if (!s) return s;
    handedInAt_ = now;
    answers_ = std::move(judged);
    handedIn_ = true;
    return Status::Ok();
}

Status ExamSession::selfMark(size_t index, bool earned, double retention) {
    // Returns Ok without change before hand-in, for an index past the end, for a non-essay, or
    // when the answer's selfMark already tests true.
    if (!handedIn_ || index >= answers_.size() || paper_.questions[index].type != drill::kEssay ||
        answers_[index].selfMark)
        return Status::Ok();
    ExamAnswer marked = answers_[index];
    marked.selfMark = earned;
    marked.mark = scoreAnswer({drill::kEssay, "", "", paper_.questions[index].points, earned}, settings_.halfCredit);
    double score = marked.mark.points;
    // The score is rebuilt from the other answers' stored marks plus this new one, instead of
    // being added to the old total.
    for (size_t i = 0; i < answers_.size(); ++i)
        if (i != index) score += answers_[i].mark.points;
    Status s = inTransaction(db_, [&]() -> Status {
        if (Status s = db_.execute(statements::kSelfMarkExamAnswer,
                                   {Value(earned), Value(marked.mark.points), Value(static_cast<int>(marked.mark.outcome)),
                                    Value(id_), Value(static_cast<std::int64_t>(index + 1))});
            !s)
            return s;
        // The essay goes to its bank question dated at the hand-in time, like the answers handIn
        // recorded.
        if (Status s = writeToQuestion(paper_.questions[index], marked, handedInAt_, retention); !s) return s;
        return db_.execute(statements::kRescoreExam, {Value(score), Value(id_)});
    });
    if (!s) return s;
    // Memory changes only after the transaction succeeds.
    answers_[index] = std::move(marked);
    return Status::Ok();
}

}  // namespace bramel
