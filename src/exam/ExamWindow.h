#pragma once
// The exam window `Tfrm_paper`: one question at a time with its position and the clock,
// answered by clicks or the keys A-F, moved through with 上一题 / 下一题 or ← / →,
// flagged with 存疑, and the answer card beside it. Nothing is judged until 交卷; then
// the score sheet, and the paper again in review with the drill's colours. The session
// decides and writes; this window renders what paperQuestionView says and keeps the
// clock, which it hands to the session every few seconds.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <memory>

#include "exam/ExamSession.h"
#include "exam/PaperView.h"
#include "settings/DisplaySettings.h"
#include "ui/AppContext.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace bramel {

class ExamCardWidget;
class OptionRowLabel;

class Tfrm_paper : public QDialog {
    Q_OBJECT
public:
    // Sits `session` (or reviews it when handed in), in the drill's colours and judgement
    // words of `display`.
    Tfrm_paper(AppContext& context, std::unique_ptr<ExamSession> session, const DisplaySettings& display,
               QWidget* parent);

    ExamSession& session() { return *session_; }
    size_t current() const { return current_; }

    QLabel* lbl_pos;
    QLabel* lbl_type;
    QLabel* lbl_clock;
    QStackedWidget* pages;
    QLabel* TG;
    std::array<OptionRowLabel*, 6> rows{};
    QPlainTextEdit* edt_notes;
    QLabel* lbl_given;
    QLabel* lbl_right;
    QLabel* lbl_jx;
    QPushButton* btn_earned;
    QPushButton* btn_notEarned;
    ExamCardWidget* card;
    QLabel* lbl_legend;
    QPushButton* btn_prev;
    QPushButton* btn_next;
    QPushButton* btn_flag;
    QPushButton* btn_handIn;
    QPushButton* btn_sheet;
    QPushButton* btn_review;
    QPushButton* btn_close;
    // The score sheet.
    QLabel* lbl_score;
    QLabel* lbl_passed;
    QLabel* lbl_used;
    QTableWidget* tbl_types;

public slots:
    void showQuestion(size_t index);
    void clickRow(int row);
    void prior();
    void next();
    void toggleFlag();
    // Asks first (naming what is unanswered or flagged) unless `timeUp`.
    void handIn(bool timeUp = false);
    void selfMark(bool earned);
    void showSheet();
    void showReview();
    // 关闭, Esc and the close box: an exam not handed in asks first and is saved.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeQuestionPage();
    QWidget* makeSheetPage();
    void render();
    void renderCard();
    void fillSheet();
    std::int64_t usedNow() const;
    // Hands the clock to the session: the time used and the current question's share.
    void takeTime();
    void tick();
    void saveNotes();
    bool run(const Status& status);
    QColor paintColor(drill::RowPaint paint) const;

    AppContext& context_;
    std::unique_ptr<ExamSession> session_;
    DisplaySettings display_;
    JudgementWords words_;
    size_t current_ = 0;
    QTimer clock_;
    QElapsedTimer running_;
    std::int64_t usedAtStart_ = 0;
    std::int64_t questionShownAt_ = 0;
    std::int64_t lastSave_ = 0;
    bool notesChanged_ = false;
    bool timeUp_ = false;
};

}  // namespace bramel
