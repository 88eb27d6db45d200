// bramel-cli export killed (SIGKILL) at random moments of writing a large workbook:
// the target holds the old bytes or a whole new workbook, and nothing is left beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "base/AtomicFile.h"
#include "support/BankFixture.h"
#include "support/SheetReadBack.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTrials = 8;

pid_t startExport(const std::string& folder, const std::string& target) {
    // Everything the child needs is made before the fork: between fork and exec it
    // calls only what is safe there (no allocation).
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) environment.emplace_back(*e);
    environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {"bramel-cli", "export", "template", target.c_str(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execve(BRAMEL_BINARY_DIR "/bramel-cli", const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    return pid;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace

TEST(ExportKilled, LeavesTheOldFileOrTheNewOneAndNothingBeside) {
    BankFixture bank;
    ASSERT_TRUE(bank.db->execute(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
        "insert into t (纲要, 题型, 题干, A, B, C, D, 答案, 解析) "
        "select '第' || (i / 500) || '章', 0, '第' || i || '题：下列说法中正确的是哪一项？', "
        "'选项甲' || i, '选项乙' || i, '选项丙' || i, '选项丁' || i, 'B', '解析' || i from n"));
    const std::set<std::string> before = namesIn(bank.dir.path());

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (const char* name : {"out.xlsx", "out.xls"}) {
        SCOPED_TRACE(std::string(name) + ", seed " + std::to_string(seed));
        const std::string target = bank.dir.file(name);
        writeFile(target, "old bytes");
        std::set<std::string> expected = before;
        expected.insert(name);

        // The first run is timed to aim the kills; an export that ends before its kill
        // (a warm cache makes later runs quicker) shortens the aim and counts as no trial.
        const auto start = Clock::now();
        int status = 0;
        const pid_t whole = startExport(bank.dir.path(), name);
        while (::waitpid(whole, &status, WNOHANG) == 0 && Clock::now() - start < std::chrono::minutes(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Clock::now() - start >= std::chrono::minutes(2)) {
            ::kill(whole, SIGKILL);
            ::waitpid(whole, &status, 0);
            FAIL() << "the export did not end within two minutes";
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        long runUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();

        int killed = 0;
        for (int attempt = 0; attempt < kTrials * 4 && killed < kTrials; ++attempt) {
            writeFile(target, "old bytes");
            const pid_t pid = startExport(bank.dir.path(), name);
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(runUs / 10, runUs * 9 / 10)(random)));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            if (WIFSIGNALED(status)) ++killed;
            else runUs = runUs * 3 / 4;
            EXPECT_EQ(namesIn(bank.dir.path()), expected) << "attempt " << attempt;
            const std::string now = readWholeFile(target).value_or("");
            if (now != "old bytes") {
                EXPECT_EQ(readBack(target).failure, "") << "attempt " << attempt;
            }
        }
        EXPECT_EQ(killed, kTrials) << "the export ended before every kill";
        std::filesystem::remove(target);
    }
}
