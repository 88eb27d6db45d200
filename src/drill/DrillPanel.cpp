/*
 * Shows one question of a drill: the stem label TG, scrollable option rows, an answer area with
 * submit or rating buttons, a wrong-book line and a bottom button bar, with a summary panel laid
 * over all of them when a round ends. Every button and shortcut sends its command through run, for
 * commands that return a Status, or apply, for those that do not. Both do nothing while the
 * session is closed, and both finish with render, which copies session_.view() into the widgets.
 * Option rows and answer texts are placed by hand: stackRows and fitAnswerTexts recompute their
 * geometry after each render and each resize. The resume point is written when a drill starts,
 * when it closes and before a redo round.
 */
#include "drill/DrillPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "drill/AnswerCard.h"
#include "drill/DrillResume.h"
#include "drill/OptionRowLabel.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

// kStemHeight is both the stem's height for short text and the most fitStem lets a long stem
// reach. kStemLowest is the measured height below which the stem simply takes kStemHeight.
constexpr int kStemHeight = 120;
constexpr int kStemLowest = 100;
// Each spacer is kRowGap high and sits kRowGap away from its neighbours, so consecutive rows end
// up 15 pixels apart (5 gap, 5 spacer, 5 gap).
constexpr int kRowGap = 5;
constexpr int kRowMargin = 10;
constexpr int kAnswerAreaHeight = 198;
constexpr int kAnswerLeft = 10;
constexpr int kAnswerTop = 5;
constexpr int kAnswerWidth = 400;
constexpr int kAnswerLineHeight = 24;
constexpr int kButtonBarHeight = 70;
constexpr int kBarButtonWidth = 78;
// This must match the nine buttons put into the bar, because the bar's width and the panel's
// minimum width come from it: 9 * 78 + 8 * 6 = 750 pixels.
constexpr int kBarButtons = 9;
constexpr int kBarButtonHeight = 40;
constexpr int kIconSize = 16;
// The option area never gets lower than about three short rows; below that it scrolls.
constexpr int kLeastOptionArea = 100;

// Every button gets the same fixed 78 by 40 size, and the widths of the button rows below are
// computed from that size.
QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);  // letter keys must reach the window, not a button
    b->setFixedSize(kBarButtonWidth, kBarButtonHeight);
    return b;
}

QLabel* makeLabel(const char* name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// Ten points alternate between an outer radius of 7.5 and an inner radius of 3.2, 36 degrees
// apart. They start straight up from the centre (8, 8.5) of the 16-pixel pixmap. A filled star
// gets a gold brush; an empty one is a grey outline only.
QIcon starIcon(bool filled) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 7.5 : 3.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(filled ? QColor(200, 140, 0) : QColor(120, 120, 120), 1));
    p.setBrush(filled ? QColor(255, 200, 0) : Qt::transparent);
    p.drawPath(star);
    return QIcon(pixmap);
}

// A grey pole down the left side carries a triangular cloth, red when filled and a grey outline
// when empty.
QIcon flagIcon(bool filled) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    p.drawLine(QPointF(3.5, 1.5), QPointF(3.5, 15));
    const QPointF cloth[] = {{4, 2}, {14, 5}, {4, 9}};
    p.setPen(QPen(filled ? QColor(170, 0, 0) : QColor(120, 120, 120), 1));
    p.setBrush(filled ? QColor(230, 0, 0) : Qt::transparent);
    p.drawPolygon(cloth, 3);
    return QIcon(pixmap);
}

// Skips setPalette when the caption already has the colour. UpdateFlagButtons calls this on every
// render, so the palette is not replaced each time.
void setCaptionColor(QPushButton* button, const QColor& color) {
    if (button->palette().color(QPalette::ButtonText) == color) return;
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, color);
    button->setPalette(p);
}

}  // namespace

DrillPanel::DrillPanel(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), session_(context.db) {
    setObjectName("pnl_main");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TG = makeLabel("TG", QString(), this);
    TG->setWordWrap(true);
    TG->setTextFormat(Qt::PlainText);
    TG->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TG->setFixedHeight(kStemHeight);
    // Only the family matters in the long run: fitStem resets the point size from the stored
    // setting for each question.
    TG->setFont(QFont("微软雅黑", 16));
    column->addWidget(TG);

    // Rows and spacers are stacked by position (5 pixels apart), not by a layout; the
    // area scrolls when they are more than the window holds.
    scb_pnl = new QScrollArea(this);
    scb_pnl->setObjectName("scb_pnl");
    scb_pnl->setFrameShape(QFrame::NoFrame);
    scb_pnl->setFocusPolicy(Qt::NoFocus);
    scb_pnl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scb_pnl->setWidgetResizable(true);
    scb_pnl->setMinimumHeight(kLeastOptionArea);
    scb_pnl->viewport()->setAutoFillBackground(false);
    pnl = new QWidget;
    pnl->setObjectName("pnl");
    // Seven spacers: one above the first row and one after each of the six rows. stackRowsAt uses
    // spacers[i + 1] for row i, so there must be one more spacer than there are rows.
    for (int i = 0; i < 7; ++i) {
        spacers[static_cast<size_t>(i)] = new QWidget(pnl);
        spacers[static_cast<size_t>(i)]->setObjectName(QString("pnl%1").arg(i));
        spacers[static_cast<size_t>(i)]->setFixedHeight(kRowGap);
    }
    // Row i carries option letter i and the number i + 1, which its click passes to AClick.
    for (int i = 0; i < 6; ++i) {
        auto* row = new OptionRowLabel(qs(kOptionLetters[static_cast<size_t>(i)]), i + 1, pnl);
        rows[static_cast<size_t>(i)] = row;
        connect(row, &OptionRowLabel::clicked, this, &DrillPanel::AClick);
    }
    scb_pnl->setWidget(pnl);
    pnl->setAutoFillBackground(false);
    // The stem's fitted height moves the area's bottom without resizing the panel.
    scb_pnl->installEventFilter(this);
    column->addWidget(scb_pnl, 1);

    pnl_DA = new QWidget(this);
    pnl_DA->setObjectName("pnl_DA");
    pnl_DA->setFixedHeight(kAnswerAreaHeight);
    // The answer texts wrap and the explanation follows below the longer one, so a long
    // answer (a question-and-answer question's, in recite mode) reads whole; the area
    // scrolls when they are more than it holds.
    scb_DA = new QScrollArea(pnl_DA);
    scb_DA->setObjectName("scb_DA");
    scb_DA->setFrameShape(QFrame::NoFrame);
    scb_DA->setFocusPolicy(Qt::NoFocus);
    scb_DA->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scb_DA->viewport()->setAutoFillBackground(false);
    auto* answerTexts = new QWidget;
    answerTexts->setAutoFillBackground(false);
    input = makeLabel("input", "我的选择：", answerTexts);
    Answer = makeLabel("Answer", "正确答案：", answerTexts);
    for (QLabel* label : {input, Answer}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    lbl_jx = makeLabel("lbl_jx", "解析：", answerTexts);
    jx = new QTextEdit(answerTexts);
    jx->setObjectName("jx");
    jx->setReadOnly(true);
    jx->setFocusPolicy(Qt::NoFocus);
    scb_DA->setWidget(answerTexts);
    // AA, DA and SR are hidden here and only carry fonts. applySettings sets their fonts from the
    // settings and copies them onto the option rows, Answer and input.
    AA = makeLabel("AA", QString(), pnl_DA);
    DA = makeLabel("DA", QString(), pnl_DA);
    SR = makeLabel("SR", QString(), pnl_DA);
    // Starting geometry. fitAnswerTexts later sets the vertical positions and heights, and
    // layoutForWidth sets the explanation's width.
    input->setGeometry(kAnswerLeft, kAnswerTop, kAnswerWidth, kAnswerLineHeight);
    Answer->setGeometry(kAnswerLeft + kAnswerWidth + 10, kAnswerTop, kAnswerWidth, kAnswerLineHeight);
    lbl_jx->setGeometry(kAnswerLeft, 34, 60, kAnswerLineHeight);
    jx->setGeometry(70, 34, 600, 110);
    // Each of these starts hidden; render shows them according to the view.
    for (QWidget* w : {static_cast<QWidget*>(input), static_cast<QWidget*>(Answer), static_cast<QWidget*>(lbl_jx),
                       static_cast<QWidget*>(jx), static_cast<QWidget*>(AA), static_cast<QWidget*>(DA),
                       static_cast<QWidget*>(SR)})
        w->hide();

    pnl_submit = new QWidget(pnl_DA);
    pnl_submit->setObjectName("pnl_submit");
    auto* submitRow = new QHBoxLayout(pnl_submit);
    submitRow->setContentsMargins(0, 0, 0, 0);
    btn_Submit = makeButton("btn_Submit", "提交答案", pnl_submit);
    btn_all = makeButton("btn_all", "全选", pnl_submit);
    btn_unAll = makeButton("btn_unAll", "全不选", pnl_submit);
    btn_InvertSel = makeButton("btn_InvertSel", "反选", pnl_submit);
    for (auto* b : {btn_Submit, btn_all, btn_unAll, btn_InvertSel}) submitRow->addWidget(b);
    // Four buttons and three 6-pixel gaps make 330 pixels. The y of 198 - 40 - 6 = 152 keeps the
    // row 6 pixels above the answer area's bottom.
    pnl_submit->setFixedSize(4 * kBarButtonWidth + 3 * 6, kBarButtonHeight);
    pnl_submit->move(0, kAnswerAreaHeight - kBarButtonHeight - 6);

    pnl_rate = new QWidget(pnl_DA);
    pnl_rate->setObjectName("pnl_rate");
    auto* rateRow = new QHBoxLayout(pnl_rate);
    rateRow->setContentsMargins(0, 0, 0, 0);
    const char* rateCaptions[] = {"不会", "模糊", "会"};
    // rateCaptions has three entries, so btn_rate must not hold more than three buttons.
    for (size_t i = 0; i < btn_rate.size(); ++i) {
        btn_rate[i] = makeButton(qPrintable(QString("btn_rate%1").arg(i + 1)), rateCaptions[i], pnl_rate);
        rateRow->addWidget(btn_rate[i]);
    }
    pnl_rate->setFixedSize(3 * kBarButtonWidth + 2 * 6, kBarButtonHeight);
    // The rating row takes the same place as the submit row (246 pixels wide: three buttons, two
    // gaps). render shows it only when the view asks for ratings.
    pnl_rate->move(0, kAnswerAreaHeight - kBarButtonHeight - 6);
    pnl_rate->hide();
    column->addWidget(pnl_DA);

    lbl_wrongBook = makeLabel("lbl_wrongBook", QString(), this);
    lbl_wrongBook->setContentsMargins(kRowMargin, 0, kRowMargin, 0);
    lbl_wrongBook->setFixedHeight(kAnswerLineHeight);
    column->addWidget(lbl_wrongBook);

    pnlBtns = new QWidget(this);
    pnlBtns->setObjectName("pnlBtns");
    pnlBtns->setFixedHeight(kButtonBarHeight);
    pnl_btns = new QWidget(pnlBtns);
    pnl_btns->setObjectName("pnl_btns");
    auto* bar = new QHBoxLayout(pnl_btns);
    bar->setContentsMargins(0, 0, 0, 0);
    btn_p = makeButton("btn_p", "上", pnl_btns);
    btn_Favorite = makeButton("btn_Favorite", "收藏", pnl_btns);
    btn_jx = makeButton("btn_jx", "解析", pnl_btns);
    btn_Delete = makeButton("btn_Delete", "删除", pnl_btns);
    btn_card = makeButton("btn_card", "答题卡", pnl_btns);
    btn_Back = makeButton("btn_Back", "退出", pnl_btns);
    btn_Mark = makeButton("btn_Mark", "标记", pnl_btns);
    btn_next = makeButton("btn_next", "下", pnl_btns);
    btn_Restart = makeButton("btn_Restart", "从头开始", pnl_btns);
    for (auto* b : {btn_p, btn_Favorite, btn_jx, btn_Delete, btn_card, btn_Back, btn_Mark, btn_next, btn_Restart})
        bar->addWidget(b);
    pnl_btns->setFixedSize(kBarButtons * kBarButtonWidth + (kBarButtons - 1) * 6, kBarButtonHeight);
    // Centres the 40-pixel buttons vertically in the 70-pixel bar: (70 - 40) / 2 = 15.
    pnl_btns->move(0, (kButtonBarHeight - kBarButtonHeight) / 2);
    column->addWidget(pnlBtns);
    // The button bar whole, and the stem, the answer area and a few option rows.
    setMinimumSize(pnl_btns->width(), kStemHeight + kLeastOptionArea + kAnswerAreaHeight + kButtonBarHeight);

    // The summary is a child of the panel but is not in its column layout. resizeEvent makes it
    // cover the whole panel, its own background hides what lies below, and render raises it when
    // it shows.
    pnl_Summary = new QWidget(this);
    pnl_Summary->setObjectName("pnl_Summary");
    pnl_Summary->setAutoFillBackground(true);
    auto* summaryColumn = new QVBoxLayout(pnl_Summary);
    summaryColumn->addStretch(1);
    auto* summaryTitle = makeLabel("lbl_SummaryTitle", "本轮小结", pnl_Summary);
    summaryTitle->setFont(QFont("微软雅黑", 20, QFont::Bold));
    summaryTitle->setAlignment(Qt::AlignCenter);
    summaryColumn->addWidget(summaryTitle);
    lbl_Summary = makeLabel("lbl_Summary", QString(), pnl_Summary);
    lbl_Summary->setFont(QFont("微软雅黑", 14));
    lbl_Summary->setAlignment(Qt::AlignCenter);
    summaryColumn->addWidget(lbl_Summary);
    auto* summaryButtons = new QHBoxLayout();
    summaryButtons->addStretch(1);
    btn_Redo = makeButton("btn_Redo", "重做本轮错题", pnl_Summary);
    btn_Redo->setFixedWidth(2 * kBarButtonWidth);
    btn_SummaryBack = makeButton("btn_SummaryBack", "返回", pnl_Summary);
    summaryButtons->addWidget(btn_Redo);
    summaryButtons->addWidget(btn_SummaryBack);
    summaryButtons->addStretch(1);
    summaryColumn->addLayout(summaryButtons);
    auto* summaryHint = makeLabel("lbl_SummaryHint", "← 回到最后一题", pnl_Summary);
    summaryHint->setAlignment(Qt::AlignCenter);
    summaryColumn->addWidget(summaryHint);
    summaryColumn->addStretch(2);
    pnl_Summary->hide();

    // Single-shot: render starts it with the view's delay. When it fires, advanceAfterFlash runs
    // through run, which renders again.
    tmr_Flash = new QTimer(this);
    tmr_Flash->setObjectName("tmr_Flash");
    tmr_Flash->setSingleShot(true);
    connect(tmr_Flash, &QTimer::timeout, this, [this] { run([this] { return session_.advanceAfterFlash(); }); });

    // Index 0 holds the filled icon and index 1 the empty one, as UpdateFlagButtons chooses them.
    favouriteIcons_[0] = starIcon(true);
    favouriteIcons_[1] = starIcon(false);
    markIcons_[0] = flagIcon(true);
    markIcons_[1] = flagIcon(false);
    for (auto* b : {btn_Favorite, btn_Mark}) b->setIconSize(QSize(kIconSize, kIconSize));
    UpdateFlagButtons(false, false);

    // makeAction also makes the button trigger the action, so a click and its shortcut take the
    // same path.
    Act_Next = makeAction("Act_Next", "下", QKeySequence("Ctrl+N"), btn_next);
    Act_Pri = makeAction("Act_Pri", "上", QKeySequence("Ctrl+P"), btn_p);
    act_Submit = makeAction("act_Submit", "提交答案", QKeySequence("Ctrl+S"), btn_Submit);
    act_All = makeAction("act_All", "全选", QKeySequence("Ctrl+A"), btn_all);
    act_unselectAll = makeAction("act_unselectAll", "全不选", QKeySequence("Ctrl+U"), btn_unAll);
    act_InvertSelect = makeAction("act_InvertSelect", "反选", QKeySequence("Ctrl+I"), btn_InvertSel);
    act_Fav = makeAction("act_Fav", "收藏", QKeySequence("Ctrl+F"), btn_Favorite);
    act_mark = makeAction("act_mark", "act_mark", QKeySequence("Ctrl+M"), btn_Mark);
    act_del = makeAction("act_del", "act_del", QKeySequence("Ctrl+Delete"), btn_Delete);
    // setShortcuts replaces the single key given to makeAction, so both Right and Space advance.
    act_NextKey = makeAction("act_NextKey", "下", QKeySequence(Qt::Key_Right), nullptr);
    act_NextKey->setShortcuts({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Space)});
    // Return is the main keyboard key and Enter is the keypad key.
    act_Enter = makeAction("act_Enter", "提交或下一题", QKeySequence(Qt::Key_Return), nullptr);
    act_Enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    act_PriKey = makeAction("act_PriKey", "上", QKeySequence(Qt::Key_Left), nullptr);
    // Digit keys 1, 2 and 3 trigger the ratings, and grade i + 1 reaches rateAnswer.
    for (size_t i = 0; i < act_rate.size(); ++i) {
        const int grade = static_cast<int>(i) + 1;
        act_rate[i] = makeAction(qPrintable(QString("act_rate%1").arg(grade)), btn_rate[i]->text(),
                                 QKeySequence(Qt::Key_1 + static_cast<int>(i)), btn_rate[i]);
        connect(act_rate[i], &QAction::triggered, this,
                [this, grade] { run([this, grade] { return session_.rateAnswer(grade); }); });
    }

    connect(Act_Next, &QAction::triggered, this, [this] { run([this] { return session_.Act_NextExecute(); }); });
    connect(Act_Pri, &QAction::triggered, this, [this] { run([this] { return session_.Act_PriExecute(); }); });
    connect(act_Submit, &QAction::triggered, this, [this] { run([this] { return session_.act_SubmitExecute(); }); });
    // act_AllExecute takes false to select every option and true to clear them all.
    connect(act_All, &QAction::triggered, this, [this] { apply([this] { session_.act_AllExecute(false); }); });
    connect(act_unselectAll, &QAction::triggered, this, [this] { apply([this] { session_.act_AllExecute(true); }); });
    connect(act_InvertSelect, &QAction::triggered, this, [this] { apply([this] { session_.act_InvertSelectExecute(); }); });
    connect(act_Fav, &QAction::triggered, this, [this] { run([this] { return session_.btn_FavoriteClick(); }); });
    connect(act_mark, &QAction::triggered, this, [this] { run([this] { return session_.btn_MarkClick(); }); });
    // Deletion goes through btn_DeleteClick so that the user confirms it first.
    connect(act_del, &QAction::triggered, this, &DrillPanel::btn_DeleteClick);
    // Replaces the tooltip makeAction gave this button, so that it lists every key that advances.
    btn_next->setToolTip("Ctrl+N, →, 空格, 回车");
    btn_p->setToolTip("Ctrl+P, ←");
    connect(act_NextKey, &QAction::triggered, this, [this] { run([this] { return session_.Act_NextExecute(); }); });
    connect(act_Enter, &QAction::triggered, this, [this] { run([this] { return session_.enterKey(); }); });
    connect(act_PriKey, &QAction::triggered, this, [this] { run([this] { return session_.Act_PriExecute(); }); });
    connect(btn_Restart, &QPushButton::clicked, this, [this] { run([this] { return session_.restart(); }); });
    connect(btn_Redo, &QPushButton::clicked, this, [this] {
        // The finished round is kept as finished before its wrong answers take its place.
        keepResumePoint();
        run([this] { return session_.redoWrong(); });
    });
    connect(btn_SummaryBack, &QPushButton::clicked, this, &DrillPanel::backRequested);
    connect(btn_jx, &QPushButton::clicked, this, [this] { apply([this] { session_.btn_jxClick(); }); });
    connect(btn_card, &QPushButton::clicked, this, &DrillPanel::btn_cardClick);
    // All shortcut actions start disabled until setActive(true) is called.
    setActive(false);
}

// WindowShortcut lets the keys fire anywhere in the panel's window. Collecting each action in
// actions_ lets setActive switch them together.
QAction* DrillPanel::makeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                                QPushButton* button) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    actions_ << a;
    if (button) {
        button->setToolTip(shortcut.toString(QKeySequence::NativeText));
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
    }
    return a;
}

// Only the actions are switched. Buttons connected directly (restart, explanation, card, redo,
// summary back) keep working.
void DrillPanel::setActive(bool active) {
    for (QAction* a : actions_) a->setEnabled(active);
}

Status DrillPanel::startDrill(const DisplaySettings& settings) {
    // The running session's point is written first, so the stored point that start receives
    // already includes it.
    keepResumePoint();
    Status started = session_.start(settings, readResumePoint(context_.settings));
    if (started) render();
    return started;
}

void DrillPanel::closeDrill() {
    keepResumePoint();
    session_.close();
    // Stops a pending auto-advance; the summary is hidden so the next drill opens on its question.
    tmr_Flash->stop();
    pnl_Summary->hide();
}

void DrillPanel::keepResumePoint() {
    const std::optional<ResumePoint> point = session_.resumePoint();
    // Writes only when the session has a point and it differs from the stored one, so unchanged
    // points cause no writes. A failed write is reported over the window.
    if (!point || *point == readResumePoint(context_.settings)) return;
    context_.errors.show(writeResumePoint(context_.settings, *point), window());
}

void DrillPanel::run(const std::function<Status()>& command) {
    if (!session_.isOpen()) return;
    context_.errors.run(command, window());
    // render runs whether or not the command failed.
    render();
}

void DrillPanel::apply(const std::function<void()>& command) {
    if (!session_.isOpen()) return;
    command();
    render();
}

void DrillPanel::AClick(int tag) {
    // The signal goes out before the session handles the click.
    emit optionActivated(tag);
    run([this, tag] { return session_.AClick(tag); });
}

void DrillPanel::btn_DeleteClick() {
    // Nothing happens unless a question is shown and the drill set has questions.
    if (!questionShown() || session_.drillSet()->isEmpty()) return;
    if (!context_.prompter.confirm(window(), "警告", "删除?", Prompter::Buttons::YesNo, true)) return;
    run([this] { return session_.deleteCurrent(); });
}

void DrillPanel::btn_cardClick() {
    if (!questionShown()) return;
    // The card must see the status of an answer still pending.
    if (!context_.errors.show(session_.postPendingEdit(), window())) return;
    auto statuses = session_.answerStatuses();
    if (!context_.errors.show(statuses.status(), window())) return;
    // The card runs as a modal dialog over this panel. A clicked cell calls jump, which goes
    // through run and renders, and only then does the card close.
    Tfrm_Card card(std::move(statuses.value()), [this](int n) { run([this, n] { return session_.jumpTo(n); }); },
                   this);
    card.exec();
}

QColor DrillPanel::paintColor(drill::RowPaint paint) const {
    switch (paint) {
    case drill::RowPaint::Checked: return toQColor(settings_.checkedColor);
    case drill::RowPaint::Correct:
    // A missed answer is painted in the correct colour; render marks the row with "漏选" to tell it
    // from a chosen correct one.
    case drill::RowPaint::Missed: return toQColor(settings_.correctColor);
    case drill::RowPaint::Error: return toQColor(settings_.errorColor);
    case drill::RowPaint::Background: break;
    }
    return toQColor(settings_.backColor);
}

void DrillPanel::render() {
    const QuestionView& v = session_.view();
    window()->setWindowTitle(qs(v.windowCaption));
    TG->setText(qs(v.stem));
    // The stem is refitted from the stored font size only when a different question is shown.
    // Re-renders of the same question keep the size already fitted.
    if (v.shown != stemFittedFor_) {
        // The stem starts from the stored size for every question.
        stemFontSize_ = context_.settings.readInteger("TG_FontSize", 12);
        stemFittedFor_ = v.shown;
        fitStem();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->setText(qs(v.rows[i].caption));
        rows[i]->setBackground(paintColor(v.rows[i].paint));
        rows[i]->setMark(v.rows[i].paint == drill::RowPaint::Missed ? "漏选" : QString());
        rows[i]->setVisible(v.rows[i].visible);
    }
    // Rows are stacked after their visibility is set, because stackRowsAt skips hidden rows.
    stackRows();
    for (auto* b : {btn_Submit, btn_all, btn_unAll, btn_InvertSel}) b->setVisible(v.submitButtons);
    pnl_rate->setVisible(v.ratingButtons);
    lbl_wrongBook->setText(qs(v.wrongBookLine));
    Answer->setText(qs(v.answerCaption));
    input->setText(qs(v.inputCaption));
    Answer->setVisible(v.answerShown);
    input->setVisible(v.inputShown);
    // Laying out the explanation costs as much as the rest: only when it shows.
    if (v.explanationShown && jx->toPlainText() != qs(v.explanation)) jx->setPlainText(qs(v.explanation));
    lbl_jx->setVisible(v.explanationShown);
    jx->setVisible(v.explanationShown);
    // Fitted after visibility is set, because fitAnswerTexts measures only labels that show.
    fitAnswerTexts();
    UpdateFlagButtons(v.favourite, v.marked);
    btn_jx->setText(qs(v.jxCaption));
    // A delay of 0 or less cancels any pending advance. An active timer is not restarted, so
    // renders during a flash do not push the advance back.
    if (v.advanceAfterMs <= 0)
        tmr_Flash->stop();
    else if (!tmr_Flash->isActive())
        tmr_Flash->start(v.advanceAfterMs);
    // Laid out only when it shows: a question shown is the common case.
    if (v.summaryShown) renderSummary(v.summary);
    pnl_Summary->setVisible(v.summaryShown);
    if (v.summaryShown) pnl_Summary->raise();
}

void DrillPanel::renderSummary(const RoundSummary& summary) {
    // With nothing answered the rate is a dash, not a division by zero. For example, 7 right of 9
    // answered gives "77.8%".
    const QString accuracy =
        summary.answered == 0 ? QString("—") : QString::number(100.0 * summary.right / summary.answered, 'f', 1) + "%";
    lbl_Summary->setText(QString("答题 %1 道　答对 %2 道　答错 %3 道\n正确率 %4")
                             .arg(summary.answered)
                             .arg(summary.right)
                             .arg(summary.wrong)
                             .arg(accuracy));
    // Redo is offered only when the round had wrong answers.
    btn_Redo->setEnabled(summary.wrong > 0);
}

void DrillPanel::fitStem() {
    // TG spans the panel; the panel's own width is right even before its layout ran.
    const int width = this->width();
    QFont font = TG->font();
    font.setPointSize(drawablePointSize(stemFontSize_));
    TG->setFont(font);
    TG->setMinimumHeight(0);  // else the label measures no lower than the last fit
    // Height the wrapped text needs at the panel's width with the starting font.
    int height = TG->heightForWidth(width);
    // Short text keeps the full 120 pixels. Text measuring 100 to 120 keeps its measured height.
    // Taller text shrinks one point at a time until it fits in 120, stopping at point size 1 even
    // if still taller.
    if (height < kStemLowest) {
        height = kStemHeight;
    } else {
        while (height > kStemHeight && font.pointSize() > 1) {
            font.setPointSize(font.pointSize() - 1);
            TG->setFont(font);
            height = TG->heightForWidth(width);
        }
    }
    TG->setFixedHeight(height);
}

void DrillPanel::fitAnswerTexts() {
    // The answer scroll area fills the whole answer panel.
    scb_DA->setGeometry(0, 0, pnl_DA->width(), pnl_DA->height());
    // "正确答案：" stands beside "我的选择：", or in its place while that is hidden (recite
    // mode), and reaches as far right as the explanation.
    Answer->move(input->isHidden() ? kAnswerLeft : kAnswerLeft + kAnswerWidth + 10, kAnswerTop);
    // For example, with jx at x 70 and 600 wide its right edge is 669, so Answer at x 420 gets 670
    // - 420 = 250 pixels, or 660 when it moves to x 10. It is never narrower than 24.
    Answer->setFixedWidth(qMax(kAnswerLineHeight, jx->geometry().right() + 1 - Answer->x()));
    // With no label showing, the texts end one line below the top: 5 + 24 = 29.
    int bottom = kAnswerTop + kAnswerLineHeight;
    // A hidden label is fitted when it shows: render fits after every change of them.
    for (QLabel* label : {input, Answer}) {
        if (label->isHidden()) continue;
        label->setMinimumHeight(0);  // else it measures no lower than its last fit
        label->setFixedHeight(qMax(kAnswerLineHeight, label->heightForWidth(label->width())));
        bottom = qMax(bottom, label->geometry().bottom() + 1);
    }
    lbl_jx->move(lbl_jx->x(), bottom + 5);
    jx->move(jx->x(), bottom + 5);
    const int contentBottom = jx->isHidden() ? bottom : jx->geometry().bottom() + 1;
    // The content is as wide as the viewport and reaches 5 pixels past the last shown item, so the
    // area scrolls only when that exceeds 198 pixels.
    scb_DA->widget()->resize(scb_DA->viewport()->width(), contentBottom + 5);
}

int DrillPanel::stackRowsAt(int areaWidth) {
    // Rows are the area's width minus both margins, but never narrower than 100. For example, 800
    // gives 780.
    const int width = qMax(100, areaWidth - 2 * kRowMargin);
    spacers[0]->setGeometry(kRowMargin, 0, width, kRowGap);
    int bottom = kRowGap;
    for (size_t i = 0; i < rows.size(); ++i) {
        OptionRowLabel* row = rows[i];
        if (row->isHidden()) continue;
        row->setFixedWidth(width);
        row->fitHeight();
        row->move(kRowMargin, bottom + kRowGap);
        spacers[i + 1]->setGeometry(kRowMargin, row->geometry().bottom() + 1 + kRowGap, width, kRowGap);
        bottom = spacers[i + 1]->geometry().bottom() + 1;
    }
    // The total height of the stack, down to the last visible row's spacer.
    return bottom;
}

void DrillPanel::stackRows() {
    // The panel's own width is right even before its layout ran; rows that do not fit
    // the area's height leave room for its scroll bar.
    int bottom = stackRowsAt(width());
    // When the rows are taller than the area, they are stacked again narrower by a scroll bar's
    // width, since narrower rows may wrap to a greater height.
    if (bottom > scb_pnl->height()) bottom = stackRowsAt(width() - scb_pnl->verticalScrollBar()->sizeHint().width());
    // With a resizable scroll widget, this minimum height is what makes the area scroll.
    pnl->setMinimumHeight(bottom);
}

void DrillPanel::UpdateFlagButtons(bool favourite, bool marked) {
    btn_Favorite->setIcon(favouriteIcons_[favourite ? 0 : 1]);
    // Favourite shows a blue caption and marked a red one; otherwise each caption is black.
    setCaptionColor(btn_Favorite, favourite ? QColor(0, 0, 255) : QColor(0, 0, 0));
    btn_Mark->setIcon(markIcons_[marked ? 0 : 1]);
    setCaptionColor(btn_Mark, marked ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

void DrillPanel::applySettings(const DisplaySettings& s) {
    settings_ = s;
    QPalette back = jx->palette();
    back.setColor(QPalette::Base, toQColor(s.backColor));
    jx->setPalette(back);

    // carrierFonts needs at least four entries, one for each of TG, AA, DA and SR.
    QWidget* carriers[] = {TG, AA, DA, SR};
    for (size_t i = 0; i < 4; ++i) applyFontSpec(carriers[i], s.carrierFonts[i]);
    copyFont(AA, rows[0]);
    for (size_t i = 1; i < rows.size(); ++i) copyFont(rows[0], rows[i]);
    // Resets each row to the background colour; the next render paints the rows by the view.
    for (auto* row : rows) row->setBackground(toQColor(s.backColor));
    applyFontSpec(jx, s.explanationFont);
    copyFont(DA, Answer);
    copyFont(SR, input);
    copyFont(jx, lbl_jx);
    // New fonts change the label heights, so the answer texts are refitted.
    fitAnswerTexts();
    update();
}

void DrillPanel::layoutForWidth(int rightEdgeInWindow) {
    const int jxLeft = jx->mapTo(window(), QPoint(0, 0)).x();
    // The explanation reaches 20 pixels short of the given right edge, measured in window
    // coordinates, and is at least 50 wide. For example, left 70 and edge 1000 give 910.
    jx->resize(qMax(50, rightEdgeInWindow - jxLeft - 20), jx->height());
    fitAnswerTexts();
    // The button bar and the submit and rating rows are centred horizontally.
    pnl_btns->move((pnlBtns->width() - pnl_btns->width()) / 2, pnl_btns->y());
    pnl_submit->move((width() - pnl_submit->width()) / 2, pnl_submit->y());
    pnl_rate->move((width() - pnl_rate->width()) / 2, pnl_rate->y());
}

bool DrillPanel::eventFilter(QObject* watched, QEvent* event) {
    // A change in the stem's height resizes the option area without resizing the panel, so the
    // rows are restacked here. The event still goes on to the base class.
    if (watched == scb_pnl && event->type() == QEvent::Resize) stackRows();
    return QWidget::eventFilter(watched, event);
}

void DrillPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pnl_Summary->setGeometry(rect());
    // Rows and the stem wrap at the new width.
    stackRows();
    // Starts again from the stored size, not the shrunk one, so a wider panel can let the stem
    // grow back.
    if (session_.isOpen()) fitStem();
}

}  // namespace bramel
