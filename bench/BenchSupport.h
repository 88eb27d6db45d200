#pragma once
// Shared pieces of the benchmarks: timing by medians, the report line, and generated
// banks (never committed; made under bench/out/ on demand).
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "store/Database.h"

namespace bramel::bench {

// Milliseconds of one run of `work`.
double timeMs(const std::function<void()>& work);
// Median of `runs` timings of `work`; `before` runs untimed ahead of each run.
double medianMs(int runs, const std::function<void()>& work, const std::function<void()>& before = {});
struct Medians {
    double ours;
    double floor;
};
// Medians of `runs` timings of each, taken in turns so that both see the same machine.
Medians compare(int runs, const std::function<void()>& ours, const std::function<void()>& floor);
// Prints "bench <name> ratio <R> ours <a> ms floor <b> ms".
void report(const std::string& name, double oursMs, double floorMs);

// The folder for generated files (bench/out, created when missing).
std::string outDir();
// A bank of `questions` questions of all four types, made once and reused; returns its path.
std::string bankWith(int questions);
// The moments (milliseconds since 1970, in time order) of one question's answers.
using AnswerMoments = std::function<std::vector<std::int64_t>(std::mt19937& random, std::int64_t nowMs)>;
// The 100,000-question bank of bankWith with each question answered at `moments`, a
// fifth wrong and some 模糊, and its memory states rebuilt: made once as bench/out/`name`
// from a generator seeded with `seed`; returns its path.
std::string bankWithAnswers(const std::string& name, unsigned seed, const AnswerMoments& moments);
// Opens the bank at `path`, or throws.
std::unique_ptr<Database> openBank(const std::string& path);
// A copy of `bank` in a fresh file (for benchmarks that change the bank).
std::string copyOf(const std::string& bank, const std::string& name);
// Throws the failure's message: the benchmarks' setup either works or stops.
void must(const Status& s);
// `sql` prepared on `db` (the caller finalizes it), or throws with SQLite's message.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql);
// Resident set size of this process in MiB.
double rssMb();

}  // namespace bramel::bench
