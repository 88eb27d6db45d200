/*
 * Provides the benchmarks' shared helpers: timing on a monotonic clock, medians over repeated
 * runs, a one-line report, and generated banks kept in the output folder. bankWith and
 * bankWithAnswers each build their bank under a temporary name, inside one transaction, and rename
 * it into place only when it is complete. A later call with the same name therefore returns the
 * finished file at once, while an interrupted build is started over. bankWithAnswers starts from a
 * copy of the 100,000-question bank, appends generated answer history and rebuilds memory states.
 * Setup failures throw, so a benchmark either runs on complete data or stops.
 */
#include "BenchSupport.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "memory/AnswerHistory.h"
#include "memory/LocalCalendar.h"
#include "store/Database.h"

namespace bramel::bench {

double timeMs(const std::function<void()>& work) {
    // steady_clock never goes backwards, so a wall-clock adjustment during a run cannot distort
    // the measured time.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double medianMs(int runs, const std::function<void()>& work, const std::function<void()>& before) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // The hook runs outside timeMs, so state it resets (a copied bank, a cleared cache) costs
        // nothing in the median.
        if (before) before();
        times.push_back(timeMs(work));
    }
    std::sort(times.begin(), times.end());
    // After sorting, the median is the element at size/2. With 7 runs that is index 3, the fourth
    // smallest; with an even count such as 8 it is index 4, the upper of the two middle values.
    return times[times.size() / 2];
}

Medians compare(int runs, const std::function<void()>& ours, const std::function<void()>& floor) {
    std::vector<double> a, b;
    // Each round times ours and then floor, so slow drift in machine load reaches both series
    // alike instead of favouring whichever block ran later.
    for (int i = 0; i < runs; ++i) {
        a.push_back(timeMs(ours));
        b.push_back(timeMs(floor));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

void report(const std::string& name, double oursMs, double floorMs) {
    // The ratio is ours divided by floor: 12.0 ms against 4.0 ms prints ratio 3.00. The flush
    // makes each line appear at once even when stdout is a pipe and fully buffered.
    std::printf("bench %s ratio %.2f ours %.3f ms floor %.3f ms\n", name.c_str(), oursMs / floorMs, oursMs, floorMs);
    std::fflush(stdout);
}

void must(const Status& s) {
    if (!s) throw std::runtime_error(s.message());
}

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return st;
}

std::string outDir() {
    // The folder hangs off the build-supplied source directory macro; create_directories does
    // nothing when it already exists.
    const std::string dir = std::string(BRAMEL_SOURCE_DIR) + "/bench/out";
    std::filesystem::create_directories(dir);
    return dir;
}

std::string bankWith(int questions) {
    const std::string path = outDir() + "/bank-" + std::to_string(questions) + ".db";
    // Only complete banks are ever renamed to this path, so its presence means a finished build;
    // its contents are not checked against `questions`.
    if (std::filesystem::exists(path)) return path;
    const std::string temp = path + ".tmp";
    // Clears a temporary file left by an interrupted earlier build, so the bank is filled from
    // empty.
    std::filesystem::remove(temp);
    {
        auto db = Database::open(temp);
        if (!db) throw std::runtime_error(db.message());
        auto tx = Transaction::begin(*db.value());
        auto insert = Statement::prepare(*db.value(), statements::insertRow({"纲要", "题型", "题干", "A", "B", "C", "D",
                                                                             "答案", "解析"}));
        if (!tx || !insert) throw std::runtime_error("cannot fill the bench bank");
        // Indexed by type 0..3. Only types 0 and 1 get the four options below.
        const char* answers[] = {"B", "ACD", "对", "参考答案：按步骤作答。"};
        for (int i = 0; i < questions; ++i) {
            // Types cycle 0,1,2,3, so each type gets a quarter of the bank. For i=5 the type is 1,
            // a choice question with answer "ACD"; its chapter is i/1000+1 = 1, and i=2500 falls
            // in chapter 3.
            const int type = i % 4;
            const bool choice = type < 2;
            const std::string n = std::to_string(i + 1);
            // Reset before rebinding, so each row runs the same prepared insert.
            insert->reset();
            insert->bind({Value("第" + std::to_string(i / 1000 + 1) + "章"), Value(type),
                          Value("第" + n + "题：下列关于题库练习的说法中，哪一项是正确的？请仔细阅读每个选项。"),
                          choice ? Value("选项甲，内容较长的一段文字" + n) : Value(),
                          choice ? Value("选项乙，内容较长的一段文字") : Value(), choice ? Value("选项丙") : Value(),
                          choice ? Value("选项丁") : Value(), Value(answers[type]), Value("解析：第" + n + "题的说明。")});
            if (!insert->run()) throw std::runtime_error("cannot fill the bench bank");
        }
        if (!tx.value()->commit()) throw std::runtime_error("cannot fill the bench bank");
}
    // The rename is the last step, after the database is closed, so a crash earlier leaves only
    // the .tmp file behind.
    std::filesystem::rename(temp, path);
    // Sidecar files are named after the temporary path; once the database is closed, any left over
    // would not belong to the renamed bank.
    std::filesystem::remove(temp + "-wal");
    std::filesystem::remove(temp + "-shm");
    return path;
}

std::string bankWithAnswers(const std::string& name, unsigned seed, const AnswerMoments& moments) {
    const std::string path = outDir() + "/" + name;
    if (std::filesystem::exists(path)) return path;
    // copyOf gives a fresh copy under the temporary name; bankWith builds the 100,000-question
    // source first if it is missing.
    const std::string temp = copyOf(bankWith(100000), name + ".tmp");
    {
        auto db = openBank(temp);
        auto tx = Transaction::begin(*db);
        if (!tx) throw std::runtime_error(tx.message());
        sqlite3_stmt* append = prepare(db->handle(), statements::kAppendAnswer);
        std::mt19937 random(seed);
        // Milliseconds since the epoch on the memory clock, handed to the generator as "now".
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::milliseconds>(memory::Clock::now().time_since_epoch()).count();
        // Every id from 1 to 100000 gets as many history rows as the generator returns moments for
        // it.
        for (int id = 1; id <= 100000; ++id) {
            for (const std::int64_t at : moments(random, now)) {
                // About 1 in 5 answers get grade 1. Of the rest, about 1 in 6 get 2 (2/15
                // overall), and the others get 3 (2/3 overall). The second draw happens only when
                // the first is nonzero, so the draw sequence, and with it the whole history, is
                // fixed by the seed.
                const int grade = random() % 5 == 0 ? 1 : random() % 6 == 0 ? 2 : 3;
                const std::string time = memory::utcText(memory::Clock::time_point(std::chrono::milliseconds(at)));
                sqlite3_bind_int(append, 1, id);
                sqlite3_bind_text(append, 2, time.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(append, 3, grade);
                // Grade 1 records choice C and every other grade records B. The literals are
                // static, so SQLITE_STATIC avoids a copy.
                sqlite3_bind_text(append, 4, grade == 1 ? "C" : "B", -1, SQLITE_STATIC);
                // A value from 2000 to 21999.
                sqlite3_bind_int(append, 5, 2000 + static_cast<int>(random() % 20000));
                sqlite3_bind_int(append, 6, 0);
                if (sqlite3_step(append) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db->handle()));
                sqlite3_reset(append);
            }
        }
        sqlite3_finalize(append);
        must(tx.value()->commit());
        // Runs after the commit, so the rebuild sees every appended answer.
        must(memory::rebuildMemory(*db));
        // The truncating checkpoint moves all WAL content into the main file, so renaming the main
        // file alone carries every row.
        must(db->execute("pragma wal_checkpoint(truncate)"));
    }
    std::filesystem::rename(temp, path);
    std::filesystem::remove(temp + "-wal");
    std::filesystem::remove(temp + "-shm");
    return path;
}

std::unique_ptr<Database> openBank(const std::string& path) {
    auto db = Database::open(path);
    if (!db) throw std::runtime_error(db.message());
    return std::move(db.value());
}

std::string copyOf(const std::string& bank, const std::string& name) {
    const std::string path = outDir() + "/" + name;
    // Removes an earlier copy and its sidecars. copy_file fails by default when the target exists,
    // and an old WAL beside a new copy would not match it.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    std::filesystem::copy_file(bank, path);
    return path;
}

double rssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

}  // namespace bramel::bench
