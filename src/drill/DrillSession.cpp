/*
 * Runs one drill over a Database. start selects the questions, opens them as a Recordset in set_
 * and, for the same drill, moves back to the remembered position; ShowQuestion then fills view_,
 * the state the panel renders. Answer commands write 输入 and the judgement in one transaction,
 * JudgeAnswer records the answer in the history, and showJudgement updates view_. All commands
 * share set_, order_, selected_, locked_ and round_: order_ maps rows to options, locked_ blocks a
 * second answer, and round_ keeps each id's last judgement for the summary and redoWrong. Each
 * move posts a pending edit before leaving the row.
 */
#include "drill/DrillSession.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <sqlite3.h>

#include "memory/AnswerHistory.h"
#include "store/JudgementWords.h"
#include "store/Statements.h"

namespace bramel {

using drill::RowPaint;
using drill::RowPaints;

namespace {

constexpr const char* kAnswerField = "答案";
constexpr const char* kInputField = "输入";

}  // namespace

// The clock seeds the generator, so the shuffle schemes drawn differ from one run to the next.
DrillSession::DrillSession(Database& db)
    : db_(db), random_(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

Status DrillSession::start(const DisplaySettings& settings, const ResumePoint& last) {
    // Closing first means that any failure below returns with no drill open.
    close();
    settings_ = settings;
    const statements::MemoryScope memory{settings.masterCount,
                                         memory::dayText(memory::LocalCalendar().today())};
    const BoundStatement selection =
        statements::drillSelection(settings.tmlx, settings.stfw, settings.rightWord, settings.wrongWord,
                                   settings.randomTm, settings.chapters, memory);
    const std::uint64_t drill = drillFingerprint(settings);
    const bool sameDrill = last.drill == drill;
    // 今日复习 comes in its own order, whatever the switch says.
    const bool renewKeys = settings.randomTm && settings.stfw != statements::kScopeReview;
    // The same drill in random order first tries the keys it had: only a set that has
    // changed needs new ones. A set whose first question is another one has changed,
    // and finding that out costs a pass over t instead of sorting the whole set, which
    // would then be sorted again under the new keys.
    bool tryOldKeys = sameDrill;
    // The first question is compared only when fresh random keys are wanted and a first id is
    // known; a point without one goes straight to the set fingerprint.
    if (renewKeys && tryOldKeys && last.first != 0) {
        auto first = db_.scalar(statements::firstIdOf(selection.sql), selection.params);
        if (!first) return first.status();
        // If the stored first id is 17 and the selection now starts with 23, the old keys are not
        // tried.
        tryOldKeys = first.value().toInt() == last.first;
    }
    // New keys are drawn before the set opens, so the set is read in the new order.
    if (renewKeys && !tryOldKeys)
        if (Status s = db_.execute(statements::kRandomOrder); !s) return s;
    if (Status s = open(selection); !s) return s;
    // The point is used only when the same ids stand in the same order and the stored position
    // still lies within the set; otherwise the set starts at its first question.
    if (tryOldKeys && setFingerprint(set_->ids()) == last.set && last.at <= set_->recordCount()) {
        if (Status s = set_->moveTo(last.at); !s) {
            close();
            return s;
        }
    } else if (tryOldKeys && renewKeys) {
        close();
        if (Status s = db_.execute(statements::kRandomOrder); !s) return s;
        if (Status s = open(selection); !s) return s;
    }
    // This is set after open, which clears it, so only a drill begun through start yields a resume
    // point; a set opened by redoWrong never does.
    resumable_ = true;
    drillFingerprint_ = drill;
    if (Status s = ShowQuestion(); !s) {
        close();
        return s;
    }
    return Status::Ok();
}

// Swaps in a new set and resets what belonged to the old round; the caller sets resumable_ when
// the set may be resumed.
Status DrillSession::open(const BoundStatement& selection) {
    auto opened = Recordset::open(db_, selection);
    if (!opened) return opened.status();
    set_ = std::move(opened.value());
    selection_ = selection;
    resumable_ = false;
    round_.clear();
    view_.summaryShown = false;
    return Status::Ok();
}

Status DrillSession::restart() {
    if (!set_) return Status::Ok();
    if (resumable_) {
        // start is given a copy rather than settings_ itself, because start overwrites settings_.
        const DisplaySettings settings = settings_;
        return start(settings);
    }
    // A set that cannot be resumed, such as a redo round, opens again from the same stored
    // selection.
    const BoundStatement selection = selection_;
    close();
    if (Status s = open(selection); !s) return s;
    return ShowQuestion();
}

Status DrillSession::redoWrong() {
    if (!set_ || view_.summary.wrong == 0) return Status::Ok();
    if (Status s = postPendingEdit(); !s) return s;
    std::vector<std::int64_t> wrong;
    // Wrong ids are gathered in the set's order, so the redo round keeps that order; ids answered
    // right or not at all are left out.
    for (const std::int64_t id : set_->ids())
        if (auto it = round_.find(id); it != round_.end() && it->second) wrong.push_back(id);
    // The round being redone stays open until its successor is.
    auto opened = Recordset::open(db_, statements::questionsInOrder(wrong));
    if (!opened) return opened.status();
    close();
    set_ = std::move(opened.value());
    selection_ = statements::questionsInOrder(wrong);
    resumable_ = false;
    round_.clear();
    view_.summaryShown = false;
    return ShowQuestion();
}

std::optional<ResumePoint> DrillSession::resumePoint() const {
    // nullopt means there is nothing to say about resuming. The summary or an empty set gives an
    // empty point, which writes as the empty text.
    if (!set_ || !resumable_) return std::nullopt;
    if (view_.summaryShown || set_->isEmpty()) return ResumePoint{};
    // recNo is 1-based, as ResumePoint expects, and front() is reached only after the empty check
    // above.
    return ResumePoint{drillFingerprint_, setFingerprint(set_->ids()), set_->recNo(), set_->ids().front()};
}

// view_ is left as it was, apart from the summary flag and a pending flash.
void DrillSession::close() {
    set_.reset();
    resumable_ = false;
    round_.clear();
    view_.summaryShown = false;
    view_.advanceAfterMs = 0;
}

std::string DrillSession::text(const char* field) const { return set_ ? set_->field(field).toText() : std::string(); }

Status DrillSession::ShowQuestion() {
    ++view_.shown;
    view_.advanceAfterMs = 0;
    const int type = set_ ? static_cast<int>(set_->field("题型").toInt()) : 0;
    const bool knownType = type >= drill::kSingleChoice && type <= drill::kEssay;
    const int recNo = set_ ? set_->recNo() : 0;
    const int count = set_ ? set_->recordCount() : 0;
    // For record 3 of 20 of a known type, the caption is "3 / 20   " followed by the type name; an
    // unknown type leaves the name out.
    view_.windowCaption = std::to_string(recNo) + " / " + std::to_string(count) + "   " +
                          (knownType ? kTypeNames[static_cast<size_t>(type)] : "");
    if (settings_.showGyOnTitle) view_.windowCaption += "  " + text("纲要");

    view_.submitButtons = false;
    locked_ = false;
    HideAnswerTexts();
    selected_.fill(false);
    for (auto& row : view_.rows) row.paint = RowPaint::Background;
    view_.stem = text("题干");
    questionType_ = type;
    // order_ is reset before arrangeOptions, so a question that is not shuffled shows its options
    // in stored order rather than in the previous question's order.
    order_ = {};
    Status arranged = Status::Ok();

    switch (type) {
    case drill::kSingleChoice:
    case drill::kMultipleChoice:
        optionCount_ = drill::optionCount(text("D"), text("E"), text("F"));
        // A failed scheme write is kept in arranged and returned only after the question is fully
        // shown.
        arranged = arrangeOptions();
        ShowOptionTexts();
        // Rows past the option count are hidden, so 4 options show rows A..D.
        for (int i = 0; i < 6; ++i) view_.rows[static_cast<size_t>(i)].visible = i < optionCount_;
        break;
    case drill::kTrueFalse:
        // The judgement words themselves, without a letter in front.
        for (size_t i = 0; i < 6; ++i) view_.rows[i] = {i < 2, "", RowPaint::Background};
        view_.rows[0].caption = settings_.rightWord;
        view_.rows[1].caption = settings_.wrongWord;
        break;
    case drill::kEssay:
        for (auto& row : view_.rows) row = {false, "", RowPaint::Background};
        break;
    default: break;  // outside the known types: the rows stay as they were
    }

    const std::string answer = text(kAnswerField);
    const std::string input = text(kInputField);
    if (reciting()) {
        // The paints go through currentPaints and setPaints, which index by option, so the correct
        // options land on their shuffled rows.
        RowPaints paints = currentPaints();
        drill::paintCorrectOptions(paints, questionType_, answer);
        setPaints(paints);
        view_.answerShown = true;
        view_.explanationShown = true;
    } else if (input.empty()) {
        // Only an unanswered multiple-choice question needs the submit buttons; single-choice and
        // true/false questions are answered by the click itself.
        view_.submitButtons = type == drill::kMultipleChoice;
    } else {
        // An answered question shows its judgement and stays open for a new answer.
        PaintJudgement();
        // A right stored answer shows only its painted rows; the answer texts open only for an
        // input that differs from the answer.
        if (!drill::sameAnswer(questionType_, answer, input)) ShowAnswerTexts();
    }
    UpdateFlagButtons();
    view_.jxCaption = type == drill::kEssay ? "解/答" : "解析";
    view_.answerCaption = "正确答案：" + shownAnswer(answer);
    view_.inputCaption = "我的选择：" + shownAnswer(input);
    view_.explanation = text("解析");
    view_.ratingButtons = false;
    updateWrongBookLine();
    // The answer time that recordAnswer stores is counted from here.
    shownAt_ = std::chrono::steady_clock::now();
    return arranged;
}

void DrillSession::updateWrongBookLine() {
    view_.wrongBookLine.clear();
    if (!hasQuestion()) return;
    // A line that cannot be read is left out: the question itself is what matters.
    auto kept = memory::memoryOf(db_, set_->currentId());
    if (!kept || !kept->has_value()) return;
    const int left = (*kept)->rightAnswersToLeave(settings_.masterCount);
    // With 2 right answers left the line reads "错题本：再答对 2 次即可移出"; 0 or fewer shows nothing.
    if (left > 0) view_.wrongBookLine = "错题本：再答对 " + std::to_string(left) + " 次即可移出";
}

Status DrillSession::arrangeOptions() {
    // A question that is not shuffled keeps the identity order_ set by ShowQuestion.
    if (!settings_.shuffleOptions || !hasQuestion()) return Status::Ok();
    std::string scheme = text("乱序方案");
    // A scheme that does not hold exactly this question's digits (its options were
    // edited since) would hide an option or show an empty row: it is made anew.
    if (!drill::schemeFits(scheme, optionCount_)) {
        scheme = MakeShuffleScheme();
        Status s = set_->edit();
        if (s) s = set_->setField("乱序方案", Value(scheme));
        if (s) s = set_->post();
        if (!s) {
            // The question stays readable in stored order; nothing is left pending
            // that would block the next move.
            set_->cancel();
            return s;
        }
    }
    // Only a scheme that fits reaches OptionOrder, which relies on it.
    order_ = drill::OptionOrder(scheme);
    return Status::Ok();
}

std::string DrillSession::shownAnswer(const std::string& stored) const {
    if (questionType_ == drill::kTrueFalse) {
        // In the words the rows show, whichever pair the answer was stored in.
        if (const std::optional<bool> meaning = judgementMeaning(stored))
            return *meaning ? settings_.rightWord : settings_.wrongWord;
        return stored;
    }
    // Choice letters are given as the rows show them, so under "231" a stored "A" reads "C".
    return order_.shownLetters(stored);
}

void DrillSession::ShowOptionTexts() {
    // Row i keeps its own letter but takes the text of the option it shows, so under "231" row A
    // reads "A." followed by the text of B.
    for (size_t i = 0; i < 6; ++i)
        view_.rows[i].caption = std::string(kOptionLetters[i]) + "." +
                                text(kOptionLetters[static_cast<size_t>(order_.optionAt(static_cast<int>(i)))]);
}

void DrillSession::UpdateFlagButtons() {
    view_.favourite = set_ && set_->field("收藏").toBool();
    view_.marked = set_ && set_->field("标记").toBool();
}

void DrillSession::HideAnswerTexts() {
    view_.answerShown = view_.inputShown = view_.explanationShown = false;
}

void DrillSession::ShowAnswerTexts() {
    view_.inputCaption = "我的选择：" + shownAnswer(text(kInputField));
    view_.answerShown = view_.inputShown = view_.explanationShown = true;
}

drill::RowPaints DrillSession::currentPaints() const {
    RowPaints paints;
    // Entry i is the paint of the row that option i stands on, so the drill rules can paint by
    // stored letter.
    for (int i = 0; i < 6; ++i) paints[static_cast<size_t>(i)] = view_.rows[static_cast<size_t>(order_.rowOf(i))].paint;
    return paints;
}

void DrillSession::setPaints(const RowPaints& paints) {
    for (int i = 0; i < 6; ++i) view_.rows[static_cast<size_t>(order_.rowOf(i))].paint = paints[static_cast<size_t>(i)];
}

void DrillSession::PaintJudgement() {
    RowPaints paints = currentPaints();
    drill::paintJudgement(paints, questionType_, text(kAnswerField), text(kInputField));
    setPaints(paints);
}

void DrillSession::PaintSelection() {
    // Rows A, B and C always, also before any choice question gave an option count.
    const int rowsPainted = std::max(3, optionCount_);
    for (int i = 0; i < 6 && i < rowsPainted; ++i) {
        const auto row = static_cast<size_t>(i);
        view_.rows[row].paint = selected_[row] ? RowPaint::Checked : RowPaint::Background;
    }
}

std::string DrillSession::MakeShuffleScheme() { return drill::makeShuffleScheme(optionCount_, random_); }

Status DrillSession::AClick(int tag) {
    // A locked question was already judged, and reciting only shows answers, so clicks do nothing
    // in either case; tags outside 1..6 are ignored.
    if (tag < 1 || tag > 6 || !hasQuestion() || locked_ || reciting()) return Status::Ok();
    // The edit is opened for every type; for multiple choice it stays pending until the submit or
    // the next move.
    if (Status s = set_->edit(); !s) return s;
    const auto row = static_cast<size_t>(tag - 1);
    switch (questionType_) {
    case drill::kSingleChoice: {
        // The clicked row is turned into the option it shows, so 输入 holds the stored letter and
        // 乱序输入 holds the row letter.
        const std::string letter = kOptionLetters[static_cast<size_t>(order_.optionAt(tag - 1))];
        Status s = inOneTransaction([&]() -> Status {
            if (Status s = set_->setField(kInputField, Value(letter)); !s) return s;
            std::string scheme = text("乱序方案");
            // An empty scheme is drawn anew and saved with the answer; a non-empty one is used as
            // it stands.
            if (scheme.empty()) {
                scheme = MakeShuffleScheme();
                if (Status s = set_->setField("乱序方案", Value(scheme)); !s) return s;
            }
            if (Status s =
                    set_->setField("乱序输入", Value(std::string(1, drill::shuffledLetter(letter[0], scheme))));
                !s)
                return s;
            if (Status s = set_->post(); !s) return s;
            return JudgeAnswer();
        });
        // The view changes only after the writes are committed; on failure inOneTransaction has
        // already reloaded the row.
        return s ? showJudgement() : s;
    }
    case drill::kMultipleChoice:
        // The selection stays in the pending edit until the submit or the next move.
        selected_[row] = !selected_[row];
        view_.rows[row].paint = selected_[row] ? RowPaint::Checked : RowPaint::Background;
        return Status::Ok();
    case drill::kTrueFalse: {
        // Row A gives the true word and any other tag gives the false word, both as the current
        // settings name them.
        const std::string& word = tag == 1 ? settings_.rightWord : settings_.wrongWord;
        Status s = inOneTransaction([&]() -> Status {
            if (Status s = set_->setField(kInputField, Value(word)); !s) return s;
            if (Status s = set_->post(); !s) return s;
            return JudgeAnswer();
        });
        return s ? showJudgement() : s;
    }
    default: return Status::Ok();
    }
}

void DrillSession::act_AllExecute(bool unselect) {
    if (locked_) return;
    selected_.fill(false);
    // Only the rows within the option count are set, so 4 options select A..D and clear E and F.
    for (int i = 0; i < 6 && i < optionCount_; ++i) selected_[static_cast<size_t>(i)] = !unselect;
    PaintSelection();
}

void DrillSession::act_InvertSelectExecute() {
    if (locked_) return;
    for (int i = 0; i < 6 && i < optionCount_; ++i) selected_[static_cast<size_t>(i)] = !selected_[static_cast<size_t>(i)];
    PaintSelection();
}

Status DrillSession::act_SubmitExecute() {
    // Only a multiple-choice question in drill mode is answered by a submit: a stray
    // Ctrl+S must not store an empty answer to any other question.
    if (!hasQuestion() || reciting() || questionType_ != drill::kMultipleChoice) return Status::Ok();
    // The flags are by row as shown; 输入 names the options, in A..F order.
    std::string input;
    // Under "231" with rows A and C selected, option A stands on row C and option B on row A, so
    // input is "AB".
    for (int option = 0; option < 6; ++option)
        if (selected_[static_cast<size_t>(order_.rowOf(option))]) input += kOptionLetters[static_cast<size_t>(option)];
    Status s = inOneTransaction([&]() -> Status {
        if (Status s = set_->edit(); !s) return s;
        if (Status s = set_->setField(kInputField, Value(input)); !s) return s;
        std::string scheme = text("乱序方案");
        if (scheme.empty()) {
            scheme = MakeShuffleScheme();
            if (Status s = set_->setField("乱序方案", Value(scheme)); !s) return s;
        }
        if (Status s = set_->setField("乱序输入", Value(drill::shuffledText(input, scheme))); !s) return s;
        // The shuffled answer is stored beside the shuffled input, so both read in row letters.
        if (Status s = set_->setField("乱序答案", Value(drill::shuffledText(text(kAnswerField), scheme))); !s)
            return s;
        if (Status s = set_->post(); !s) return s;
        return JudgeAnswer();
    });
    return s ? showJudgement() : s;
}

// Runs writes inside one transaction and commits only when all of them succeeded.
Status DrillSession::inOneTransaction(const std::function<Status()>& writes) {
    auto tx = Transaction::begin(db_);
    if (!tx) return tx.status();
    Status s = writes();
    if (s) s = tx.value()->commit();
    if (!s) {
        tx.value().reset();  // rolled back before the row is read again
        // The row is reloaded so set_ shows the stored values again, and the lock is lifted so the
        // question can be answered anew.
        set_->reload();
        locked_ = false;
    }
    return s;
}

Status DrillSession::recordAnswer(int grade, const std::optional<std::string>& input) {
    memory::JudgedAnswer answer;
    answer.questionId = set_->currentId();
    answer.grade = grade;
    answer.input = input;
    // Milliseconds since ShowQuestion last set shownAt_.
    answer.millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shownAt_).count();
    answer.source = memory::kFromDrill;
    return memory::recordAnswer(db_, answer, settings_.retention);
}

Status DrillSession::JudgeAnswer() {
    // The question is locked before writing; a failure later in the transaction unlocks it again
    // in inOneTransaction.
    locked_ = true;
    lastAnswerWrong_ = drill::answeredWrong(questionType_, text(kAnswerField), text(kInputField));
    if (Status s = set_->edit(); !s) return s;
    // 答题状态 is 1 for wrong and 0 for right, the values answerStatuses reads back.
    if (Status s = set_->setField("答题状态", Value(lastAnswerWrong_ ? 1 : 0)); !s) return s;
    // "做错自动收藏": the favourite goes with the status, in the same post.
    if (lastAnswerWrong_ && settings_.autoFavorite)
        if (Status s = set_->setField("收藏", Value(true)); !s) return s;
    if (Status s = set_->post(); !s) return s;
    // The history gets kForgot for a wrong answer and kKnew for a right one.
    return recordAnswer(lastAnswerWrong_ ? memory::kForgot : memory::kKnew, text(kInputField));
}

Status DrillSession::showJudgement() {
    // The round notes the judgement before any move, so a question skipped past still counts in
    // the summary.
    noteJudgement(lastAnswerWrong_);
    if (!lastAnswerWrong_ && settings_.skip) return moveOnAfterRight();
    updateWrongBookLine();
    // A wrong answer opens the answer texts and refreshes the flags, since JudgeAnswer may have
    // set the favourite.
    if (lastAnswerWrong_) {
        ShowAnswerTexts();
        PaintJudgement();
        UpdateFlagButtons();
        return Status::Ok();
    }
    PaintJudgement();
    return Status::Ok();
}

Status DrillSession::moveOnAfterRight() {
    // Moving on at once, the next question's 错题本 line is the one shown.
    if (settings_.rightFlashMs <= 0) return Act_NextExecute();
    updateWrongBookLine();
    // A right answer that vanished at once would look like a misclick.
    PaintJudgement();
    // advanceAfterFlash moves on only while this is non-zero; ShowQuestion, close and showSummary
    // clear it, so a move made in between cancels the flash.
    view_.advanceAfterMs = settings_.rightFlashMs;
    return Status::Ok();
}

Status DrillSession::advanceAfterFlash() {
    if (view_.advanceAfterMs == 0) return Status::Ok();
    return Act_NextExecute();
}

// A later judgement of the same id replaces the earlier one, so a re-answered question counts
// once.
void DrillSession::noteJudgement(bool wrong) { round_[set_->currentId()] = wrong; }

void DrillSession::showSummary() {
    view_.advanceAfterMs = 0;
    view_.summaryShown = true;
    view_.summary = {};
    // A round_ of {1: wrong, 2: right, 5: right} gives 3 answered, 1 wrong and 2 right.
    for (const auto& [id, wrong] : round_) {
        ++view_.summary.answered;
        ++(wrong ? view_.summary.wrong : view_.summary.right);
    }
}

Status DrillSession::rateAnswer(int grade) {
    // Rating works only while the rating buttons are offered, which btn_jxClick does for an
    // unlocked essay question.
    if (!hasQuestion() || !view_.ratingButtons || grade < memory::kForgot || grade > memory::kKnew)
        return Status::Ok();
    Status s = inOneTransaction([&]() -> Status {
        if (Status s = set_->edit(); !s) return s;
        if (Status s = set_->setField("答题状态", Value(grade == memory::kForgot ? 1 : 0)); !s) return s;
        if (grade == memory::kForgot && settings_.autoFavorite)
            if (Status s = set_->setField("收藏", Value(true)); !s) return s;
        if (Status s = set_->post(); !s) return s;
        // A rating stores no input, only the grade.
        return recordAnswer(grade, std::nullopt);
    });
    if (!s) return s;
    locked_ = true;
    view_.ratingButtons = false;
    lastAnswerWrong_ = grade == memory::kForgot;
    noteJudgement(lastAnswerWrong_);
    UpdateFlagButtons();
    if (!lastAnswerWrong_ && settings_.skip) return moveOnAfterRight();
    updateWrongBookLine();
    return Status::Ok();
}

Status DrillSession::postPendingEdit() {
    if (!set_ || set_->state() == Recordset::State::Browse) return Status::Ok();
    return set_->post();
}

Status DrillSession::Act_NextExecute() {
    if (!set_) return Status::Ok();
    if (Status s = postPendingEdit(); !s) return s;
    if (view_.summaryShown) return Status::Ok();
    // At the last record, Next opens the summary instead of moving; once the summary is up, Next
    // does nothing.
    if (!set_->isEmpty() && set_->recNo() == set_->recordCount()) {
        showSummary();
        return Status::Ok();
    }
    if (set_->eof()) return Status::Ok();
    const Status moved = set_->next();
    const Status shown = ShowQuestion();
    // A failed move still re-renders the current row, and the move's failure is returned in
    // preference to the render's.
    return moved ? shown : moved;
}

Status DrillSession::Act_PriExecute() {
    if (!set_) return Status::Ok();
    if (Status s = postPendingEdit(); !s) return s;
    // Prior from the summary goes back to the question it left, without moving.
    if (view_.summaryShown) {
        view_.summaryShown = false;
        return ShowQuestion();
    }
    if (set_->bof()) return Status::Ok();
    const Status moved = set_->prior();
    const Status shown = ShowQuestion();
    return moved ? shown : moved;
}

Status DrillSession::enterKey() {
    // Enter submits only a multiple-choice question that is still open and has at least one row
    // selected; otherwise it acts as Next.
    const bool selection = std::find(selected_.begin(), selected_.end(), true) != selected_.end();
    if (hasQuestion() && questionType_ == drill::kMultipleChoice && !locked_ && !reciting() && selection)
        return act_SubmitExecute();
    return Act_NextExecute();
}

Status DrillSession::toggleFlag(const char* field) {
    if (!hasQuestion()) return Status::Ok();
    if (Status s = set_->edit(); !s) return s;
    // The flag is toggled from the current field value and posted at once.
    if (Status s = set_->setField(field, Value(!set_->field(field).toBool())); !s) return s;
    if (Status s = set_->post(); !s) return s;
    UpdateFlagButtons();
    return Status::Ok();
}

Status DrillSession::btn_FavoriteClick() { return toggleFlag("收藏"); }

Status DrillSession::btn_MarkClick() { return toggleFlag("标记"); }

void DrillSession::btn_jxClick() {
    if (questionType_ == drill::kEssay) {
        // The answer of a question-and-answer question shows on its own line.
        view_.rows[0].caption = "答案：\n" + text(kAnswerField);
        view_.rows[0].visible = true;
        // Rating is offered only before the question is locked, and never in recite mode.
        view_.ratingButtons = hasQuestion() && !locked_ && !reciting();
    }
    view_.explanationShown = true;
}

Status DrillSession::deleteCurrent() {
    if (!hasQuestion()) return Status::Ok();
    const std::int64_t id = set_->currentId();
    // The id is dropped from round_ so the summary no longer counts it; the question shown next is
    // whichever record the set then stands on.
    if (Status s = set_->remove(); !s) return s;
    round_.erase(id);
    return ShowQuestion();
}

Status DrillSession::jumpTo(int recNo) {
    if (!hasQuestion()) return Status::Ok();
    if (Status s = postPendingEdit(); !s) return s;
    const Status moved = set_->moveTo(recNo);
    const Status shown = ShowQuestion();
    return moved ? shown : moved;
}

Result<std::vector<AnswerStatus>> DrillSession::answerStatuses() {
    std::vector<AnswerStatus> out;
    if (!hasQuestion()) return out;
    const std::vector<std::int64_t>& ids = set_->ids();
    out.assign(ids.size(), AnswerStatus::None);
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    const std::int64_t span = *high - *low + 1;
    // A 答题状态 of 0 reads as right, 1 as wrong, and anything else as not answered.
    const auto statusOf = [](std::int64_t v) {
        return v == 0 ? AnswerStatus::Right : v == 1 ? AnswerStatus::Wrong : AnswerStatus::None;
    };

    // A set that covers most of its id range is read in one pass over that range,
    // faster than looking each question up; a sparse set is looked up id by id.
    if (span <= 4 * static_cast<std::int64_t>(ids.size())) {
        // Ids 5, 7, 8 and 10 give a span of 6, which is at most 4 × 4, so place has 6 slots, with
        // -1 for ids 6 and 9. Ids 1 and 1000 give a span of 1000, more than 8, and take the list
        // path below.
        std::vector<int> place(static_cast<size_t>(span), -1);
        for (size_t i = 0; i < ids.size(); ++i) place[static_cast<size_t>(ids[i] - *low)] = static_cast<int>(i);
        auto st = Statement::prepare(db_, statements::kAnswerStatusOfIdRange);
        if (!st) return st.status();
        if (Status s = st->bind({Value(*low), Value(*high)}); !s) return s;
        // The hot loop of a large card: raw calls, no per-row Result.
        sqlite3_stmt* raw = st->raw();
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            const int at = place[static_cast<size_t>(sqlite3_column_int64(raw, 0) - *low)];
            // Rows of the range that are outside the set find -1 and are skipped; a status that is
            // not an integer leaves None.
            if (at >= 0 && sqlite3_column_type(raw, 1) == SQLITE_INTEGER)
                out[static_cast<size_t>(at)] = statusOf(sqlite3_column_int64(raw, 1));
        }
        // A step that stops before SQLITE_DONE reports the database's failure.
        if (rc != SQLITE_DONE) return db_.lastFailure();
        return out;
    }

    // The ids are passed as one bracketed list, such as "[3,9,41]".
    std::string list = "[";
    for (const std::int64_t id : ids) {
        if (list.size() > 1) list += ',';
        list += std::to_string(id);
    }
    list += ']';
    auto st = Statement::prepare(db_, statements::kAnswerStatusOfIds);
    if (!st) return st.status();
    if (Status s = st->bind(1, Value(list)); !s) return s;
    for (size_t i = 0; i < out.size(); ++i) {
        auto row = st->step();
        if (!row) return row.status();
        // Rows are taken in order, the i-th row filling status i; if the rows run out, the
        // remaining statuses stay None.
        if (!row.value()) break;
        if (const Value v = st->column(0); v.isInt()) out[i] = statusOf(v.toInt());
    }
    return out;
}

}  // namespace bramel
