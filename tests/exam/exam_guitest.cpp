// Sitting a small exam as a learner does: started from the exam dialog, answered by
// keys and clicks, handed in; the score sheet, the review and the history.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

#include "drill/OptionRowLabel.h"
#include "exam/ExamCardWidget.h"
#include "exam/ExamDialog.h"
#include "exam/ExamHistoryChart.h"
#include "exam/ExamWindow.h"
#include "support/BankFixture.h"
#include "ui/QtConvert.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::test;

namespace {

struct Exam {
    BankFixture bank;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    AppContext context{*bank.db, bank.ini, prompter, errors};
};

QString cell(QTableWidget* table, int row, int column) {
    auto* item = table->item(row, column);
    return item ? item->text() : QString("<none>");
}

QString scalar(BankFixture& bank, const std::string& sql) {
    auto v = bank.db->scalar(sql);
    return v ? qs(v->toText()) : QString("<error>");
}

}  // namespace

class ExamGuiTest : public QObject {
    Q_OBJECT
private slots:
    void sitASmallExamToHandIn();
};

void ExamGuiTest::sitASmallExamToHandIn() {
    Exam e;
    // One question of each type and a spare single-choice question.
    e.bank.add({"一", 0, "首都", {"北京", "上海", "广州"}, "A", "常识"});
    e.bank.add({"一", 0, "最大的海洋", {"大西洋", "太平洋", "印度洋"}, "B", ""});
    e.bank.add({"一", 1, "偶数", {"1", "2", "3", "4"}, "BD", ""});
    e.bank.add({"一", 2, "水是湿的", {}, "对", ""});
    e.bank.add({"一", 3, "简述", {}, "要点", ""});

    Tfrm_exam dialog(e.context, DisplaySettings(), nullptr);
    const int counts[] = {2, 1, 1, 1};
    for (size_t t = 0; t < 4; ++t) {
        dialog.counts[t]->setValue(counts[t]);
        dialog.points[t]->setValue(t == 3 ? 10 : 2);
    }
    dialog.Minutes->setValue(10);
    dialog.PassMark->setValue(8);
    dialog.HalfCredit->setChecked(true);
    QCOMPARE(dialog.lbl_total->text(), QString("共 5 题，满分 18 分"));
    dialog.PassMark->setValue(19);
    QCOMPARE(dialog.lbl_total->text(), QString("共 5 题，满分 18 分\n及格分高于满分，这张试卷无法及格"));
    dialog.PassMark->setValue(8);

    bool sat = false;
    dialog.runPaper = [&](Tfrm_paper& w) {
        sat = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.lbl_pos->text(), QString("第 1 / 5 题"));
        QVERIFY(w.lbl_clock->text().startsWith("剩余 "));
        // Both single-choice questions: each answered with its first option by key.
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(&w, Qt::Key_A);
            QTest::keyClick(&w, Qt::Key_Right);
        }
        QCOMPARE(w.current(), size_t{2});
        // Multiple choice: B and D by mouse, then D again, which takes it back; no judgement yet.
        QTest::mouseClick(w.rows[1], Qt::LeftButton);
        QTest::mouseClick(w.rows[3], Qt::LeftButton);
        QTest::mouseClick(w.rows[3], Qt::LeftButton);
        QVERIFY(!w.lbl_given->isVisible());
        QTest::mouseClick(w.btn_next, Qt::LeftButton);
        // True/false: left unanswered but flagged.
        QTest::mouseClick(w.btn_flag, Qt::LeftButton);
        QCOMPARE(w.card->cell(3).flagged, true);
        QCOMPARE(w.card->cell(2).state, CardCell::Answered);
        QCOMPARE(w.card->cell(3).state, CardCell::Unanswered);
        QTest::keyClick(&w, Qt::Key_Right);
        QVERIFY(w.edt_notes->isVisible());
        w.edt_notes->setFocus();
        QTest::keyClicks(w.edt_notes, "abc");  // letters typed into the notes answer nothing
        QCOMPARE(w.current(), size_t{4});

        e.prompter.confirmAnswers.push_back(true);
        QTest::mouseClick(w.btn_handIn, Qt::LeftButton);
        QCOMPARE(e.prompter.questions.last(), QString("交卷|还有 1 题未答、1 题存疑，确定交卷吗？"));
        QVERIFY(w.session().handedIn());
        // Score sheet: one single-choice question right (2), the multiple choice partly
        // right (1), the essay waiting for its self-mark.
        QCOMPARE(w.pages->currentIndex(), 1);
        QCOMPARE(w.lbl_score->text(), QString("得分 3 / 18"));
        QCOMPARE(w.lbl_passed->text(), QString("不及格"));
        QCOMPARE(cell(w.tbl_types, 0, 1), QString("2"));
        QCOMPARE(cell(w.tbl_types, 1, 3), QString("1"));   // 多选: partly right
        QCOMPARE(cell(w.tbl_types, 1, 6), QString("1"));
        QCOMPARE(cell(w.tbl_types, 2, 5), QString("1"));   // 判断: unanswered
        QCOMPARE(cell(w.tbl_types, 4, 1), QString("5"));

        // Review: the essay self-marked 得分 passes the exam.
        QTest::mouseClick(w.btn_review, Qt::LeftButton);
        QCOMPARE(w.pages->currentIndex(), 0);
        w.showQuestion(4);
        QVERIFY(w.btn_earned->isVisible());
        QTest::mouseClick(w.btn_earned, Qt::LeftButton);
        QVERIFY(!w.btn_earned->isVisible());
        w.showQuestion(2);
        QCOMPARE(w.lbl_given->text(), QString("你的答案：B　部分正确，得 1 分"));
        QCOMPARE(w.lbl_right->text(), QString("正确答案：BD"));
        QCOMPARE(w.card->cell(2).state, CardCell::PartlyRight);
        // D, right and not chosen, marked as the drill marks it.
        QCOMPARE(w.rows[3]->mark(), QString("漏选"));
        QCOMPARE(w.rows[1]->mark(), QString());
        QTest::mouseClick(w.btn_sheet, Qt::LeftButton);
        QCOMPARE(w.lbl_passed->text(), QString("及格"));
        QTest::mouseClick(w.btn_close, Qt::LeftButton);
    };
    QTest::mouseClick(dialog.btn_start, Qt::LeftButton);
    QVERIFY(sat);
    QVERIFY(e.prompter.errors.isEmpty());

    // The history lists the exam with its score; the bank holds its record and answers.
    QCOMPARE(dialog.lst_history->rowCount(), 1);
    QVERIFY(cell(dialog.lst_history, 0, 1).endsWith(" / 18"));
    QCOMPARE(cell(dialog.lst_history, 0, 2), QString("及格"));
    QCOMPARE(dialog.chart->count(), 1);
    QCOMPARE(scalar(e.bank, "select count(*) from 考试记录 where 交卷 is not null"), QString("1"));
    QCOMPARE(scalar(e.bank, "select count(*) from 考试答题"), QString("5"));
    QCOMPARE(scalar(e.bank, "select 得分 from 考试记录"), QString("13"));
    // Both single-choice answers, the multiple choice and the self-marked essay as the
    // drill would leave them; the unanswered true/false question untouched.
    QCOMPARE(scalar(e.bank, "select group_concat(coalesce(答题状态,'-'),'') from (select 答题状态 from t order by id)"),
             QString("011-0"));
    // Each of them once in the answer history, from the exam: right 3, wrong 1, partly
    // right 2, the self-marked essay 3 without input; the missed one is in the 错题本.
    QCOMPARE(scalar(e.bank, "select group_concat(r, ' ') from (select t.题干||':'||a.评分||':'||coalesce(a.输入,'-')||"
                            "':'||a.来源 as r from 答题记录 a join t on t.id=a.题号 order by t.id)"),
             QString("首都:3:A:1 最大的海洋:1:A:1 偶数:2:B:1 简述:3:-:1"));
    QCOMPARE(scalar(e.bank, "select group_concat(t.题干) from 记忆状态 m join t on t.id=m.题号 where m.错过=1"),
             QString("最大的海洋"));
    QCOMPARE(scalar(e.bank, "select 笔记 from 考试答题 where 序号=5"), QString("abc"));
    QCOMPARE(IniFile(e.bank.ini.path(), "Exam").readInteger("Single", 0), 2);
    QCOMPARE(IniFile(e.bank.ini.path(), "Exam").readInteger("Minutes", 0), 10);
    QVERIFY(!dialog.btn_resume->isEnabled());

    // A paper from the 错题本 draws the one question missed.
    for (size_t t = 0; t < 4; ++t) dialog.counts[t]->setValue(t == 0 ? 1 : 0);
    dialog.Scope->button(kExamMistakes)->click();
    QString drawn;
    dialog.runPaper = [&](Tfrm_paper& w) { drawn = qs(w.session().paper().questions.front().stem); };
    QTest::mouseClick(dialog.btn_start, Qt::LeftButton);
    QVERIFY(e.prompter.errors.isEmpty());
    QCOMPARE(drawn, QString("最大的海洋"));
}

QTEST_MAIN(ExamGuiTest)
#include "exam_guitest.moc"
