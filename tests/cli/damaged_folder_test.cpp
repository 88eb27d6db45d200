// Folders a user can hand the program: a log of another database beside the bank, a
// read-only medium or folder, a read-only bank, a full disk, a folder in the bank's
// place. Each gets its own message, from the store and from bramel-cli alike, and no
// file of the folder changes a byte.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "base/AtomicFile.h"
#include "bank/Importer.h"
#include "formats/sheet/SheetFiles.h"
#include "store/BankFault.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;
namespace fs = std::filesystem;

namespace {

// Mounts made by this test stay in its own mount namespace: nobody else sees them and
// they vanish with the process, whatever happens to it. False where the process may
// not mount (not root): the cases that need a mount are skipped.
bool privateMounts() {
    static const bool ok = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

// A mount undone when the case ends.
class Mount {
public:
    Mount() = default;
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() {
        for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    }
    void tmpfs(const std::string& target, const char* size) {
        ASSERT_EQ(mount("tmpfs", target.c_str(), "tmpfs", 0, size), 0) << target;
        targets_.push_back(target);
    }
    // `path` (a file or folder) made read-only in place, as a read-only medium is.
    void readOnly(const std::string& path) {
        ASSERT_EQ(mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr), 0) << path;
        targets_.push_back(path);
        ASSERT_EQ(mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0) << path;
    }

private:
    std::vector<std::string> targets_;
};

// Every file under `folder` with its bytes; folders as a mark.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        files[name] = entry.is_directory() ? "<folder>" : readWholeFile(entry.path().string()).value_or("<unreadable>");
    }
    return files;
}

// A bank of three questions in `folder`, closed again.
void makeBank(const std::string& folder) {
    auto db = Database::open(folder + "/" + kBankFileName);
    ASSERT_TRUE(db) << db.message();
    for (const char* stem : {"q1", "q2", "q3"})
        ASSERT_TRUE((*db)->execute("insert into t(纲要, 题型, 题干, 答案) values('一', 2, ?, '对')", {Value(stem)}));
}

// The log another SQLite file left behind: committed frames, the file never closed.
std::string foreignLog(const std::string& folder) {
    const std::string other = folder + "/other.db";
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "pragma journal_mode=wal; create table x(b); insert into x values(1);", nullptr, nullptr, nullptr);
    std::string log = readWholeFile(other + "-wal").value_or("");
    sqlite3_close(db);
    fs::remove(other);
    return log;
}

struct CliRun {
    int exitCode;
    std::string out, err;
};

// bramel-cli in `folder`, its output kept outside it (the folder may take no file).
CliRun runCliIn(const TempDir& dir, const std::string& folder, const std::string& args,
                const std::string& prefix = "") {
    const std::string command = "cd '" + folder + "' && ASAN_OPTIONS=detect_leaks=0 " + prefix + " '" BRAMEL_BINARY_DIR
                                "/bramel-cli' " + args + " >'" + dir.file("out.txt") + "' 2>'" + dir.file("err.txt") + "'";
    const int rc = runCommand(command);
    return {rc, readWholeFile(dir.file("out.txt")).value_or(""), readWholeFile(dir.file("err.txt")).value_or("")};
}

const std::string kStrayLogNote = "旁边的 qbk.db-wal 可能不属于这个题库：把它移走后再试";
const std::string kReadOnlyImport = std::string("导入失败：") + kReadOnlyText + "，题库没有改变";
const std::string kFullImport = std::string("导入失败：") + kDiskFullText + "（只能查看、统计和导出），题库没有改变";

}  // namespace

TEST(DamagedFolder, EachCauseHasItsMessageAndNoFileChanges) {
    struct Case {
        const char* label;
        bool needsMount;
        // Makes the damage in `folder`, which holds a healthy bank; mounts go to `mount`.
        std::function<void(const std::string& folder, Mount& mount)> damage;
        std::string refused;       // the store's and every command's refusal; empty: the bank opens
        std::string readOnly;      // the bank opens read-only with this reason
        std::string importFailure; // what bramel-cli import says when the bank opens
        std::set<std::string> mayAppear;  // SQLite's index and log, where the folder takes them
    };
    const Case cases[] = {
        {"a log of another database beside the bank", false,
         [](const std::string& folder, Mount&) { writeFile(folder + "/qbk.db-wal", foreignLog(folder)); },
         "不是题库", "", "", {"qbk.db-shm"}},
        {"a log of another database with its index", false,
         [](const std::string& folder, Mount&) {
             writeFile(folder + "/qbk.db-wal", foreignLog(folder));
             writeFile(folder + "/qbk.db-shm", std::string(32768, '\x01'));
         },
         "不是题库", "", "", {}},
        {"qbk.db is a folder", false,
         [](const std::string& folder, Mount&) {
             fs::remove(folder + "/qbk.db");
             fs::create_directory(folder + "/qbk.db");
         },
         "qbk.db 是一个文件夹", "", "", {}},
        {"read-only medium", true,
         [](const std::string& folder, Mount& mount) { mount.readOnly(folder); },
         "", kReadOnlyText, kReadOnlyImport, {}},
        {"read-only qbk.db in a writable folder", true,
         [](const std::string& folder, Mount& mount) { mount.readOnly(folder + "/qbk.db"); },
         "", kReadOnlyText, kReadOnlyImport, {"qbk.db-wal", "qbk.db-shm"}},
        {"full disk", true,
         [](const std::string& folder, Mount&) {
             // Filled to the last block: the bank can be read, nothing can be written.
             for (int i = 0;; ++i) {
                 const std::string filler = folder + "/filler" + std::to_string(i);
                 writeFile(filler, std::string(4096, 'x'));
                 if (fs::file_size(filler) < 4096) break;
             }
         },
         "", std::string(kDiskFullText) + "（只能查看、统计和导出）", kFullImport, {"qbk.db-wal", "qbk.db-shm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsMount && !privateMounts()) {
            std::cout << "skipped (no mounts without root): " << c.label << "\n";
            continue;
        }
        TempDir dir;
        const std::string folder = dir.file("bank");
        fs::create_directory(folder);
        Mount mount;
        if (std::string(c.label) == "full disk") mount.tmpfs(folder, "size=256k");
        makeBank(folder);
        writeXlsx(dir.file("more.xlsx"), {{"纲要", "题干", "答案"}, {"二", "new", "错"}});
        c.damage(folder, mount);
        const auto before = snapshot(folder);

        {
            auto db = Database::open(folder + "/" + kBankFileName);
            if (!c.refused.empty()) {
                ASSERT_FALSE(db);
                EXPECT_NE(db.message().find(c.refused), std::string::npos) << db.message();
            } else {
                ASSERT_TRUE(db) << db.message();
                EXPECT_EQ((*db)->writeRefusal().message(), c.readOnly);
                EXPECT_EQ((*db)->scalar("select count(*) from t")->toInt(), 3);
                const Status write = (*db)->execute("update t set 收藏=true");
                EXPECT_EQ(write.message(), c.readOnly);
                EXPECT_TRUE(write.cannotWrite());
            }
        }
        const CliRun stats = runCliIn(dir, folder, "stats");
        const CliRun import = runCliIn(dir, folder, "import '" + dir.file("more.xlsx") + "'");
        if (!c.refused.empty()) {
            for (const CliRun& run : {stats, import}) {
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err;
            }
        } else {
            EXPECT_EQ(stats.exitCode, 0) << stats.err;
            EXPECT_NE(stats.out.find("判断\t3"), std::string::npos) << stats.out;
            EXPECT_EQ(import.exitCode, 1);
            EXPECT_EQ(import.err, c.importFailure + "\n");
        }
        if (std::string(c.label).find("log of another") != std::string::npos) {
            EXPECT_NE(stats.err.find(kStrayLogNote), std::string::npos) << stats.err;
        }

        auto after = snapshot(folder);
        for (const std::string& name : c.mayAppear)
            if (!before.count(name)) after.erase(name);
        EXPECT_EQ(after, before);
    }
}

// Once the log of another database is moved away, the bank is whole.
TEST(DamagedFolder, ABankRefusedForAStrayLogIsWholeWhenTheLogIsMoved) {
    TempDir dir;
    makeBank(dir.path());
    writeFile(dir.file("qbk.db-wal"), foreignLog(dir.path()));
    for (const auto access : {Database::Access::ReadOnly, Database::Access::ReadWrite}) {
        auto refused = Database::open(dir.file(kBankFileName), access);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.message().find(kStrayLogNote), std::string::npos) << refused.message();
    }
    fs::rename(dir.file("qbk.db-wal"), dir.file("moved-wal"));
    auto db = Database::open(dir.file(kBankFileName));
    ASSERT_TRUE(db) << db.message();
    EXPECT_EQ((*db)->scalar("select count(*) from t")->toInt(), 3);
    EXPECT_EQ((*db)->scalar("pragma integrity_check")->toText(), "ok");
}

// A folder a user may not write in, on a medium that can be written: the commands that
// only read still count and export; the import is refused without blaming a row.
TEST(DamagedFolder, AFolderOfAnotherUserCanBeCountedAndExported) {
    TempDir dir;
    const std::string folder = dir.file("bank");
    fs::create_directory(folder);
    makeBank(folder);
    writeXlsx(dir.file("more.xlsx"), {{"纲要", "题干", "答案"}, {"二", "new", "错"}});
    chmod(dir.path().c_str(), 0777);
    chmod(folder.c_str(), 0555);
    chmod(dir.file("more.xlsx").c_str(), 0644);
    const std::string asOther = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    const auto before = snapshot(folder);

    const CliRun stats = runCliIn(dir, folder, "stats", asOther);
    EXPECT_EQ(stats.exitCode, 0) << stats.err;
    EXPECT_NE(stats.out.find("判断\t3"), std::string::npos) << stats.out;
    const CliRun exported = runCliIn(dir, folder, "export template '" + dir.file("template.xlsx") + "'", asOther);
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    const CliRun import = runCliIn(dir, folder, "import '" + dir.file("more.xlsx") + "'", asOther);
    EXPECT_EQ(import.exitCode, 1);
    EXPECT_EQ(import.err, kReadOnlyImport + "\n");
    EXPECT_EQ(snapshot(folder), before);
    chmod(folder.c_str(), 0755);
}

// A disk that fills while the rows go in: the import says so, names no row, and the
// bank is as it was.
TEST(DamagedFolder, AnImportThatFillsTheDiskLeavesTheBankAsItWas) {
    if (!privateMounts()) GTEST_SKIP() << "no mounts without root";
    TempDir dir;
    const std::string folder = dir.file("bank");
    fs::create_directory(folder);
    Mount mount;
    mount.tmpfs(folder, "size=256k");
    makeBank(folder);
    SheetRows rows = {{"纲要", "题干", "答案"}};
    for (int i = 0; i < 2000; ++i) rows.push_back({"一", std::string(300, 'x') + std::to_string(i), "对"});
    writeXlsx(dir.file("big.xlsx"), rows);

    auto db = Database::open(folder + "/" + kBankFileName);
    ASSERT_TRUE(db) << db.message();
    ASSERT_FALSE((*db)->readOnly());
    const ImportReport report = importQuestions(**db, dir.file("big.xlsx"), ImportOptions());
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.message(), std::string("导入失败：") + kDiskFullText + "，题库没有改变");
    EXPECT_EQ((*db)->scalar("select count(*) from t")->toInt(), 3);
    EXPECT_EQ((*db)->scalar("pragma integrity_check")->toText(), "ok");
}
