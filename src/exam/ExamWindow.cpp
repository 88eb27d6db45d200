/*
 * Runs one sitting of a mock exam in a dialog with two stacked pages, the question page and the
 * score sheet, beside an answer card. A 200 ms timer drives the clock: usedNow adds a running
 * timer to the time the session already held when the window opened, and takeTime charges the gap
 * since the question was shown to that question and stores the total in the session. The session
 * writes only when a command is called, so tick saves every 5 s of exam time, and every move or
 * answer first hands the time over. At the limit the paper is handed in without asking; afterwards
 * the sheet and a read-only review are shown.
 */
#include "exam/ExamWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "drill/OptionRowLabel.h"
#include "exam/ExamCardWidget.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

// The clock is redrawn five times a second, the session is written every 5 s of exam time, and the
// clock turns red in the last five minutes.
constexpr int kTickMs = 200;
constexpr std::int64_t kSaveEveryMs = 5000;
constexpr std::int64_t kRedFromMs = 5 * 60 * 1000;
// Indexes of the stacked widget, in the order the constructor adds the two pages.
constexpr int kQuestionPage = 0;
constexpr int kSheetPage = 1;
// Shown once the paper is judged, both when a handed-in exam is opened and right after a hand-in.
constexpr const char* kJudgedLegend = "绿：对　黄：部分对　红：错　灰：未答";

// These buttons never take focus or act as the dialog's default button, so keys go to
// keyPressEvent rather than pressing a button.
QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);  // the keys A-F and the arrows belong to the paper
    b->setMinimumHeight(36);
    return b;
}

// Plain text, so characters in a question are shown as typed and never read as markup.
QLabel* label(const char* name, QWidget* parent, int points = 12) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setFont(QFont("微软雅黑", points));
    return l;
}

}  // namespace

Tfrm_paper::Tfrm_paper(AppContext& context, std::unique_ptr<ExamSession> session, const DisplaySettings& display,
                       QWidget* parent)
    : QDialog(parent), context_(context), session_(std::move(session)), display_(display) {
    setObjectName("frm_paper");
    setWindowTitle("模拟考试");
    // The judgement words are handed to paperQuestionView and inputAfterClick, so a judgement
    // question reads and stores the same words as the drill does.
    words_ = {display.rightWord, display.wrongWord};
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(display.backColor));
    setPalette(p);
    setAutoFillBackground(true);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    outer->addLayout(left, 1);

    auto* top = new QHBoxLayout();
    lbl_pos = label("lbl_pos", this, 14);
    lbl_type = label("lbl_type", this, 14);
    lbl_clock = label("lbl_clock", this, 18);
    lbl_clock->setWordWrap(false);
    top->addWidget(lbl_pos);
    top->addWidget(lbl_type, 1);
    top->addWidget(lbl_clock);
    left->addLayout(top);

    pages = new QStackedWidget(this);
    pages->addWidget(makeQuestionPage());
    pages->addWidget(makeSheetPage());
    left->addWidget(pages, 1);

    auto* bar = new QHBoxLayout();
    btn_prev = button("btn_prev", "上一题", this);
    btn_next = button("btn_next", "下一题", this);
    btn_flag = button("btn_flag", "存疑", this);
    btn_handIn = button("btn_handIn", "交卷", this);
    btn_sheet = button("btn_sheet", "成绩单", this);
    btn_close = button("btn_close", "关闭", this);
    for (QPushButton* b : {btn_prev, btn_next, btn_flag, btn_handIn, btn_sheet, btn_close}) bar->addWidget(b);
    left->addLayout(bar);
    connect(btn_prev, &QPushButton::clicked, this, &Tfrm_paper::prior);
    connect(btn_next, &QPushButton::clicked, this, &Tfrm_paper::next);
    connect(btn_flag, &QPushButton::clicked, this, &Tfrm_paper::toggleFlag);
    // The lambda makes a click always the asking hand-in, independent of the clicked signal's
    // argument.
    connect(btn_handIn, &QPushButton::clicked, this, [this] { handIn(false); });
    connect(btn_sheet, &QPushButton::clicked, this, &Tfrm_paper::showSheet);
    connect(btn_close, &QPushButton::clicked, this, &Tfrm_paper::reject);

    auto* cardBox = new QVBoxLayout();
    auto* cardTitle = label("lbl_card", this, 12);
    cardTitle->setText("答题卡");
    cardBox->addWidget(cardTitle);
    auto* scroll = new QScrollArea(this);
    card = new ExamCardWidget(scroll);
    scroll->setWidget(card);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);  // it would take the arrows for scrolling
    scroll->setFixedWidth(card->sizeHint().width() + 24);
    cardBox->addWidget(scroll, 1);
    lbl_legend = label("lbl_legend", this, 9);
    cardBox->addWidget(lbl_legend);
    outer->addLayout(cardBox);
    // A cell click jumps to that question; showQuestion ignores an index past the paper.
    connect(card, &ExamCardWidget::cellClicked, this, [this](int i) { showQuestion(static_cast<size_t>(i)); });

    // The session's time is read once here; from now on usedNow adds the running timer to it.
    usedAtStart_ = session_->usedMillis();
    running_.start();
    connect(&clock_, &QTimer::timeout, this, &Tfrm_paper::tick);
    // Only an exam still open has a ticking clock; a handed-in one opens on its score sheet.
    if (!session_->handedIn()) clock_.start(kTickMs);
    resize(1024, 768);
    if (session_->handedIn()) showSheet();
    else showQuestion(0);
    lbl_legend->setText(session_->handedIn() ? kJudgedLegend : "蓝：已答　灰：未答　橙角：存疑");
    // One tick at once fills the clock label; for an open exam it also saves when 5 s or more were
    // already used, and hands in right away when the limit is already used up.
    tick();
}

QWidget* Tfrm_paper::makeQuestionPage() {
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    TG = label("TG", page, 16);
    box->addWidget(TG);
    // Each row is tagged 1..6 under the letters A..F, and a click passes the tag less one, so row
    // C (tag 3) calls clickRow(2), the same index the key C gives.
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* row = new OptionRowLabel(QString(QChar('A' + static_cast<int>(i))), static_cast<int>(i) + 1, page);
        row->setFont(QFont("微软雅黑", 14));
        row->setMargin(6);
        rows[i] = row;
        box->addWidget(row);
        connect(row, &OptionRowLabel::clicked, this, [this](int tag) { clickRow(tag - 1); });
    }
    edt_notes = new QPlainTextEdit(page);
    edt_notes->setObjectName("edt_notes");
    edt_notes->setPlaceholderText("在这里写下你的答案要点（交卷后自评）");
    edt_notes->setFont(QFont("微软雅黑", 12));
    box->addWidget(edt_notes, 1);
    // Marks unsaved notes; showQuestion blocks signals while loading a question's notes, so
    // loading alone never sets this.
    connect(edt_notes, &QPlainTextEdit::textChanged, this, [this] { notesChanged_ = true; });
    lbl_given = label("lbl_given", page, 12);
    lbl_right = label("lbl_right", page, 12);
    lbl_jx = label("lbl_jx", page, 12);
    box->addWidget(lbl_given);
    box->addWidget(lbl_right);
    box->addWidget(lbl_jx);
    auto* marks = new QHBoxLayout();
    btn_earned = button("btn_earned", "得分", page);
    btn_notEarned = button("btn_notEarned", "不得分", page);
    marks->addWidget(btn_earned);
    marks->addWidget(btn_notEarned);
    marks->addStretch(1);
    box->addLayout(marks);
    box->addStretch(1);
    connect(btn_earned, &QPushButton::clicked, this, [this] { selfMark(true); });
    connect(btn_notEarned, &QPushButton::clicked, this, [this] { selfMark(false); });
    return page;
}

QWidget* Tfrm_paper::makeSheetPage() {
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    lbl_score = label("lbl_score", page, 28);
    lbl_passed = label("lbl_passed", page, 22);
    lbl_used = label("lbl_used", page, 14);
    box->addWidget(lbl_score);
    box->addWidget(lbl_passed);
    box->addWidget(lbl_used);
    // Four rows for the question types and a fifth for the totals, one column per heading.
    tbl_types = new QTableWidget(5, 7, page);
    tbl_types->setObjectName("tbl_types");
    tbl_types->setHorizontalHeaderLabels({"题型", "题数", "正确", "部分正确", "错误", "未答", "得分"});
    tbl_types->verticalHeader()->hide();
    tbl_types->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl_types->setFocusPolicy(Qt::NoFocus);
    tbl_types->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tbl_types->setFont(QFont("微软雅黑", 12));
    box->addWidget(tbl_types, 1);
    btn_review = button("btn_review", "查看试卷", page);
    box->addWidget(btn_review);
    connect(btn_review, &QPushButton::clicked, this, &Tfrm_paper::showReview);
    return page;
}

// After the hand-in the session's figure is final, so the running timer no longer counts.
std::int64_t Tfrm_paper::usedNow() const {
    if (session_->handedIn()) return session_->usedMillis();
    return usedAtStart_ + running_.elapsed();
}

// Charges the time since the question was shown to the current question and moves the mark; shown
// at 12000 ms and called at 15500 ms, 3500 ms go to that question and the mark becomes 15500. Both
// figures stay in memory until the session next writes.
void Tfrm_paper::takeTime() {
    if (session_->handedIn()) return;
    const std::int64_t now = usedNow();
    session_->addQuestionMillis(current_, now - questionShownAt_);
    questionShownAt_ = now;
    session_->setUsedMillis(now);
}

// Shows a failed status through the application's error display; callers that must stop on a
// failed write treat false as that failure.
bool Tfrm_paper::run(const Status& status) { return context_.errors.show(status, this); }

// The flag is cleared before the write, so a failed write is reported once and the next tick saves
// only the time.
void Tfrm_paper::saveNotes() {
    if (!notesChanged_ || session_->handedIn()) return;
    notesChanged_ = false;
    takeTime();
    run(session_->setNotes(current_, us(edt_notes->toPlainText())));
}

void Tfrm_paper::tick() {
    const std::int64_t used = usedNow();
    if (session_->handedIn()) {
        lbl_clock->setText(qs("用时 " + clockText(session_->usedMillis())));
        lbl_clock->setStyleSheet("");
        return;
    }
    if (session_->settings().minutes > 0) {
        // With a 60-minute limit and 3,300,000 ms used, 3,600,000 - 3,300,000 leaves 300,000 ms,
        // exactly five minutes, and the clock turns red; the floor of 0 keeps an overshoot between
        // ticks from showing a negative time.
        const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{session_->settings().minutes} * 60000 - used);
        lbl_clock->setText(qs("剩余 " + clockText(left)));
        lbl_clock->setStyleSheet(left <= kRedFromMs ? "color: red;" : "");
        // The time-up hand-in asks nothing, and the save below is skipped because handIn writes
        // everything.
        if (left == 0) {
            handIn(true);
            return;
        }
    } else {
        lbl_clock->setText(qs("用时 " + clockText(used)));
    }
    // Saving notes also hands the time over and writes it with them, so only one of the two writes
    // is needed.
    if (used - lastSave_ >= kSaveEveryMs) {
        lastSave_ = used;
        if (notesChanged_) saveNotes();
        else {
            takeTime();
            run(session_->saveTime(current_));
        }
    }
}

QColor Tfrm_paper::paintColor(drill::RowPaint paint) const {
    switch (paint) {
    case drill::RowPaint::Background: return toQColor(display_.backColor);
    case drill::RowPaint::Checked: return toQColor(display_.checkedColor);
    case drill::RowPaint::Correct: return toQColor(display_.correctColor);
    case drill::RowPaint::Error: return toQColor(display_.errorColor);
    // A missed option is painted in the correct colour; render marks it 漏选 as well.
    case drill::RowPaint::Missed: return toQColor(display_.correctColor);
    }
    return toQColor(display_.backColor);
}

void Tfrm_paper::showQuestion(size_t index) {
    if (index >= session_->paper().questions.size()) return;
    // Notes and time belong to the question being left, so both are handed over before current_
    // changes; otherwise they would go to the new question.
    saveNotes();
    takeTime();
    current_ = index;
    pages->setCurrentIndex(kQuestionPage);
    const ExamAnswer& a = session_->answers()[index];
    edt_notes->blockSignals(true);
    edt_notes->setPlainText(qs(a.notes));
    edt_notes->blockSignals(false);
    notesChanged_ = false;
    render();
}

void Tfrm_paper::render() {
    const PaperQuestionView v = paperQuestionView(*session_, current_, words_);
    lbl_pos->setText(qs(v.position));
    lbl_type->setText(qs(v.heading));
    TG->setText(qs(v.stem));
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->setText(qs(v.rows[i].caption));
        rows[i]->setBackground(paintColor(v.rows[i].paint));
        rows[i]->setMark(v.rows[i].paint == drill::RowPaint::Missed ? "漏选" : QString());
        rows[i]->setVisible(v.rows[i].visible);
    }
    edt_notes->setVisible(v.notes);
    edt_notes->setReadOnly(session_->handedIn());
    lbl_given->setVisible(v.review);
    lbl_right->setVisible(v.review);
    lbl_jx->setVisible(v.review && !v.explanation.empty());
    // An empty given answer is shown as （未答）.
    lbl_given->setText(qs("你的答案：" + (v.given.empty() ? std::string("（未答）") : v.given) + "　" + v.outcome));
    lbl_right->setText(qs("正确答案：" + v.right));
    lbl_jx->setText(qs("解析：" + v.explanation));
    btn_earned->setVisible(v.selfMarkButtons);
    btn_notEarned->setVisible(v.selfMarkButtons);
    const bool running = !session_->handedIn();
    btn_flag->setVisible(running);
    btn_flag->setText(session_->answers()[current_].flagged ? "取消存疑" : "存疑");
    btn_handIn->setVisible(running);
    btn_sheet->setVisible(!running);
    btn_prev->setVisible(true);
    btn_next->setVisible(true);
    // At the first or last question the matching button stays visible but disabled.
    btn_prev->setEnabled(current_ > 0);
    btn_next->setEnabled(current_ + 1 < session_->paper().questions.size());
    renderCard();
}

void Tfrm_paper::renderCard() {
    std::vector<ExamCardWidget::Cell> cells;
    for (size_t i = 0; i < session_->paper().questions.size(); ++i)
        cells.push_back({cardCell(*session_, i), !session_->handedIn() && session_->answers()[i].flagged});
    // The current cell is highlighted only on the question page; -1 highlights none on the sheet.
    card->setCells(std::move(cells), pages->currentIndex() == kQuestionPage ? static_cast<int>(current_) : -1);
}

void Tfrm_paper::clickRow(int row) {
    if (pages->currentIndex() != kQuestionPage) return;
    const auto input = inputAfterClick(*session_, current_, row, words_);
    // When inputAfterClick gives nothing, nothing is written or redrawn.
    if (!input) return;
    takeTime();
    run(session_->setInput(current_, *input));
    render();
}

void Tfrm_paper::prior() {
    // The arrow keys and these buttons act only on the question page.
    if (pages->currentIndex() == kQuestionPage && current_ > 0) showQuestion(current_ - 1);
}

void Tfrm_paper::next() {
    if (pages->currentIndex() == kQuestionPage && current_ + 1 < session_->paper().questions.size())
        showQuestion(current_ + 1);
}

void Tfrm_paper::toggleFlag() {
    if (session_->handedIn()) return;
    takeTime();
    run(session_->toggleFlag(current_));
    render();
}

void Tfrm_paper::handIn(bool timeUp) {
    if (session_->handedIn()) return;
    // Notes still being typed are written before counting what is unanswered and before judging.
    saveNotes();
    if (!timeUp) {
        const int unanswered = session_->unansweredCount();
        const int flagged = session_->flaggedCount();
        QString text = "确定交卷吗？";
        if (unanswered > 0 || flagged > 0) {
            QStringList parts;
            if (unanswered > 0) parts << QString("%1 题未答").arg(unanswered);
            if (flagged > 0) parts << QString("%1 题存疑").arg(flagged);
            // With 3 unanswered and 1 flagged the text reads 还有 3 题未答、1 题存疑，确定交卷吗？.
            text = "还有 " + parts.join("、") + "，确定交卷吗？";
        }
        if (!context_.prompter.confirm(this, "交卷", text, Prompter::Buttons::YesNo, false,
                                       Prompter::Look::Information))
            return;
    }
    takeTime();
    // A time-up hand-in records exactly the limit, 3,600,000 ms for 60 minutes, whatever the last
    // tick overshot.
    if (timeUp) session_->setUsedMillis(std::int64_t{session_->settings().minutes} * 60000);
    // If the hand-in fails, the clock keeps running and the paper stays open to try again.
    if (!run(session_->handIn(display_.retention))) return;
    clock_.stop();
    timeUp_ = timeUp;
    lbl_legend->setText(kJudgedLegend);
    // The tick now shows the final time used instead of the time left.
    tick();
    showSheet();
}

void Tfrm_paper::selfMark(bool earned) {
    if (!run(session_->selfMark(current_, earned, display_.retention))) return;
    // Redrawing shows the self-marked outcome.
    render();
}

void Tfrm_paper::fillSheet() {
    const ScoreTally tally = session_->tally();
    const double full = session_->fullMarks();
    lbl_score->setText(qs("得分 " + pointsText(tally.score) + " / " + pointsText(full)));
    const bool passed = tally.score >= session_->settings().passMark;
    lbl_passed->setText(passed ? "及格" : "不及格");
    lbl_passed->setStyleSheet(passed ? "color: green;" : "color: red;");
    lbl_used->setText(qs("用时 " + clockText(session_->usedMillis()) + "　及格分 " +
                         std::to_string(session_->settings().passMark) + (timeUp_ ? "　时间到，已自动交卷" : "")));
    const auto cell = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        tbl_types->setItem(row, column, item);
    };
    TypeTally total;
    for (int t = 0; t <= 4; ++t) {
        // The totals row comes last, so when it is drawn the four type rows have already been
        // added into total.
        const TypeTally& tt = t < 4 ? tally.byType[static_cast<size_t>(t)] : total;
        cell(t, 0, t < 4 ? QString(kTypeNames[static_cast<size_t>(t)]) : QString("合计"));
        const int figures[] = {tt.questions, tt.right, tt.partly, tt.wrong, tt.unanswered};
        for (int c = 0; c < 5; ++c) cell(t, c + 1, QString::number(figures[c]));
        cell(t, 6, qs(pointsText(tt.points)));
        if (t < 4) {
            total.questions += tt.questions;
            total.right += tt.right;
            total.partly += tt.partly;
            total.wrong += tt.wrong;
            total.unanswered += tt.unanswered;
            total.points += tt.points;
        }
    }
}

void Tfrm_paper::showSheet() {
    if (!session_->handedIn()) return;
    saveNotes();
    fillSheet();
    pages->setCurrentIndex(kSheetPage);
    lbl_pos->setText("成绩单");
    lbl_type->clear();
    // 关闭 is the only bar button left on the sheet.
    for (QPushButton* b : {btn_prev, btn_next, btn_flag, btn_handIn, btn_sheet}) b->setVisible(false);
    renderCard();
}

// Review opens at the question that was current, the one left at the hand-in or last reviewed.
void Tfrm_paper::showReview() { showQuestion(current_); }

void Tfrm_paper::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Ctrl and Alt combinations go to the dialog untouched.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QDialog::keyPressEvent(event);
    // The letters map to rows from 0, so D selects row 3.
    if (key >= Qt::Key_A && key <= Qt::Key_F) return clickRow(key - Qt::Key_A);
    if (key == Qt::Key_Left) return prior();
    if (key == Qt::Key_Right) return next();
    QDialog::keyPressEvent(event);
}

void Tfrm_paper::reject() {
    if (!session_->handedIn()) {
        if (!context_.prompter.confirm(this, "模拟考试",
                                       "考试还没有交卷。退出后可在“模拟考试”中继续上次考试，剩余时间照旧。确定退出吗？",
                                       Prompter::Buttons::YesNo, false, Prompter::Look::Information))
            return;
        // Notes and the time are written before closing, so a resumed exam keeps its time left; if
        // that write fails the window stays open.
        saveNotes();
        takeTime();
        if (!run(session_->saveTime(current_))) return;
        clock_.stop();
    }
    QDialog::reject();
}

}  // namespace bramel
