/*
 * Checks enterWorkFolder, which takes the program's arguments and a home path. Without
 * kOwnFolderFlag it leaves the working folder where it is. With the flag it makes a fixed-name
 * folder under home if none exists and moves into it. A plain file with that name makes it fail
 * and change nothing.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/WorkFolder.h"

using namespace bramel;

// The working folder is the process's: each case puts it back.
class WorkFolderTest : public QObject {
    Q_OBJECT

    QString started_;

private slots:
    void init() { started_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(started_); }

    // Without the flag the working folder stays the starting one, and nothing is created under
    // home.
    void fromAShellTheFolderItWasStartedInIsKept() {
        QTemporaryDir home;
        QVERIFY(enterWorkFolder({"bramel"}, home.path()).ok());
        QCOMPARE(QDir::currentPath(), started_);
        QVERIFY(!QDir(home.path()).exists("Bramel"));
    }

    // The first entry creates the folder empty and moves into it. The second entry reuses the
    // folder as it is, so the file written in between is still there.
    void fromTheMenuItsOwnFolderIsMadeEmptyAndThenReused() {
        QTemporaryDir home;
        const QString own = QDir(home.path()).filePath("Bramel");
        QVERIFY(enterWorkFolder({"bramel", kOwnFolderFlag}, home.path()).ok());
        QCOMPARE(QDir::currentPath(), own);
        QVERIFY(QDir(own).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

        QFile bank(QDir(own).filePath("qbk.db"));
        QVERIFY(bank.open(QIODevice::WriteOnly));
        bank.close();
        // Moves back to the starting folder first, so the second call must move in again.
        QDir::setCurrent(started_);
        QVERIFY(enterWorkFolder({"bramel", kOwnFolderFlag}, home.path()).ok());
        QCOMPARE(QDir::currentPath(), own);
        QVERIFY(QFile::exists("qbk.db"));
    }

    // A file standing where the folder should be makes the call fail, with a message naming that
    // folder. The working folder and the file's contents are left as they were.
    void aFileInTheWayIsAnErrorAndNothingChanges() {
        QTemporaryDir home;
        QFile blocker(QDir(home.path()).filePath("Bramel"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("mine");
        blocker.close();
        const Status entered = enterWorkFolder({"bramel", kOwnFolderFlag}, home.path());
        QVERIFY(!entered.ok());
        QVERIFY(QString::fromStdString(entered.message()).contains("Bramel"));
        QCOMPARE(QDir::currentPath(), started_);
        QVERIFY(blocker.open(QIODevice::ReadOnly));
        QCOMPARE(blocker.readAll(), QByteArray("mine"));
    }
};

QTEST_MAIN(WorkFolderTest)
#include "work_folder_guitest.moc"
