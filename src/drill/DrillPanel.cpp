#include "drill/DrillPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/QtConvert.h"
#include "drill/OptionRowLabel.h"

namespace bramel {
namespace {

constexpr int kStemHeight = 120;
constexpr int kAnswerAreaHeight = 198;
constexpr int kButtonBarHeight = 70;
constexpr int kBarButtonWidth = 90;
constexpr int kBarButtonHeight = 40;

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

}  // namespace

DrillPanel::DrillPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_main");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TG = makeLabel("TG", QString(), this);
    TG->setWordWrap(true);
    TG->setTextFormat(Qt::PlainText);
    TG->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TG->setFixedHeight(kStemHeight);
    TG->setFont(QFont("微软雅黑", 16));
    column->addWidget(TG);

    // Rows and spacers are stacked by position (5 pixels apart), not by a layout.
    pnl = new QWidget(this);
    pnl->setObjectName("pnl");
    for (int i = 0; i < 7; ++i) {
        spacers[static_cast<size_t>(i)] = new QWidget(pnl);
        spacers[static_cast<size_t>(i)]->setObjectName(QString("pnl%1").arg(i));
        spacers[static_cast<size_t>(i)]->setFixedHeight(5);
    }
    for (int i = 0; i < 6; ++i) {
        auto* row = new OptionRowLabel(qs(kOptionLetters[static_cast<size_t>(i)]), i + 1, pnl);
        rows[static_cast<size_t>(i)] = row;
        connect(row, &OptionRowLabel::clicked, this, &DrillPanel::AClick);
    }
    column->addWidget(pnl, 1);

    pnl_DA = new QWidget(this);
    pnl_DA->setObjectName("pnl_DA");
    pnl_DA->setFixedHeight(kAnswerAreaHeight);
    input = makeLabel("input", "我的选择：", pnl_DA);
    Answer = makeLabel("Answer", "正确答案：", pnl_DA);
    lbl_jx = makeLabel("lbl_jx", "解析：", pnl_DA);
    jx = new QTextEdit(pnl_DA);
    jx->setObjectName("jx");
    jx->setReadOnly(true);
    jx->setFocusPolicy(Qt::NoFocus);
    AA = makeLabel("AA", QString(), pnl_DA);
    DA = makeLabel("DA", QString(), pnl_DA);
    SR = makeLabel("SR", QString(), pnl_DA);
    input->setGeometry(10, 5, 400, 24);
    Answer->setGeometry(420, 5, 400, 24);
    lbl_jx->setGeometry(10, 34, 60, 24);
    jx->setGeometry(70, 34, 600, 110);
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
    pnl_submit->setFixedSize(4 * kBarButtonWidth + 3 * 6, kBarButtonHeight);
    pnl_submit->move(0, kAnswerAreaHeight - kBarButtonHeight - 6);
    column->addWidget(pnl_DA);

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
    for (auto* b : {btn_p, btn_Favorite, btn_jx, btn_Delete, btn_card, btn_Back, btn_Mark, btn_next})
        bar->addWidget(b);
    pnl_btns->setFixedSize(8 * kBarButtonWidth + 7 * 6, kBarButtonHeight);
    pnl_btns->move(0, (kButtonBarHeight - kBarButtonHeight) / 2);
    column->addWidget(pnlBtns);

    Act_Next = makeAction("Act_Next", "下", QKeySequence("Ctrl+N"), btn_next);
    Act_Pri = makeAction("Act_Pri", "上", QKeySequence("Ctrl+P"), btn_p);
    act_Submit = makeAction("act_Submit", "提交答案", QKeySequence("Ctrl+S"), btn_Submit);
    act_All = makeAction("act_All", "全选", QKeySequence("Ctrl+A"), btn_all);
    act_unselectAll = makeAction("act_unselectAll", "全不选", QKeySequence("Ctrl+U"), nullptr);
    act_InvertSelect = makeAction("act_InvertSelect", "反选", QKeySequence("Ctrl+I"), btn_InvertSel);
    act_Fav = makeAction("act_Fav", "收藏", QKeySequence("Ctrl+F"), btn_Favorite);
    act_mark = makeAction("act_mark", "act_mark", QKeySequence("Ctrl+M"), btn_Mark);
    act_del = makeAction("act_del", "act_del", QKeySequence("Ctrl+Delete"), btn_Delete);
    btn_unAll->setToolTip(act_unselectAll->shortcut().toString(QKeySequence::NativeText));
    setActive(false);
}

QAction* DrillPanel::makeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                                QPushButton* button) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    actions_ << a;
    if (button) button->setToolTip(shortcut.toString(QKeySequence::NativeText));
    return a;
}

void DrillPanel::setActive(bool active) {
    for (QAction* a : actions_) a->setEnabled(active);
}

void DrillPanel::AClick(int tag) { emit optionActivated(tag); }

void DrillPanel::applySettings(const DisplaySettings& s) {
    QPalette back = jx->palette();
    back.setColor(QPalette::Base, toQColor(s.backColor));
    jx->setPalette(back);

    QWidget* carriers[] = {TG, AA, DA, SR};
    for (size_t i = 0; i < 4; ++i) applyFontSpec(carriers[i], s.carrierFonts[i]);
    copyFont(AA, rows[0]);
    for (size_t i = 1; i < rows.size(); ++i) copyFont(rows[0], rows[i]);
    for (auto* row : rows) row->setBackground(toQColor(s.backColor));
    applyFontSpec(jx, s.explanationFont);
    copyFont(DA, Answer);
    copyFont(SR, input);
    copyFont(jx, lbl_jx);
    update();
}

void DrillPanel::layoutForWidth(int rightEdgeInWindow) {
    const int jxLeft = jx->mapTo(window(), QPoint(0, 0)).x();
    jx->resize(qMax(50, rightEdgeInWindow - jxLeft - 20), jx->height());
    pnl_btns->move((pnlBtns->width() - pnl_btns->width()) / 2, pnl_btns->y());
    pnl_submit->move((width() - pnl_submit->width()) / 2, pnl_submit->y());
    const int rowWidth = qMax(100, pnl->width() - 20);
    for (auto* s : spacers) s->setFixedWidth(rowWidth);
    for (auto* r : rows) r->setFixedWidth(rowWidth);
}

}  // namespace bramel
