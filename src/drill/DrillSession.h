#pragma once
// One drill: the drill set over the bank and the rules of showing, answering,
// judging and moving through it. The session decides and writes; the drill panel
// renders `view()` after every command and forwards clicks, keys and actions.
//
// Every command writes at once through the drill set (edit, set fields, post). A
// judged answer writes its input, its 答题状态, its row of the answer history and the
// question's memory state in one transaction: a failure undoes them all, the row shows
// what is stored (and what a failed post left pending) and the question takes a new
// answer. A command that fails returns
// the database's message and leaves the view as it was before the failing step; on an
// empty or closed drill set no command writes anything.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "drill/DrillRules.h"
#include "settings/DisplaySettings.h"
#include "store/Database.h"
#include "store/Recordset.h"

namespace bramel {

// What the drill panel shows of the current question.
struct OptionRowView {
    bool visible = true;
    std::string caption;
    drill::RowPaint paint = drill::RowPaint::Background;
};

struct QuestionView {
    // Grows with every ShowQuestion: a new value means a new question, whose stem the
    // panel sizes anew.
    int shown = 0;
    std::string windowCaption;
    std::string stem;
    std::array<OptionRowView, 6> rows;
    bool submitButtons = false;    // btn_Submit, btn_all, btn_unAll, btn_InvertSel
    bool answerShown = false;      // Answer
    bool inputShown = false;       // input
    bool explanationShown = false; // lbl_jx and jx
    std::string answerCaption;     // "正确答案：" + 答案
    std::string inputCaption;      // "我的选择：" + 输入
    std::string explanation;       // 解析
    bool favourite = false;
    bool marked = false;
    std::string jxCaption = "解析";
    // 不会 / 模糊 / 会: a question-and-answer question whose answer is shown, not yet rated.
    bool ratingButtons = false;
    // "错题本：再答对 k 次即可移出" while the question is in the 错题本; empty otherwise.
    std::string wrongBookLine;
};

// A question's last judgement as the answer card colours it.
enum class AnswerStatus { None, Right, Wrong };

class DrillSession {
public:
    explicit DrillSession(Database& db);

    // Closes the running drill, renews the random keys when `settings.randomTm` is set,
    // opens the selection of `settings` and shows its first question. On failure the
    // drill set stays closed.
    //
    // With `settings.shuffleOptions` a choice question shows its options in the order of
    // its shuffle scheme (drill::OptionOrder), which is made and stored the first time
    // it is shown; clicks, keys, the rows' colours and the answer texts follow what is
    // shown, while 输入 and 答案 keep the stored letters, so judging never depends on
    // the switch.
    Status start(const DisplaySettings& settings);
    void close();
    bool isOpen() const { return set_ != nullptr; }
    // The open drill set; null when closed.
    Recordset* drillSet() const { return set_.get(); }
    const QuestionView& view() const { return view_; }
    bool locked() const { return locked_; }
    // The selection flags, by option row as shown.
    const std::array<bool, 6>& selected() const { return selected_; }
    int optionCount() const { return optionCount_; }

    // Draws the current row in its starting state. Shuffled, a choice question whose
    // scheme is empty (or does not fit its options) first gets a new one stored; if that
    // write fails the edit is dropped, the options show in stored order and the
    // database's message is returned.
    Status ShowQuestion();
    // A click on option row `tag` (1..6) or the release of its letter: the option shown
    // on that row.
    Status AClick(int tag);
    // "全选" when `unselect` is false, "全不选" when it is true.
    void act_AllExecute(bool unselect);
    void act_InvertSelectExecute();
    // Submits the selection; acts only on a multiple-choice question in drill mode.
    Status act_SubmitExecute();
    Status Act_NextExecute();
    Status Act_PriExecute();
    Status btn_FavoriteClick();
    Status btn_MarkClick();
    // Shows the explanation, and the answer of a question-and-answer question, which
    // then takes a rating.
    void btn_jxClick();
    // Rates the shown question-and-answer question: 1 不会, 2 模糊, 3 会, stored as its
    // 评分; 答题状态 becomes 1 for 不会 and 0 otherwise. Acts only while the rating
    // buttons show. After 模糊 or 会 the drill moves on when automatic advance is set.
    Status rateAnswer(int grade);
    // Deletes the current question from the bank (the caller has asked the user).
    Status deleteCurrent();
    // Posts a selection still pending, so that what is read next sees the stored row.
    Status postPendingEdit();
    // Makes question `recNo` (1-based) current and shows it.
    Status jumpTo(int recNo);
    // The answer status of every question of the drill set, in its order, read in one pass.
    Result<std::vector<AnswerStatus>> answerStatuses();

private:
    bool hasQuestion() const { return set_ && !set_->isEmpty(); }
    bool reciting() const { return settings_.stMode != 0; }
    std::string text(const char* field) const;
    // Runs the writes of one answer as one transaction; on failure undoes them and reads
    // the row again.
    Status inOneTransaction(const std::function<Status()>& writes);
    // Writes 答题状态 (and the automatic favourite) of the answer just posted, and its
    // history; inside the answer's transaction.
    Status JudgeAnswer();
    // The judgement on screen: colours, answer texts, or the move to the next question.
    Status showJudgement();
    Status recordAnswer(int grade, const std::optional<std::string>& input);
    void updateWrongBookLine();
    drill::RowPaints currentPaints() const;
    void setPaints(const drill::RowPaints& paints);
    void PaintJudgement();
    void PaintSelection();
    void ShowAnswerTexts();
    void HideAnswerTexts();
    void ShowOptionTexts();
    // An answer or input as the captions show it: a true/false word in the pair in
    // force, choice letters as the rows show them.
    std::string shownAnswer(const std::string& stored) const;
    void UpdateFlagButtons();
    std::string MakeShuffleScheme();
    // Sets order_ for the current choice question, storing a new scheme when needed.
    Status arrangeOptions();
    Status toggleFlag(const char* field);

    Database& db_;
    std::unique_ptr<Recordset> set_;
    DisplaySettings settings_;
    QuestionView view_;
    std::array<bool, 6> selected_{};
    bool locked_ = false;
    int questionType_ = 0;
    // Kept while a true/false or question-and-answer question is shown.
    int optionCount_ = 0;
    // Where the current question's options stand; unshuffled for all but choice
    // questions shown with the switch on.
    drill::OptionOrder order_;
    std::mt19937 random_;
    // When the current question was shown: an answer's 用时 counts from here.
    std::chrono::steady_clock::time_point shownAt_;
    bool lastAnswerWrong_ = false;
};

}  // namespace bramel
