// The bank window's 导出 menu: each entry asks for a file and its type, writes its rows
// and says so, follows the grid's filter, and on failure shows the reason once and keeps
// the file that was there.
#include <QTimer>
#include <QtTest>

#include <memory>

#include "base/AtomicFile.h"
#include "bank/BankWindow.h"
#include "formats/sheet/SheetWriter.h"
#include "formats/sheet/WorkbookReader.h"
#include "support/BankFixture.h"
#include "ui/AppContext.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// The fields are built in declaration order, and each later one refers to earlier ones. errors
// uses prompter, and context uses the database, ini, prompter and errors. This order has to stay.
struct Harness {
    BankFixture bank;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    AppContext context{*bank.db, bank.ini, prompter, errors};
    DisplaySettings settings;
    std::unique_ptr<Tfrm_grid> window;

    // q1 names every option, q2 and q3 are true and false, q4 single choice, q5 has a
    // type the grid does not list.
    Harness() {
        bank.add({"一", 1, "q1", {"a", "b", "c", "d"}, "ABCD", "全选"});
        bank.add({"一", 2, "q2", {}, "对", ""});
        bank.add({"二", 2, "q3", {}, "错", "错的"});
        bank.add({"二", 0, "q4", {"a", "b", "c"}, "B", ""});
        bank.add({"三", 7, "q5", {}, "x", ""});
        // Only q1 is type 1, so only q1 gets a 全选数量 of 4. A failing update stops the whole run
        // through qFatal.
        if (Status s = bank.db->execute("update t set 全选数量=4 where 题型=1"); !s) qFatal("%s", s.message().c_str());
        // The window is built after all five rows exist, so it opens over all of them.
        window = std::make_unique<Tfrm_grid>(context, settings, nullptr);
    }
    // One file name and one file type are queued for the prompter, then the menu action is found
    // by object name and triggered. A missing or disabled action fails QVERIFY2, which only
    // returns from this helper, so the caller's later checks show what went wrong.
    void exportTo(const char* entry, const std::string& name, const QString& type = "XLS (*.xls)") {
        prompter.fileAnswers = {QString::fromStdString(name)};
        prompter.filterAnswers = {type};
        auto* a = window->findChild<QAction*>(entry);
        QVERIFY2(a && a->isEnabled(), entry);
        a->trigger();
    }
};

// The sheet's name, then column `column` of every row, the header first.
QStringList readBack(const std::string& path, int column) {
    // An unreadable workbook gives a one-element list holding the reason, so a failed comparison
    // prints it.
    auto book = openWorkbook(path);
    if (!book) return {QString::fromStdString("unreadable: " + book.message())};
    QStringList out{QString::fromStdString((*book)->sheetName())};
    // Reading starts at row 1, the header, and stops at the first row where both column 1 and
    // column 2 are empty.
    for (int r = 1; !(*book)->cell(r, 1).empty() || !(*book)->cell(r, 2).empty(); ++r)
        out << QString::fromStdString(std::string((*book)->cell(r, column)));
    return out;
}

}  // namespace

class ExportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void eachEntryWritesItsRows_data();
    void eachEntryWritesItsRows();
    void gridExportWritesWhatTheGridShows();
    void cancelledDialogWritesNothing();
    void failureIsShownOnceAndKeepsTheOldFile();
    void longExportShowsABarAndTakesNoInputMeanwhile();
};

// A name without an extension gets the chosen type's extension. A name with one keeps it, letter
// case included: "grid.XLSX" with XLS chosen is written as grid.XLSX.
void ExportWindowTest::eachEntryWritesItsRows_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("type");  // the filter chosen beside the name
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("expected");  // the sheet, its header cell, then the rows
    const QString xls = "XLS (*.xls)", xlsx = "XLSX (*.xlsx)";
    // The grid's sheet 题库管理 lists q1 to q4 but not q5, whose type 7 the grid does not list.
    QTest::newRow("grid adds .xls") << "N_expGrid" << "grid" << xls << "grid.xls" << 1
                                    << QStringList{"题库管理", "题干", "q1", "q2", "q3", "q4"};
    QTest::newRow("grid adds .xlsx when XLSX is chosen")
        << "N_expGrid" << "grid" << xlsx << "grid.xlsx" << 1 << QStringList{"题库管理", "题干", "q1", "q2", "q3", "q4"};
    // Column 12 of the grid sheet holds the type names: q1 type 1 is 多选, q2 and q3 type 2 are 判断,
    // q4 type 0 is 单选.
    QTest::newRow("grid as .xlsx") << "N_expGrid" << "grid.XLSX" << xls << "grid.XLSX" << 12
                                   << QStringList{"题库管理", "类型", "多选", "判断", "判断", "单选"};
    // The template writes every question, q5 included, into a sheet named Bramel.
    QTest::newRow("template, every question") << "N_exp_template" << "t.xlsx" << xls << "t.xlsx" << 2
                                              << QStringList{"Bramel", "题干", "q1", "q2", "q3", "q4", "q5"};
    QTest::newRow("template adds .xlsx when XLSX is chosen")
        << "N_exp_template" << "t" << xlsx << "t.xlsx" << 2 << QStringList{"Bramel", "题干", "q1", "q2", "q3", "q4", "q5"};
    // Only q3 has the answer 错, so it is the one false judgement. Likewise q2 alone answers 对, and
    // q1 alone has the explanation 全选.
    QTest::newRow("false judgements add .xls when XLS is chosen") << "N_Errorjudgment" << "wrong" << xls << "wrong.xls"
                                                                  << 1 << QStringList{"Bramel", "题干", "q3"};
    QTest::newRow("true judgements") << "N_RightJudgment" << "right.xls" << xlsx << "right.xls" << 2
                                     << QStringList{"Bramel", "答案", "对"};
    QTest::newRow("every option named") << "N_ABCDEF" << "all.xlsx" << xls << "all.xlsx" << 3
                                        << QStringList{"Bramel", "解析", "全选"};
}

void ExportWindowTest::eachEntryWritesItsRows() {
    QFETCH(QString, entry);
    QFETCH(QString, chosen);
    QFETCH(QString, type);
    QFETCH(QString, written);
    QFETCH(int, column);
    QFETCH(QStringList, expected);
    Harness h;
    h.exportTo(qPrintable(entry), h.bank.dir.file(chosen.toStdString()), type);
    QVERIFY2(h.prompter.errors.isEmpty(), qPrintable(h.prompter.errors.join("|")));
    QCOMPARE(h.prompter.informed, QStringList{"数据已成功导出!"});
    // The written file alone, in the format its extension names.
    QCOMPARE(QDir(QString::fromStdString(h.bank.dir.path())).entryList({"*.xls*", chosen}, QDir::Files),
             QStringList{written});
    // An .xlsx is a zip archive, which begins with "PK". An unreadable file reads as "" and counts
    // as not .xlsx.
    const bool xlsxInside = readWholeFile(h.bank.dir.file(written.toStdString())).value_or("").rfind("PK", 0) == 0;
    QCOMPARE(xlsxInside, written.endsWith(".xlsx", Qt::CaseInsensitive));
    QCOMPARE(readBack(h.bank.dir.file(written.toStdString()), column), expected);
}

void ExportWindowTest::gridExportWritesWhatTheGridShows() {
    Harness h;
    // The filter text narrows the grid to q3 before the export.
    h.window->edt1->setText("q3");
    h.exportTo("N_expGrid", h.bank.dir.file("filtered.xls"));
    QCOMPARE(readBack(h.bank.dir.file("filtered.xls"), 1), (QStringList{"题库管理", "题干", "q3"}));

    // The option strip reopens the grid unfiltered although the box keeps its text.
    h.prompter.confirmAnswers = {true};
    h.window->findChild<QAction*>("N4")->trigger();
    QCOMPARE(h.window->edt1->text(), QString("q3"));
    h.exportTo("N_expGrid", h.bank.dir.file("after-strip.xls"));
    QCOMPARE(readBack(h.bank.dir.file("after-strip.xls"), 1), (QStringList{"题库管理", "题干", "q1", "q2", "q3", "q4"}));
}

void ExportWindowTest::cancelledDialogWritesNothing() {
    Harness h;
    for (const char* entry : {"N_expGrid", "N_exp_template", "N_Errorjudgment", "N_RightJudgment", "N_ABCDEF"})
        h.exportTo(entry, "");
    QVERIFY(h.prompter.informed.isEmpty());
    QVERIFY(h.prompter.errors.isEmpty());
    // No .xls or .xlsx file of any name may exist afterwards.
    QCOMPARE(QDir(QString::fromStdString(h.bank.dir.path())).entryList({"*.xls*"}, QDir::Files), QStringList{});
}

void ExportWindowTest::failureIsShownOnceAndKeepsTheOldFile() {
    Harness h;
    const std::string old = h.bank.dir.file("old.xls");
    writeFile(old, "the old file");
    // A text past what one cell holds, in the last question the template writes.
    h.bank.add({"四", 3, std::string(SheetWriter::kMaxCellChars + 1, 'x'), {}, "答", ""});
    h.exportTo("N_exp_template", old);
    QCOMPARE(h.prompter.errors.size(), 1);
    QVERIFY2(h.prompter.errors[0].startsWith("导出出错!错误提示为：\n第 7 行 B 列的文字有 32768 个字符"),
             qPrintable(h.prompter.errors[0]));
    QVERIFY(h.prompter.informed.isEmpty());
    // The file that was there must keep its exact content after the failed write.
    QCOMPARE(readWholeFile(old).value_or(""), std::string("the old file"));
    QCOMPARE(QDir(QString::fromStdString(h.bank.dir.path())).entryList({"old.xls*"}, QDir::Files),
             QStringList{"old.xls"});  // no temporary left beside it
    // Input is enabled again once the failure has been shown.
    QVERIFY(h.window->edt1->isEnabled());

    // The target folder does not exist, so the write itself fails, and this error is the second
    // one shown.
    h.exportTo("N_expGrid", h.bank.dir.file("no-such-folder/grid"));
    QCOMPARE(h.prompter.errors.size(), 2);
    QVERIFY2(h.prompter.errors[1].startsWith("导出出错!错误提示为：\n无法写入文件"), qPrintable(h.prompter.errors[1]));
}

void ExportWindowTest::longExportShowsABarAndTakesNoInputMeanwhile() {
    Harness h;
    {
        // All 4000 additions are committed together, before the window is shown.
        auto tx = Transaction::begin(*h.bank.db);
        QVERIFY(tx);
        for (int i = 0; i < 4000; ++i) h.bank.add({"长", 3, "题" + std::to_string(i), {}, "答", ""});
        QVERIFY((*tx)->commit());
    }
    QStringList seen;
    QTimer watcher;
    // The 0 ms timer fires whenever the event loop runs during the export. It records each change
    // of state once: "input" or "busy" from edt1, plus " bar" while pb_export is visible.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const QString state = QString(h.window->edt1->isEnabled() ? "input" : "busy") +
                              (h.window->pb_export->isVisible() ? " bar" : "");
        if (seen.isEmpty() || seen.last() != state) seen << state;
    });
    h.window->show();
    watcher.start(0);
    h.exportTo("N_exp_template", h.bank.dir.file("long.xlsx"));
    watcher.stop();
    QVERIFY2(seen.contains("busy bar"), qPrintable(seen.join(", ")));
    QVERIFY(h.window->edt1->isEnabled());
    QVERIFY(!h.window->pb_export->isVisible());
    // The 2 covers the sheet name and the header. The 4005 rows are the harness's five questions
    // plus the 4000 added ones.
    QCOMPARE(readBack(h.bank.dir.file("long.xlsx"), 2).size(), 2 + 4005);
}

QTEST_MAIN(ExportWindowTest)
#include "export_window_guitest.moc"
