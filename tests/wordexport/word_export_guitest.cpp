// "导出Word" on the home panel: the document lands beside the bank under its time-stamped
// name and is handed to the word processor; when nothing opens it a message names it;
// a folder that takes no file is "Word连接失败" and nothing more.
#include <QApplication>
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
    void exportsBesideTheBankAndOpensTheDocument() {
        Env env;
        env.bank.add({"第一章", 2, "地球是圆的", {}, "对", ""});
        TfrmMain w(env.context);
        QStringList opened;
        bool barLeftOver = false;
        w.openDocument = [&](const QString& path) {
            opened << path;
            // The progress bar must not turn up later, in whatever event loop runs next.
            QTest::qWait(600);
            for (QWidget* top : QApplication::topLevelWidgets())
                barLeftOver |= top->isVisible() && qobject_cast<QProgressDialog*>(top);
            return true;
        };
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
    }

    void withNothingToOpenItAMessageNamesTheFile() {
        Env env;
        TfrmMain w(env.context);
        w.openDocument = [](const QString&) { return false; };
        QTest::mouseClick(w.btn_exp, Qt::LeftButton);
        const QStringList documents = documentsIn(env.bank.dir.path());
        QCOMPARE(documents.size(), 1);
        QCOMPARE(env.prompter.informed.size(), 1);
        QVERIFY2(env.prompter.informed[0].contains(documents[0]), qPrintable(env.prompter.informed[0]));
    }

    void aFolderThatTakesNoFileIsAFailedConnection() {
        Env env;
        TfrmMain w(env.context);
        bool opened = false;
        w.openDocument = [&](const QString&) { return opened = true; };
        // The bank stays open while its folder goes: nothing can be written there any more.
        fs::remove_all(env.bank.dir.path());
        QTest::mouseClick(w.btn_exp, Qt::LeftButton);
        QCOMPARE(env.prompter.errors, QStringList{"Word连接失败"});
        QVERIFY(env.prompter.informed.isEmpty());
        QVERIFY(!opened);
    }
};

QTEST_MAIN(WordExportGuiTest)
#include "word_export_guitest.moc"
