// bramel-cli import --replace killed (SIGKILL) at random moments, some close to its
// commit: the bank it leaves holds exactly the old questions or exactly the new ones,
// and SQLite finds it sound.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "base/AtomicFile.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNewQuestions = 10000;
constexpr int kKilledTrials = 24;

// Every row of both tables, as one text.
std::string contents(const std::string& bankPath) {
    auto db = Database::open(bankPath);
    if (!db) return "cannot open: " + db.message();
    std::string out;
    for (const char* sql : {"select * from t order by id", "select * from tmlx order by 编号"}) {
        auto rows = (*db)->rows(sql);
        if (!rows) return "cannot read: " + rows.message();
        for (const auto& row : *rows) {
            for (const auto& value : row) out += (value.isNull() ? "<null>" : value.toText()) + "\x1f";
            out += "\n";
        }
    }
    return out;
}

std::string integrity(const std::string& bankPath) {
    auto db = Database::open(bankPath);
    if (!db) return db.message();
    auto result = (*db)->scalar("pragma integrity_check");
    return result ? result->toText() : result.message();
}

// A fresh copy of the old bank in `folder` (no journal beside it).
void putOldBank(const std::string& oldBank, const std::string& folder) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(folder + "/" + kBankFileName + suffix);
    std::filesystem::copy_file(oldBank, folder + "/" + kBankFileName);
}

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

pid_t startImport(const std::string& folder, const std::string& workbook) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::execl(BRAMEL_BINARY_DIR "/bramel-cli", "bramel-cli", "import", "--replace", workbook.c_str(),
                static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the child; true when the kill ended it, false when it had exited already.
bool reap(pid_t pid, int& exitCode) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

TEST(ImportKilled, LeavesTheOldBankOrTheNewOneAndNothingBetween) {
    TempDir work;
    const std::string oldBank = work.file("old.db");
    {
        BankFixture bank;
        for (int i = 0; i < 300; ++i)
            bank.add({"旧章", i % 4, "旧题 " + std::to_string(i), {"甲", "乙", "丙", "丁"}, "AB", "旧解析"});
        bank.db.reset();
        std::filesystem::copy_file(bank.dir.file(kBankFileName), oldBank);
    }
    std::string csv = "纲要,题干,答案,解析,A,B,C,D\n";
    for (int i = 0; i < kNewQuestions; ++i)
        csv += "新章" + std::to_string(i % 17) + ",新题 " + std::to_string(i) + ",ACD,解析" + std::to_string(i) +
               ",选项一,选项二,选项三,选项四\n";
    const std::string workbook = work.file("new.csv");
    writeFile(workbook, csv);

    const std::string trial = work.file("trial");
    std::filesystem::create_directory(trial);
    putOldBank(oldBank, trial);
    const std::string oldContents = contents(trial + "/" + kBankFileName);

    // Import runs to their end give the new contents, how long a run takes and how large
    // its journal grows: the commit writes the last of it.
    const std::string bank = trial + "/" + kBankFileName;
    const std::string journal = bank + "-wal";
    double runMs = 0;
    std::uintmax_t journalBytes = 0;
    std::string newContents;
    for (int run = 0; run < 2; ++run) {
        putOldBank(oldBank, trial);
        const auto start = Clock::now();
        const pid_t pid = startImport(trial, workbook);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            journalBytes = std::max(journalBytes, sizeOf(journal));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        runMs = std::max(runMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        newContents = contents(bank);
    }
    ASSERT_NE(newContents, oldContents);
    ASSERT_NE(newContents.find("新题 9999"), std::string::npos);
    ASSERT_GT(journalBytes, 0u);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    int killed = 0, keptOld = 0, keptNew = 0, attempts = 0;
    for (; killed < kKilledTrials && attempts < 4 * kKilledTrials; ++attempts) {
        // A third of the trials kill at any moment of a run; the others once the journal
        // has grown near its last size: while the commit writes it, or (at its full size)
        // once it is written and the import checkpoints and closes the bank.
        const int kind = attempts % 3;
        const double delayMs = std::uniform_real_distribution<double>(0, 1.1 * runMs)(random);
        const auto last = static_cast<double>(journalBytes);
        const auto threshold = kind == 2 ? journalBytes
                                         : static_cast<std::uintmax_t>(
                                               std::uniform_real_distribution<double>(0.8 * last, last)(random));
        putOldBank(oldBank, trial);
        const auto start = Clock::now();
        const pid_t pid = startImport(trial, workbook);
        if (kind == 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
        while (kind != 0 && sizeOf(journal) < threshold && Clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        ::kill(pid, SIGKILL);
        int exitCode = -1;
        if (!reap(pid, exitCode)) {
            ASSERT_EQ(exitCode, 0) << "an import run that was not killed failed";
            continue;
        }
        ++killed;
        const std::string how = kind == 0 ? "after " + std::to_string(delayMs) + " ms"
                                          : "at a journal of " + std::to_string(threshold) + " bytes";
        ASSERT_EQ(integrity(bank), "ok") << "seed " << seed << ", killed " << how;
        const std::string after = contents(bank);
        ASSERT_TRUE(after == oldContents || after == newContents)
            << "seed " << seed << ", killed " << how << ": the bank holds neither the old nor the new questions";
        (after == oldContents ? keptOld : keptNew) += 1;
    }
    std::cout << "runs of " << runMs << " ms, journals of " << journalBytes << " bytes; " << killed << " killed in " << attempts << " tries: " << keptOld
              << " left the old bank, " << keptNew << " the new one (seed " << seed << ")\n";
    EXPECT_EQ(killed, kKilledTrials);
}
