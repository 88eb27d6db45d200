#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "bank/ImportPreviewDialog.h"
#include "bank/ImportPreviewModel.h"
#include "support/BankFixture.h"
#include "ui/AppContext.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::test;

namespace {

struct Harness {
    BankFixture bank;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    AppContext context{*bank.db, bank.ini, prompter, errors};

    // A CSV workbook of `count` choice questions with long texts.
    std::string workbook(const std::string& name, int count) {
        std::string rows = "纲要,题干,答案,解析,A,B,C,D,E,F\n";
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            rows += "第一章,第" + n + "题：下列关于计算机存储器的说法中，正确的是哪一项？请仔细阅读每个选项,E,解析" + n +
                    "：存储器用来存放程序和数据,内存断电后数据不丢失,硬盘属于外存储器,光盘只能读不能写,缓存比内存慢\n";
        }
        const std::string path = bank.dir.file(name);
        writeFile(path, rows);
        return path;
    }
    std::unique_ptr<Tfrm_imp> preview(const std::string& path) {
        return std::make_unique<Tfrm_imp>(context, path, "对", "错", nullptr);
    }
};

// Runs the event loop until `done`, returning the longest the loop went without
// handling a timer that asks to fire every 10 ms: how long the window was frozen.
qint64 longestStallUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    while (!done() && clock.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return longest;
}

}  // namespace

class ImportPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void aLargeWorkbookKeepsTheWindowAliveFromOpeningToTheLastRow();
    void warningsShowWithoutScrollingSideways_data();
    void warningsShowWithoutScrollingSideways();
};

void ImportPreviewTest::aLargeWorkbookKeepsTheWindowAliveFromOpeningToTheLastRow() {
    Harness h;
    const std::string path = h.workbook("big.csv", 60000);

    auto read = h.preview(path);
    read->show();
    // Until the workbook is open no row can show: the bar runs and the text says why.
    QVERIFY2(read->lbl_summary->text().startsWith("正在打开 big.csv（"), qPrintable(read->lbl_summary->text()));
    QVERIFY(read->pb_read->isVisible());
    QCOMPARE(read->pb_read->maximum(), 0);
    QElapsedTimer whole;
    whole.start();
    const qint64 stall = longestStallUntil([&] { return !read->reading(); });
    const qint64 wholeRead = whole.elapsed();
    // Opening takes about half of the read: done on the window's thread, it would freeze
    // the window for that long. A machine under load slows the read as much as the stalls.
    QVERIFY2(stall * 4 < wholeRead, qPrintable(QString("frozen for %1 ms of %2 ms").arg(stall).arg(wholeRead)));
    QCOMPARE(read->GridPreview->model()->rowCount(), 60000);
    QCOMPARE(read->lbl_summary->text(), QString("60000 条可导入，60000 条警告"));

    // 取消 while the workbook is still being opened closes the window at once.
    auto cancelled = h.preview(path);
    cancelled->show();
    QElapsedTimer closing;
    closing.start();
    cancelled->btn_cancel->click();
    cancelled.reset();
    QVERIFY2(closing.elapsed() * 4 < wholeRead,
             qPrintable(QString("closing took %1 ms, the read %2 ms").arg(closing.elapsed()).arg(wholeRead)));
}

void ImportPreviewTest::warningsShowWithoutScrollingSideways_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("a 1280-pixel screen") << 1240;
    QTest::newRow("a 1024-pixel screen") << 984;
}

void ImportPreviewTest::warningsShowWithoutScrollingSideways() {
    QFETCH(int, width);
    Harness h;
    auto preview = h.preview(h.workbook("bank.csv", 3));
    preview->show();
    QTRY_VERIFY(!preview->reading());
    preview->resize(width, 700);
    QTRY_COMPARE(preview->width(), width);
    QCoreApplication::processEvents();

    const QTableView* grid = preview->GridPreview;
    const QHeaderView* header = grid->horizontalHeader();
    const int warn = ImportPreviewModel::col_warn;
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    QVERIFY(header->sectionViewportPosition(warn) + header->sectionSize(warn) <= grid->viewport()->width());
    QVERIFY(header->sectionSize(warn) >= header->sectionSize(ImportPreviewModel::col_A));
    // A stem too long for its column keeps its whole text in the tooltip.
    const QModelIndex stem = grid->model()->index(0, ImportPreviewModel::col_tm);
    QVERIFY(grid->fontMetrics().horizontalAdvance(stem.data().toString()) > header->sectionSize(ImportPreviewModel::col_tm));
    QCOMPARE(stem.data(Qt::ToolTipRole).toString(), QString("第1题：下列关于计算机存储器的说法中，正确的是哪一项？请仔细阅读每个选项"));
    // The window is never made wider than the screen it opens on.
    auto fresh = h.preview(h.workbook("other.csv", 1));
    QVERIFY(fresh->width() <= fresh->screen()->availableGeometry().width());
}

QTEST_MAIN(ImportPreviewTest)
#include "import_preview_guitest.moc"
