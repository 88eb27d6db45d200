// The statistics window over a small bank: reached from the bank window, opening in mode
// 题型 every time, the grid taking the columns of each mode's count with repeats hidden
// and every column fitted, the chart painting the first grouping level, and a failing
// count shown once.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "app/MainWindow.h"
#include "bank/BankWindow.h"
#include "bank/CountBarChart.h"
#include "bank/CountStatistics.h"
#include "bank/CountTableModel.h"
#include "bank/DayChart.h"
#include "bank/ProgressWidget.h"
#include "bank/StatisticsWindow.h"
#include "bank/BankGridModel.h"
#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"
#include "ui/AppContext.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// The outline is long enough that a fitted column is plainly wider than the others. It forms a 纲要
// group of its own.
constexpr const char* kLongOutline = "第三章 一个很长很长的纲要标题，用来看列宽是否随内容而定";

// The members are built in declaration order: errors needs the prompter, and context needs the
// bank, the prompter and errors.
struct Harness {
    BankFixture bank;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    AppContext context{*bank.db, bank.ini, prompter, errors};

    Harness() {
        // The bank holds two 单选 questions in 一, one 多选 each in 二 and in the long outline, and one
        // 判断 in 二.
        bank.add({"一", 0, "q1", {"a", "b", "c"}, "A", ""});
        bank.add({"一", 0, "q2", {"a", "b", "c"}, "A", ""});
        bank.add({"二", 1, "q3", {"a", "b", "c"}, "AB", ""});
        bank.add({kLongOutline, 1, "q4", {"a", "b", "c"}, "AB", ""});
        bank.add({"二", 2, "q5", {}, "对", ""});
        // State 0 counts as answered right and 1 as answered wrong, while null is not answered.
        // For 单选 that gives 2 answered, 1 wrong, 50.0%.
        sql("update t set 答题状态=0 where 题干 in ('q1','q3')");
        sql("update t set 答题状态=1 where 题干='q2'");
    }
    void sql(const char* text) {
        // The database's message is reported as the test failure.
        if (Status s = bank.db->execute(text); !s) QFAIL(s.message().c_str());
    }
};

// The grid as shown: the header line, then each row, cells joined by '|'.
QStringList shownGrid(const QTableView* grid) {
    // The grid is read from the view's model rather than the screen, so hidden repeats appear as
    // empty cells.
    const QAbstractItemModel* m = grid->model();
    QStringList header, lines;
    for (int c = 0; c < m->columnCount(); ++c) header << m->headerData(c, Qt::Horizontal).toString();
    lines << header.join('|');
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        lines << cells.join('|');
    }
    return lines;
}

// Runs `inside` on the modal window that `open` shows, then closes it.
template <typename W>
void whileModal(const std::function<void()>& open, const std::function<void(W*)>& inside) {
    bool seen = false;
    // The zero timer fires only once an event loop runs, which is the modal window's own loop
    // started by open(). If the active modal widget is not a W, nothing happens and the check
    // below fails with W's class name.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w) return;
        seen = true;
        inside(w);
        // Rejecting the dialog ends its loop, so open() returns.
        w->reject();
    });
    open();
    QVERIFY2(seen, W::staticMetaObject.className());
}

}  // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheBankWindowInModeTypeEveryTimeCentredOnTheMainWindow();
    void eachModeShowsItsColumnsWithRepeatsHiddenAndEveryColumnFitted_data();
    void eachModeShowsItsColumnsWithRepeatsHiddenAndEveryColumnFitted();
    void chartPaintsTheFirstGroupingLevelFromTheNumbersTheGridShows();
    void failingCountIsShownOnceAndLeavesGridAndChartEmpty();
    void progressPageShowsTheHistoryAndGoesToAMissedQuestionInTheBankWindow();
};

void StatisticsWindowTest::opensFromTheBankWindowInModeTypeEveryTimeCentredOnTheMainWindow() {
    Harness h;
    TfrmMain main(h.context);
    // The main window gets a known geometry so that the statistics window's centring can be
    // measured against it.
    main.setGeometry(100, 80, 900, 640);
    QStringList seen;
    // The bank window is opened twice, to show that each opening starts afresh.
    for (int run = 0; run < 2; ++run) {
        whileModal<Tfrm_grid>([&] { main.btn_tk->click(); }, [&](Tfrm_grid* grid) {
            QVERIFY(grid->btn_tj->isEnabled());
            whileModal<Tfrm_tj>([&] { grid->btn_tj->click(); }, [&](Tfrm_tj* tj) {
                QCOMPARE(tj->windowTitle(), QString("统计"));
                // Equal minimum and maximum sizes mean the window cannot be resized.
                QCOMPARE(tj->minimumSize(), tj->maximumSize());
                // Within the window frame's few pixels, which are known only once it is shown.
                QVERIFY((tj->frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 8);
                QCOMPARE(tj->cbb_mode->isEditable(), false);
                // The mode box has four entries: 题型, 纲要, 题型-纲要 and 纲要-题型.
                QCOMPARE(tj->cbb_mode->count(), 4);
                seen << QString::number(tj->cbb_mode->currentIndex()) + ":" + shownGrid(tj->DBGridEh1).join(";");
                // What this opening chose and what the bank holds next must not carry over.
                tj->cbb_mode->setCurrentIndex(3);
                // With no answer states left, the second opening must show zero answered and an
                // empty 正确率.
                h.sql("update t set 答题状态=null");
            });
            // After the dialog closes, no statistics window is left as a child of the bank window.
            QVERIFY(grid->findChildren<Tfrm_tj*>().isEmpty());
        });
    }
    // Each entry is the mode index, then the grid lines joined by ";". Both openings show mode 0,
    // and the second shows the cleared states.
    QCOMPARE(seen, QStringList({"0:题型|数量|已做|做错|正确率;单选|2|2|1|50.0%;多选|2|1|0|100.0%;判断|1|0|0|",
                                "0:题型|数量|已做|做错|正确率;单选|2|0|0|;多选|2|0|0|;判断|1|0|0|"}));
}

void StatisticsWindowTest::eachModeShowsItsColumnsWithRepeatsHiddenAndEveryColumnFitted_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("lines");
    const QString l = kLongOutline;
    // 判断 has nothing answered, so its 正确率 cell is empty rather than 0.
    QTest::newRow("题型") << 0
                        << QStringList{"题型|数量|已做|做错|正确率", "单选|2|2|1|50.0%", "多选|2|1|0|100.0%", "判断|1|0|0|"};
    QTest::newRow("纲要") << 1
                        << QStringList{"纲要|数量|已做|做错|正确率", "一|2|2|1|50.0%", "二|2|1|0|100.0%",
                                       l + "|1|0|0|"};
    // In two-level modes, a first-level value equal to the one above is shown empty. Here the long
    // outline's 多选 follows the 多选 row of 二.
    QTest::newRow("题型-纲要") << 2
                             << QStringList{"题型|纲要|数量|已做|做错|正确率", "单选|一|2|2|1|50.0%",
                                            "多选|二|1|1|0|100.0%", "|" + l + "|1|0|0|", "判断|二|1|0|0|"};
    // In this mode the second 二 row, 判断, hides its 纲要.
    QTest::newRow("纲要-题型") << 3
                             << QStringList{"纲要|题型|数量|已做|做错|正确率", "一|单选|2|2|1|50.0%",
                                            "二|多选|1|1|0|100.0%", "|判断|1|0|0|", l + "|多选|1|0|0|"};
}

void StatisticsWindowTest::eachModeShowsItsColumnsWithRepeatsHiddenAndEveryColumnFitted() {
    QFETCH(int, mode);
    QFETCH(QStringList, lines);
    Harness h;
    // With no parent, the window is shown on its own so that the header has laid out its section
    // sizes.
    Tfrm_tj tj(h.context, nullptr);
    tj.show();
    // Through another mode first, so that the columns are built anew, not left over.
    tj.cbb_mode->setCurrentIndex(mode == 2 ? 1 : 2);
    tj.cbb_mode->setCurrentIndex(mode);
    QCOMPARE(shownGrid(tj.DBGridEh1), lines);
    // Every column as wide as its widest text, header included, give or take the cell's
    // padding: the long outline is not cut, a short column is not stretched.
    const QHeaderView* header = tj.DBGridEh1->horizontalHeader();
    const QAbstractItemModel* m = tj.DBGridEh1->model();
    const QFontMetrics cells = tj.DBGridEh1->fontMetrics();
    const QFontMetrics heads = header->fontMetrics();
    for (int c = 0; c < m->columnCount(); ++c) {
        int widest = heads.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < m->rowCount(); ++r)
            widest = std::max(widest, cells.horizontalAdvance(m->index(r, c).data().toString()));
        // The 40 pixels allow for cell padding. A column narrower than its widest text fails, and
        // so does one stretched well past it.
        QVERIFY2(header->sectionSize(c) >= widest && header->sectionSize(c) <= widest + 40,
                 qPrintable(QString("column %1: %2 for %3").arg(c).arg(header->sectionSize(c)).arg(widest)));
    }
    // Changing mode twice must raise no error prompt.
    QVERIFY(h.prompter.errors.isEmpty());
}

void StatisticsWindowTest::chartPaintsTheFirstGroupingLevelFromTheNumbersTheGridShows() {
    Harness h;
    Tfrm_tj tj(h.context, nullptr);
    tj.show();
    tj.cbb_mode->setCurrentIndex(1);  // 纲要: one grid row per bar
    // Pending events are processed before the chart is read.
    QTest::qWait(0);

    const QAbstractItemModel* grid = tj.DBGridEh1->model();
    const std::vector<CountBar>& bars = tj.chart_tj->bars();
    // The chart has one bar per grid row, and its numbers are checked against columns 0 to 3.
    QCOMPARE(static_cast<int>(bars.size()), grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r) {
        const CountBar& b = bars[static_cast<size_t>(r)];
        QCOMPARE(QString::fromStdString(b.label), grid->index(r, 0).data().toString());
        QCOMPARE(QString::number(b.count), grid->index(r, 1).data().toString());
        QCOMPARE(QString::number(b.answered), grid->index(r, 2).data().toString());
        QCOMPARE(QString::number(b.wrong), grid->index(r, 3).data().toString());
    }

    // What is painted is where the layout says: right, then wrong, then unanswered.
    const BarLayout layout = tj.chart_tj->currentLayout();
    QCOMPARE(layout.bars.size(), bars.size());
    QCOMPARE(layout.bars[0].barLength, layout.barSpan);  // 一 and 二 are the longest
    // The long outline counts 1, half of the largest count 2, so its bar is half the span rounded
    // up. A span of 201 gives 101.
    QCOMPARE(layout.bars[2].barLength, (layout.barSpan + 1) / 2);
    const QImage image = tj.chart_tj->grab().toImage();
    const auto colourAt = [&image](int x, const BarPlace& p) {
        // Pixels are sampled on the bar's vertical middle.
        return QColor(image.pixel(x, p.barTop + p.barHeight / 2));
    };
    const BarPlace& first = layout.bars[0];  // 一: one right, one wrong of two
    QVERIFY(first.rightLength > 0 && first.wrongLength > 0);
    QCOMPARE(first.rightLength + first.wrongLength, first.barLength);
    // The right part starts at barLeft, and the wrong part follows straight after it.
    QCOMPARE(colourAt(layout.barLeft + first.rightLength / 2, first), CountBarChart::kRight);
    QCOMPARE(colourAt(layout.barLeft + first.rightLength + first.wrongLength / 2, first), CountBarChart::kWrong);
    const BarPlace& last = layout.bars[2];  // the long outline: not answered
    QCOMPARE(last.rightLength + last.wrongLength, 0);
    QCOMPARE(colourAt(layout.barLeft + last.barLength / 2, last), CountBarChart::kUnanswered);
    // Two pixels past the bar's end is no longer bar, which shows that barLength is where painting
    // stops.
    QVERIFY(colourAt(layout.barLeft + last.barLength + 2, last) != CountBarChart::kUnanswered);

    // The chart follows the mode box.
    tj.cbb_mode->setCurrentIndex(2);
    // Mode 2's first level is 题型, so there are three bars. 多选 adds its 二 and long-outline rows
    // into a count of 2.
    QCOMPARE(static_cast<int>(tj.chart_tj->bars().size()), 3);
    QCOMPARE(QString::fromStdString(tj.chart_tj->bars()[1].label + "/" + std::to_string(tj.chart_tj->bars()[1].count)),
             QString("多选/2"));
}

void StatisticsWindowTest::failingCountIsShownOnceAndLeavesGridAndChartEmpty() {
    Harness h;
    // Without this view, only the 纲要 count fails, while the 题型 count still gives three rows when
    // the window opens.
    h.sql("drop view 纲要数量");
    Tfrm_tj tj(h.context, nullptr);
    QCOMPARE(tj.DBGridEh1->model()->rowCount(), 3);
    tj.cbb_mode->setCurrentIndex(1);
    QCOMPARE(h.prompter.errors.size(), 1);
    QVERIFY(h.prompter.errors[0].contains("纲要数量"));
    // After a failed count the grid has no columns at all, not just no rows.
    QCOMPARE(tj.DBGridEh1->model()->columnCount(), 0);
    QVERIFY(tj.chart_tj->bars().empty());
    tj.cbb_mode->setCurrentIndex(2);
    // Mode 2 still counts, giving its four rows, and raises no second prompt.
    QCOMPARE(tj.DBGridEh1->model()->rowCount(), 4);
    QCOMPARE(h.prompter.errors.size(), 1);
}

void StatisticsWindowTest::progressPageShowsTheHistoryAndGoesToAMissedQuestionInTheBankWindow() {
    Harness h;
    // The helper records one judged answer for the question with the given stem.
    const auto answer = [&](const char* stem, int grade) {
        memory::JudgedAnswer a;
        a.questionId = h.bank.db->scalar("select id from t where 题干=?", {Value(stem)})->toInt();
        a.grade = grade;
        QVERIFY(memory::recordAnswer(*h.bank.db, a));
    };
    // Four answers today give one right and three forgotten, so today's line value is 0.25. q4 is
    // forgotten twice.
    answer("q1", memory::kKnew);
    answer("q4", memory::kForgot);
    answer("q4", memory::kForgot);
    answer("q3", memory::kForgot);
    const std::int64_t q4 = h.bank.db->scalar("select id from t where 题干='q4'")->toInt();

    TfrmMain main(h.context);
    whileModal<Tfrm_grid>([&] { main.btn_tk->click(); }, [&](Tfrm_grid* grid) {
        grid->edt1->setText("q1");  // q4 is filtered out: going to it clears the filter
        whileModal<Tfrm_tj>([&] { grid->btn_tj->click(); }, [&](Tfrm_tj* tj) {
            QVERIFY(!tj->ts_progress->loaded());  // read only when wanted
            tj->pc_tj->setCurrentWidget(tj->ts_progress);
            ProgressWidget* page = tj->ts_progress;
            // The days are painted first; the standing follows without being asked.
            QTRY_VERIFY(page->complete());
            QVERIFY(page->isVisible());
            QCOMPARE(h.prompter.errors.size(), 0);

            // Today's bar is the last and the tallest: four answers, one right.
            const std::vector<DayChart::Day>& days = page->chart_days->days();
            QCOMPARE(static_cast<int>(days.size()), kProgressDays);
            QCOMPARE(days.back().bar, 4.0);
            QCOMPARE(days.back().line.value_or(-1), 0.25);
            // The first of the kProgressDays days has no answers, so it has no line value.
            QVERIFY(!days.front().line);
            const QImage image = page->chart_days->grab().toImage();
            bool barPainted = false;
            // The scan covers the last tenth of the width, 30 pixels above the bottom, where
            // today's bar stands.
            for (int x = image.width() * 9 / 10; x < image.width(); ++x)
                barPainted = barPainted || QColor(image.pixel(x, image.height() - 30)) == DayChart::kBars;
            QVERIFY(barPainted);

            QCOMPARE(page->grid_classes->rowCount(), 3);  // 单选, 多选, 判断
            QCOMPARE(page->grid_classes->item(1, 0)->text(), QString("多选"));
            QCOMPARE(page->grid_classes->item(1, 3)->text(), QString("2"));  // q3 and q4 in the 错题本
            // Grouping by 纲要 gives 一, 二 and the long outline, which is again three rows.
            page->cbb_group->setCurrentIndex(1);
            QCOMPARE(page->grid_classes->horizontalHeaderItem(0)->text(), QString("纲要"));
            QCOMPARE(page->grid_classes->rowCount(), 3);

            QCOMPARE(page->grid_missed->rowCount(), 2);
            // q4 comes first, with its two misses, ahead of q3.
            QCOMPARE(page->grid_missed->item(0, 0)->text(), QString("q4"));
            QCOMPARE(page->grid_missed->item(0, 1)->text(), QString("2"));
            // Going to a question needs a selected row.
            QVERIFY(!page->btn_goto->isEnabled());
            page->grid_missed->selectRow(0);
            QVERIFY(page->btn_goto->isEnabled());
            page->btn_goto->click();
            // Going to a question closes the statistics window.
            QVERIFY(!tj->isVisible());
        });
        QCOMPARE(grid->edt1->text(), QString());
        // Back in the bank window, the current row is the missed question q4.
        QCOMPARE(grid->model()->idAt(grid->GridMain->currentIndex().row()), q4);
    });
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(StatisticsWindowTest)
#include "statistics_window_guitest.moc"
