// Listing the bank's folder in a file dialog must leave SQLite's locks on the bank in
// place: a dialog that opened and closed qbk.db, its -wal or -shm to tell their types
// would drop them all, and another program could then delete the log the bank uses.
#include <QDir>
#include <QFileSystemModel>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "support/BankFixture.h"
#include "ui/FileDialog.h"

using namespace bramel;

namespace {

// This process's lines of /proc/locks, to show in a failure what was held.
QByteArray ownLocks() {
    std::ifstream locks("/proc/locks");
    QByteArray lines;
    const std::string pid = " " + std::to_string(::getpid()) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find(pid) != std::string::npos) lines += QByteArray::fromStdString(line) + '\n';
    return lines;
}

// The entries of /proc/locks this process holds on one file. SQLite keeps one on an
// open bank in WAL mode and one on its -shm; a read that was under way when counted may
// add more for a moment, so only whether any is left tells.
int locksOn(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    const std::string inode = ":" + std::to_string(st.st_ino);
    std::ifstream locks("/proc/locks");
    int count = 0;
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, pid, device;
        fields >> number >> kind;
        if (kind == "->") fields >> kind;  // a waiting lock
        fields >> advisory >> access >> pid >> device;
        if (pid != std::to_string(::getpid())) continue;
        if (device.size() > inode.size() && device.compare(device.size() - inode.size(), inode.size(), inode) == 0)
            ++count;
    }
    return count;
}

}  // namespace

class FileDialogLocksTest : public QObject {
    Q_OBJECT
private slots:
    // Every file dialog of the program, as the import and the exports make it, on the
    // folder of the open bank (the working folder).
    void everyFileDialogLeavesTheBankLocked() {
        test::BankFixture bank;
        bank.add({"一", 0, "q", {"a", "b", "c"}, "A", ""});
        QVERIFY(QDir::setCurrent(QString::fromStdString(bank.dir.path())));
        const std::string bankPath = bank.dir.file(kBankFileName);
        const std::string shmPath = bankPath + "-shm";
        const QByteArray heldLines = ownLocks();
        QVERIFY2(locksOn(bankPath) > 0 && locksOn(shmPath) > 0, heldLines.constData());

        const struct {
            const char* label;
            FileDialogPurpose purpose;
            const char* filter;
        } dialogs[] = {
            {"import", FileDialogPurpose::Open, ""},
            {"import, workbooks only", FileDialogPurpose::Open, "题库文件 (*.xlsx *.xls *.ods *.csv *.tsv *.txt)"},
            {"spreadsheet export", FileDialogPurpose::Save, "XLS (*.xls);;XLSX (*.xlsx)"},
        };
        for (const auto& d : dialogs) {
            // Shown, not executed: offscreen, an executed file dialog never returns.
            auto dialog = makeFileDialog(nullptr, d.purpose, QString(), d.filter);
            auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY2(model, d.label);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            // The model lists the folder and tells icons and types in its own thread,
            // the files a name filter hides included.
            const QModelIndex folder = model->index(QString::fromStdString(bank.dir.path()));
            QTRY_VERIFY2(folder.isValid(), d.label);
            for (int row = 0; row < model->rowCount(folder); ++row) {
                model->data(model->index(row, 0, folder), Qt::DecorationRole);
                model->data(model->index(row, 2, folder), Qt::DisplayRole);
            }
            QTest::qWait(1000);
            dialog->reject();
            dialog.reset();
            QCoreApplication::processEvents();
            QVERIFY2(locksOn(bankPath) > 0 && locksOn(shmPath) > 0, qPrintable(QString("%1: held before\n%2now\n%3")
                                                                  .arg(d.label, heldLines, ownLocks())));
        }
        QCOMPARE(bank.db->scalar("select count(*) from t")->toInt(), 1);
    }
};

QTEST_MAIN(FileDialogLocksTest)
#include "file_dialog_locks_guitest.moc"
