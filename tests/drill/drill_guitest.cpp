#include <QScrollBar>
#include <QtTest>

#include "app/MainWindow.h"
#include "drill/AnswerCard.h"
#include "drill/DrillPanel.h"
#include "drill/OptionRowLabel.h"
#include "support/BankFixture.h"
#include "ui/QtConvert.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::test;

namespace {

constexpr int kCorrect = 0x00FF00;
constexpr int kError = 0x0000FF;
constexpr int kChecked = 0xFFFF00;

struct Drill {
    BankFixture bank;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    AppContext context{*bank.db, bank.ini, prompter, errors};
};

void letter(QWidget* w, Qt::Key key) {
    QTest::keyPress(w, key);
    QTest::keyRelease(w, key);
}

QString stored(BankFixture& bank, std::int64_t id, const char* field) {
    auto v = bank.db->scalar(std::string("select ") + field + " from t where id=?", {Value(id)});
    return v ? qs(v->toText()) : QString("<error>");
}

// Backgrounds of rows A..F: - window, k checked, c correct, e error.
QString paints(DrillPanel* panel) {
    QString out;
    for (auto* row : panel->rows) {
        const int c = fromQColor(row->background());
        out += c == kCorrect ? 'c' : c == kError ? 'e' : c == kChecked ? 'k' : '-';
    }
    return out;
}

}  // namespace

class DrillGuiTest : public QObject {
    Q_OBJECT
private slots:
    void wholeDrillWithKeysAndClicks();
    void refusedStartKeepsTheHomePanel();
    void shuffledQuestionsAnsweredByKey();
    void doubleClickIsOneClick();
    void longAnswersWrapAndScroll();
    void smallestWindowShowsHomeAndDrillWholeAndOptionsScroll();
    void roundSummaryKeysAndResume();
    void questionAndAnswerIsRatedByButtonOrKey();
};

void DrillGuiTest::wholeDrillWithKeysAndClicks() {
    Drill d;
    BankFixture& bank = d.bank;
    QString longStem;
    for (int i = 0; i < 60; ++i) longStem += "这是一段很长的题干，";
    const auto q1 = bank.add({"第一章", 0, "单选题", {"a", "b", "c", "d"}, "B", "选B"});
    const auto q2 = bank.add({"第一章", 1, "多选题", {"a", "b", "c", "d", "e"}, "ACD", ""});
    const auto q3 = bank.add({"第二章", 2, "判断题", {}, "对", ""});
    const auto q4 = bank.add({"第二章", 3, us(longStem), {}, "答", "解"});
    const auto q5 = bank.add({"第三章", 0, "要删的题", {"a", "b", "c"}, "A", ""});
    QVERIFY(bank.ini.writeAll({{"Tmlx", "6"}, {"TG_FontSize", "16"}, {"RightFlashMs", "0"},
                               {"CorrectColor", std::to_string(kCorrect)},
                                   {"ErrorColor", std::to_string(kError)}, {"CheckedColor", std::to_string(kChecked)}}));

    TfrmMain w(d.context);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    DrillPanel* panel = w.drillPanel();
    QTest::mouseClick(w.btn_st, Qt::LeftButton);
    QVERIFY(w.drilling());
    QCOMPARE(w.windowTitle(), QString("1 / 5   单选  第一章"));
    QCOMPARE(panel->TG->height(), 120);
    QCOMPARE(panel->TG->font().pointSize(), 16);
    const QRect a = panel->rows[0]->geometry();
    QCOMPARE(panel->rows[1]->y(), a.bottom() + 1 + 5 + 5 + 5);  // a 5-pixel spacer, 5 pixels on each side

    // Single choice by key: wrong, so it stays with the answer shown.
    letter(&w, Qt::Key_C);
    QCOMPARE(paints(panel), QString("-ce---"));
    QVERIFY(panel->Answer->isVisible() && panel->input->isVisible() && panel->jx->isVisible());
    QCOMPARE(panel->input->text(), QString("我的选择：C"));
    QVERIFY(panel->Answer->x() > panel->input->geometry().right());  // side by side

    // Multiple choice: Ctrl+A, whose letter is let go after Ctrl, selects and never clicks.
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(panel->TG->text(), QString("多选题"));
    QVERIFY(panel->btn_Submit->isVisible());
    QTest::keyPress(&w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(&w, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(paints(panel), QString("kkkkk-"));
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(paints(panel), QString("------"));
    QTest::mouseClick(panel->rows[0], Qt::LeftButton);
    letter(&w, Qt::Key_D);
    letter(&w, Qt::Key_C);
    QCOMPARE(paints(panel), QString("k-kk--"));
    QTest::mouseClick(panel->btn_Submit, Qt::LeftButton);  // right: on to the next by itself

    // True/false by mouse: wrong; then the favourite.
    QCOMPARE(w.windowTitle(), QString("3 / 5   判断  第二章"));
    QCOMPARE(panel->rows[1]->text(), QString("错"));
    QTest::mouseClick(panel->rows[1], Qt::LeftButton);
    QCOMPARE(paints(panel), QString("ce----"));
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(panel->btn_Favorite->palette().color(QPalette::ButtonText), QColor(0, 0, 255));

    // Question and answer: a long stem shrinks; "解/答" shows the answer; Ctrl+M marks.
    QTest::mouseClick(panel->btn_next, Qt::LeftButton);
    QCOMPARE(panel->btn_jx->text(), QString("解/答"));
    QVERIFY(panel->TG->height() <= 120);
    QVERIFY(panel->TG->font().pointSize() < 16);
    QVERIFY(!panel->rows[0]->isVisible());
    QTest::mouseClick(panel->btn_jx, Qt::LeftButton);
    QVERIFY(panel->rows[0]->isVisible());
    QCOMPARE(panel->rows[0]->text(), QString("答案：\n答"));
    QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(panel->btn_Mark->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    QCOMPARE(panel->btn_Favorite->palette().color(QPalette::ButtonText), QColor(0, 0, 0));

    // Deleting the last question: "No" keeps it, "Yes" removes it and shows the new last one.
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(panel->TG->height(), 120);  // a short stem again, at the stored size
    QCOMPARE(panel->TG->font().pointSize(), 16);
    QCOMPARE(panel->rows[0]->height(), panel->rows[1]->height());  // one line again
    d.prompter.confirmAnswers = {false, true};
    QTest::mouseClick(panel->btn_Delete, Qt::LeftButton);
    QCOMPARE(stored(bank, q5, "count(*)"), QString("1"));
    QTest::keyClick(&w, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(d.prompter.questions, QStringList({"警告|删除?", "警告|删除?"}));
    QCOMPARE(w.windowTitle(), QString("4 / 4   问答  第二章"));

    // The card shows every status and jumps to the clicked question; closed without a
    // click, it leaves the question as it was.
    QSize cardSize;
    QTimer::singleShot(0, [&] {
        if (auto* card = qobject_cast<Tfrm_Card*>(QApplication::activeModalWidget())) {
            cardSize = card->size();
            card->close();
        }
    });
    QTest::mouseClick(panel->btn_card, Qt::LeftButton);
    QCOMPARE(cardSize, QSize(640, 95));
    QCOMPARE(w.windowTitle(), QString("4 / 4   问答  第二章"));
    QString cardTitle;
    QList<QColor> colours;
    QTimer::singleShot(0, [&] {
        auto* card = qobject_cast<Tfrm_Card*>(QApplication::activeModalWidget());
        if (!card) return;
        cardTitle = card->windowTitle();
        for (int n = 1; n <= card->cells()->count(); ++n) colours << card->cells()->cellColor(n);
        QTest::mouseClick(card->cells(), Qt::LeftButton, {}, QPoint(50, 30));  // cell 1
    });
    QTest::mouseClick(panel->btn_card, Qt::LeftButton);
    QCOMPARE(cardTitle, QString("答题卡"));
    const QColor face = panel->palette().color(QPalette::Button);
    QCOMPARE(colours, QList<QColor>({QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 0, 0), face}));
    QCOMPARE(w.windowTitle(), QString("1 / 4   单选  第一章"));
    QCOMPARE(paints(panel), QString("-ce---"));  // shown again as answered

    QTest::mouseClick(panel->btn_Back, Qt::LeftButton);
    QVERIFY(!w.drilling());
    QCOMPARE(w.windowTitle(), QString("Bramel"));
    QVERIFY(!panel->session().isOpen());
    QCOMPARE(d.prompter.errors, QStringList());

    bank.reopen();
    QCOMPARE(stored(bank, q1, "输入 || '/' || 答题状态"), QString("C/1"));
    QCOMPARE(stored(bank, q2, "输入 || '/' || 答题状态 || '/' || length(乱序答案)"), QString("ACD/0/3"));
    QCOMPARE(stored(bank, q3, "输入 || '/' || 答题状态 || '/' || 收藏 || 标记"), QString("错/1/10"));
    QCOMPARE(stored(bank, q4, "coalesce(输入, 'null') || '/' || 收藏 || 标记"), QString("null/01"));
    QCOMPARE(stored(bank, q5, "count(*)"), QString("0"));
}

void DrillGuiTest::refusedStartKeepsTheHomePanel() {
    Drill d;
    d.bank.add({"", 0, "q", {"a", "b", "c"}, "A", ""});
    QVERIFY(d.bank.db->execute("alter table t drop column 收藏"));
    QVERIFY(d.bank.ini.writeInteger("Stfw", 1));
    TfrmMain w(d.context);
    w.show();
    QTest::mouseClick(w.btn_st, Qt::LeftButton);
    QVERIFY(!w.drilling());
    QCOMPARE(d.prompter.errors.size(), 1);
    QVERIFY(d.prompter.errors[0].contains("收藏"));
    QVERIFY(!w.drillPanel()->session().isOpen());
    QCOMPARE(w.windowTitle(), QString("Bramel"));
}

void DrillGuiTest::shuffledQuestionsAnsweredByKey() {
    Drill d;
    BankFixture& bank = d.bank;
    const auto single = bank.add({"", 0, "单选题", {"a", "b", "c", "d"}, "B", ""});
    const auto multi = bank.add({"", 1, "多选题", {"a", "b", "c", "d", "e"}, "AC", ""});
    QVERIFY(bank.db->execute("update t set 乱序方案='3142' where id=?", {Value(single)}));
    QVERIFY(bank.ini.writeAll({{"Tmlx", "6"}, {"RandomOptions", "1"}, {"Skip", "0"},
                               {"CorrectColor", std::to_string(kCorrect)}, {"ErrorColor", std::to_string(kError)},
                               {"CheckedColor", std::to_string(kChecked)}}));
    TfrmMain w(d.context);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    DrillPanel* panel = w.drillPanel();
    QTest::mouseClick(w.btn_st, Qt::LeftButton);

    // Scheme 3142: row A shows option C, row D option B, the right one. The key A
    // answers what row A shows.
    QCOMPARE(panel->rows[0]->text(), QString("A.c"));
    QCOMPARE(panel->rows[3]->text(), QString("D.b"));
    letter(&w, Qt::Key_A);
    QCOMPARE(stored(bank, single, "输入 || '/' || 乱序输入 || '/' || 答题状态"), QString("C/A/1"));
    QCOMPARE(paints(panel), QString("e--c--"));
    QCOMPARE(panel->input->text(), QString("我的选择：A"));
    QCOMPARE(panel->Answer->text(), QString("正确答案：D"));

    // The multiple-choice question gets its scheme when first shown; its options A and
    // C are chosen by the letters of the rows they stand on.
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    const QString scheme = stored(bank, multi, "乱序方案");
    QCOMPARE(scheme.size(), 5);
    const int rowOfA = scheme.indexOf('1');
    const int rowOfC = scheme.indexOf('3');
    QCOMPARE(panel->rows[rowOfA]->text(), QString("%1.a").arg(QChar('A' + rowOfA)));
    letter(&w, Qt::Key(Qt::Key_A + rowOfA));
    QTest::mouseClick(panel->rows[rowOfC], Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    const QString shownLetters = QString(QChar('A' + qMin(rowOfA, rowOfC))) + QChar('A' + qMax(rowOfA, rowOfC));
    QCOMPARE(stored(bank, multi, "输入 || '/' || 乱序输入 || '/' || 答题状态"), "AC/" + shownLetters + "/0");
    QCOMPARE(paints(panel)[rowOfA], QChar('c'));
    QCOMPARE(paints(panel)[rowOfC], QChar('c'));
    QCOMPARE(d.prompter.errors, QStringList());
}

// The second release of a double-click would answer the question the first click moved
// on to, unseen, or clear the row it had just selected.
void DrillGuiTest::doubleClickIsOneClick() {
    Drill d;
    BankFixture& bank = d.bank;
    const auto q1 = bank.add({"", 0, "第一题", {"a", "b", "c"}, "A", ""});
    const auto q2 = bank.add({"", 0, "第二题", {"a", "b", "c"}, "B", ""});
    bank.add({"", 1, "第三题", {"a", "b", "c", "d"}, "CD", ""});
    QVERIFY(bank.ini.writeAll({{"Tmlx", "6"}, {"AutoFavorite", "1"}, {"CheckedColor", std::to_string(kChecked)},
                               {"CorrectColor", std::to_string(kCorrect)}, {"ErrorColor", std::to_string(kError)}}));
    TfrmMain w(d.context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DrillPanel* panel = w.drillPanel();
    QTest::mouseClick(w.btn_st, Qt::LeftButton);
    // Through the window, as the platform delivers it: press, release, press, double-click, release.
    const auto doubleClick = [&](int row) {
        OptionRowLabel* label = panel->rows[static_cast<size_t>(row)];
        QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, label->mapTo(&w, label->rect().center()));
    };

    doubleClick(0);  // right: on to the next question by itself, once it has shown
    QTRY_COMPARE(w.windowTitle(), QString("2 / 3   单选  "));
    QCOMPARE(stored(bank, q1, "输入 || '/' || 答题状态"), QString("A/0"));
    QCOMPARE(stored(bank, q2, "coalesce(输入, '-') || '/' || coalesce(答题状态, '-') || '/' || 收藏"), QString("-/-/0"));
    QCOMPARE(paints(panel), QString("------"));

    letter(&w, Qt::Key_B);
    QTRY_COMPARE(w.windowTitle(), QString("3 / 3   多选  "));
    doubleClick(2);
    QCOMPARE(paints(panel), QString("--k---"));
    QCOMPARE(d.prompter.errors, QStringList());
}

// In recite mode a question-and-answer question's answer is its main content.
void DrillGuiTest::longAnswersWrapAndScroll() {
    Drill d;
    std::string answer, explanation;
    for (int i = 0; i < 30; ++i) answer += "答案的第" + std::to_string(i) + "句，";
    for (int i = 0; i < 20; ++i) explanation += "解析的第" + std::to_string(i) + "句。\n";
    d.bank.add({"", 3, "问答题", {}, answer + "完", explanation});
    d.bank.add({"", 3, "短问答", {}, "短答案", "短解析"});
    QVERIFY(d.bank.ini.writeAll({{"Tmlx", "6"}, {"STmode", "1"}}));
    TfrmMain w(d.context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DrillPanel* panel = w.drillPanel();
    QTest::mouseClick(w.btn_st, Qt::LeftButton);
    QVERIFY(panel->Answer->isVisible());
    QCOMPARE(panel->Answer->text(), qs("正确答案：" + answer + "完"));

    // Every line of it shows, from where "我的选择：" stands in drill mode, and the
    // explanation starts below it.
    const QRect shown = panel->Answer->geometry();
    QCOMPARE(shown.x(), panel->input->x());
    QVERIFY(panel->Answer->wordWrap());
    QVERIFY(shown.height() >= panel->Answer->heightForWidth(shown.width()));
    QVERIFY(shown.height() > 3 * panel->Answer->fontMetrics().height());
    QVERIFY(panel->jx->y() > shown.bottom());
    QVERIFY(panel->lbl_jx->y() > shown.bottom());
    // More than the area holds: it scrolls down to the end of the explanation.
    QScrollBar* bar = panel->scb_DA->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const QPoint jxBottom = panel->jx->mapTo(panel->scb_DA->viewport(), QPoint(0, panel->jx->height()));
    QVERIFY(jxBottom.y() <= panel->scb_DA->viewport()->height());

    // A short answer is one line again, with the explanation where it always was.
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(panel->Answer->text(), QString("正确答案：短答案"));
    QCOMPARE(panel->jx->y(), 34);
    QCOMPARE(bar->maximum(), 0);
}

// At its smallest the main window (800×600 is more) holds the home panel and a drill
// whole; six options that do not fit above the answer area scroll instead of hiding
// under it.
void DrillGuiTest::smallestWindowShowsHomeAndDrillWholeAndOptionsScroll() {
    Drill d;
    std::vector<std::string> options;
    for (const char* letter : {"A", "B", "C", "D", "E", "F"}) options.push_back(std::string("选项") + letter + "的文字");
    d.bank.add({"", 0, "六个选项的题", options, "F", ""});
    TfrmMain w(d.context);
    QVERIFY(w.minimumWidth() <= 800 && w.minimumHeight() <= 600);
    w.resize(300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), w.minimumSize());
    const auto inside = [](QWidget* part, QWidget* whole) {
        return whole->rect().contains(QRect(part->mapTo(whole, QPoint(0, 0)), part->size()));
    };
    QVERIFY(inside(w.findChild<QWidget*>("pnl_HomeHome"), &w));

    QTest::mouseClick(w.btn_st, Qt::LeftButton);
    QApplication::processEvents();
    DrillPanel* panel = w.drillPanel();
    QVERIFY(inside(panel->pnl_btns, &w));
    QVERIFY(inside(panel->pnl_submit, &w));
    QVERIFY(panel->rows[5]->isVisible());
    // The option area ends above the answer area and scrolls down to the whole of row F.
    QVERIFY(panel->scb_pnl->mapTo(panel, QPoint(0, panel->scb_pnl->height())).y() <= panel->pnl_DA->y());
    QScrollBar* bar = panel->scb_pnl->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QVERIFY(inside(panel->rows[5], panel->scb_pnl->viewport()));
    // Row F still answers.
    QTest::mouseClick(panel->rows[5], Qt::LeftButton);
    QCOMPARE(stored(d.bank, 1, "答题状态"), QString("0"));
}

// Keys move wherever the focus is; a right answer shows for a moment; the end of the
// set shows the round, whose wrong answers can be done again; a drill left and started
// again continues where it stood.
void DrillGuiTest::roundSummaryKeysAndResume() {
    Drill d;
    BankFixture& bank = d.bank;
    bank.add({"第一章", 0, "单选题", {"a", "b", "c"}, "A", ""});
    bank.add({"第一章", 1, "多选题", {"a", "b", "c", "d"}, "AC", ""});
    bank.add({"第二章", 0, "又一题", {"a", "b", "c"}, "B", ""});
    QVERIFY(bank.ini.writeAll({{"Tmlx", "6"}, {"Skip", "1"}, {"RightFlashMs", "150"},
                               {"CorrectColor", std::to_string(kCorrect)}, {"ErrorColor", std::to_string(kError)},
                               {"CheckedColor", std::to_string(kChecked)}}));
    {
        TfrmMain w(d.context);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DrillPanel* panel = w.drillPanel();
        QTest::mouseClick(w.btn_st, Qt::LeftButton);
        QCOMPARE(w.windowTitle(), QString("1 / 3   单选  第一章"));
        letter(&w, Qt::Key_A);
        QCOMPARE(paints(panel), QString("c-----"));  // right, and seen to be
        QCOMPARE(w.windowTitle(), QString("1 / 3   单选  第一章"));
        QTRY_COMPARE(w.windowTitle(), QString("2 / 3   多选  第一章"));

        // Enter submits the selection; the correct option left out is marked.
        letter(&w, Qt::Key_A);
        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(paints(panel), QString("c-c---"));
        QCOMPARE(panel->rows[2]->mark(), QString("漏选"));
        QCOMPARE(panel->rows[0]->mark(), QString());
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(w.windowTitle(), QString("3 / 3   单选  第二章"));
        QTest::keyClick(&w, Qt::Key_Left);
        QCOMPARE(w.windowTitle(), QString("2 / 3   多选  第一章"));
        QTest::keyClick(&w, Qt::Key_Space);
        QCOMPARE(w.windowTitle(), QString("3 / 3   单选  第二章"));

        QTest::keyClick(&w, Qt::Key_Right);
        QVERIFY(panel->pnl_Summary->isVisible());
        QCOMPARE(panel->lbl_Summary->text(), QString("答题 2 道　答对 1 道　答错 1 道\n正确率 50.0%"));
        QVERIFY(panel->btn_Redo->isEnabled());
        QTest::keyClick(&w, Qt::Key_Left);
        QVERIFY(!panel->pnl_Summary->isVisible());
        QCOMPARE(w.windowTitle(), QString("3 / 3   单选  第二章"));
        QTest::keyClick(&w, Qt::Key_Enter);
        QVERIFY(panel->pnl_Summary->isVisible());

        QTest::mouseClick(panel->btn_Redo, Qt::LeftButton);
        QVERIFY(!panel->pnl_Summary->isVisible());
        QCOMPARE(w.windowTitle(), QString("1 / 1   多选  第一章"));
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(panel->lbl_Summary->text(), QString("答题 0 道　答对 0 道　答错 0 道\n正确率 —"));
        QVERIFY(!panel->btn_Redo->isEnabled());
        QTest::mouseClick(panel->btn_SummaryBack, Qt::LeftButton);
        QVERIFY(!w.drilling());

        // A finished round starts again at its first question; one left on its second
        // continues there after the program has closed.
        QTest::mouseClick(w.btn_st, Qt::LeftButton);
        QCOMPARE(w.windowTitle(), QString("1 / 3   单选  第一章"));
        QTest::keyClick(&w, Qt::Key_Right);
        w.close();
    }
    TfrmMain w(d.context);
    w.show();
    QTest::mouseClick(w.btn_st, Qt::LeftButton);
    QCOMPARE(w.windowTitle(), QString("2 / 3   多选  第一章"));
    QTest::mouseClick(w.drillPanel()->btn_Restart, Qt::LeftButton);
    QCOMPARE(w.windowTitle(), QString("1 / 3   单选  第一章"));
    QCOMPARE(d.prompter.errors, QStringList());
}

void DrillGuiTest::questionAndAnswerIsRatedByButtonOrKey() {
    Drill d;
    const auto q1 = d.bank.add({"", 3, "什么是记忆？", {}, "长答案", "解"});
    const auto q2 = d.bank.add({"", 3, "什么是遗忘？", {}, "另一个答案", ""});
    QVERIFY(d.bank.ini.writeAll({{"Tmlx", "6"}, {"Skip", "1"}}));
    TfrmMain w(d.context);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    DrillPanel* panel = w.drillPanel();
    QTest::mouseClick(w.btn_st, Qt::LeftButton);
    const auto rated = [&](std::int64_t id) {
        return stored(d.bank, id, "答题状态") + "/" +
               qs(d.bank.db->scalar("select group_concat(评分) from 答题记录 where 题号=?", {Value(id)})->toText());
    };

    QVERIFY(panel->pnl_rate->isHidden());
    letter(&w, Qt::Key_3);  // no rating before the answer is shown
    QCOMPARE(rated(q1), QString("/"));
    QTest::mouseClick(panel->btn_jx, Qt::LeftButton);
    QVERIFY(panel->pnl_rate->isVisible());
    QStringList captions;
    for (auto* b : panel->btn_rate) captions << b->text();
    QCOMPARE(captions, QStringList({"不会", "模糊", "会"}));

    QTest::mouseClick(panel->btn_rate[0], Qt::LeftButton);  // 不会: it stays on screen
    QCOMPARE(rated(q1), QString("1/1"));
    QVERIFY(panel->pnl_rate->isHidden());
    QCOMPARE(panel->lbl_wrongBook->text(), QString("错题本：再答对 2 次即可移出"));
    QCOMPARE(w.windowTitle().left(5), QString("1 / 2"));

    QTest::mouseClick(panel->btn_next, Qt::LeftButton);
    QCOMPARE(panel->lbl_wrongBook->text(), QString());
    QTest::mouseClick(panel->btn_jx, Qt::LeftButton);
    letter(&w, Qt::Key_2);  // 模糊 counts as known: automatic advance moves on
    QCOMPARE(rated(q2), QString("0/2"));
    QVERIFY(panel->pnl_rate->isHidden());
    QVERIFY(d.prompter.errors.isEmpty());
}

QTEST_MAIN(DrillGuiTest)
#include "drill_guitest.moc"
