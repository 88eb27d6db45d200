// "导出Word" on the home panel: the document lands beside the bank under its time-stamped
// name and is handed to the word processor; a note that blocks nothing says where it is,
// opens it and its folder, and reports a viewer that fails; a folder that takes no file
// is "Word连接失败" and nothing more.
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "app/MainWindow.h"
#include "support/BankFixture.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
namespace fs = std::filesystem;

class WordExportGuiTest : public QObject {
    Q_OBJECT

    struct Env {
        test::BankFixture bank;
        ScriptedPrompter prompter;
        ErrorDisplay errors{prompter};
        AppContext context{*bank.db, bank.ini, prompter, errors};
    };

    static QStringList documentsIn(const std::string& folder) {
        QStringList found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const QString name = QString::fromStdString(entry.path().filename().string());
            if (name.startsWith("题库-") && name.endsWith(".docx")) found << QString::fromStdString(entry.path().string());
        }
        return found;
    }

private slots:
    void exportsBesideTheBankNotesWhereAndOpensTheDocument() {
        Env env;
        env.bank.add({"第一章", 2, "地球是圆的", {}, "对", ""});
        TfrmMain w(env.context);
        w.show();
        QStringList opened, folders;
        bool barLeftOver = false;
        w.openDocument = [&](const QString& path, const LaunchFailed&) {
            opened << path;
            // The progress bar must not turn up later, in whatever event loop runs next.
            QTest::qWait(600);
            for (QWidget* top : QApplication::topLevelWidgets())
                barLeftOver |= top->isVisible() && qobject_cast<QProgressDialog*>(top);
        };
        w.openFolder = [&](const QString& path, const LaunchFailed&) { folders << path; };
        QVERIFY(w.btn_exp->isEnabled());
        QTest::mouseClick(w.btn_exp, Qt::LeftButton);

        const QStringList documents = documentsIn(env.bank.dir.path());
        QCOMPARE(documents.size(), 1);
        QVERIFY2(QFileInfo(documents[0]).fileName().contains(QRegularExpression("^题库-\\d{8}-\\d{6}\\.docx$")),
                 qPrintable(documents[0]));
        QCOMPARE(opened, documents);
        QVERIFY(!barLeftOver);
        QVERIFY(env.prompter.informed.isEmpty());
        QVERIFY(env.prompter.errors.isEmpty());

        // The note says where the document is and opens it, or its folder, again.
        QVERIFY(w.exportNote->isVisible());
        QVERIFY2(w.exportNote->lbl_note->text().contains(documents[0]), qPrintable(w.exportNote->lbl_note->text()));
        QTest::mouseClick(w.exportNote->btn_open, Qt::LeftButton);
        QCOMPARE(opened, QStringList() << documents[0] << documents[0]);
        QTest::mouseClick(w.exportNote->btn_openFolder, Qt::LeftButton);
        QCOMPARE(folders, QStringList{QString::fromStdString(env.bank.dir.path())});
        QTest::mouseClick(w.exportNote->btn_closeNote, Qt::LeftButton);
        QVERIFY(!w.exportNote->isVisible());
    }

    void aViewerThatFailsIsReportedInTheNoteWithoutABox() {
        Env env;
        TfrmMain w(env.context);
        w.show();
        // A real program that ends with an error, as xdg-open does without a handler.
        w.openDocument = [](const QString&, const LaunchFailed& failed) {
            launchWatched("sh", {"-c", "echo 'no method available' >&2; exit 3"}, failed);
        };
        QTest::mouseClick(w.btn_exp, Qt::LeftButton);
        const QStringList documents = documentsIn(env.bank.dir.path());
        QCOMPARE(documents.size(), 1);
        QVERIFY(w.exportNote->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.exportNote->lbl_note->text().contains("退出码 3"), 5000);
        const QString note = w.exportNote->lbl_note->text();
        QVERIFY2(note.contains(documents[0]) && note.contains("no method available"), qPrintable(note));
        QVERIFY(env.prompter.informed.isEmpty());
        QVERIFY(env.prompter.errors.isEmpty());

        QString missing;
        launchWatched("no-such-viewer-bramel", {}, [&](const QString& reason) { missing = reason; });
        QCOMPARE(missing, QString("找不到程序 no-such-viewer-bramel"));
    }

    void aFolderThatTakesNoFileIsAFailedConnection() {
        Env env;
        TfrmMain w(env.context);
        bool opened = false;
        w.openDocument = [&](const QString&, const LaunchFailed&) { opened = true; };
        // The bank stays open while its folder goes: nothing can be written there any more.
        fs::remove_all(env.bank.dir.path());
        QTest::mouseClick(w.btn_exp, Qt::LeftButton);
        QCOMPARE(env.prompter.errors, QStringList{"Word连接失败"});
        QVERIFY(env.prompter.informed.isEmpty());
        QVERIFY(!opened);
        QVERIFY(!w.exportNote->isVisible());
    }
};

QTEST_MAIN(WordExportGuiTest)
#include "word_export_guitest.moc"
