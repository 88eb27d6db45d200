#pragma once
// The figures of the statistics window's page 进度, all from the answer history and the
// memory states kept from it: answers and accuracy per day over the last 30 days, where
// each question stands (by type and by outline), the most missed questions, and the
// reviews due per day over the next 30 days. Days are the machine's local calendar days,
// as the memory model counts them. The page shows what this returns and counts nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "store/Database.h"

namespace bramel {

// Where a question stands; each question is in exactly one class, the first that fits:
//   未做    no answer in the history (answers from before the history was kept do not count);
//   错题本  in the 错题本 by its rule: once rated 1, and fewer than MasterCount answers since;
//   已掌握  stability of at least kMasteredStability days;
//   学习中  every other question with history.
// So a question still in the 错题本 is never 已掌握, however stable the model thinks it.
enum ProgressClass { kUnseen, kLearning, kWrongBook, kMastered, kProgressClassCount };
inline constexpr std::array<const char*, kProgressClassCount> kProgressClassNames = {"未做", "学习中", "错题本",
                                                                                     "已掌握"};
inline constexpr double kMasteredStability = 21.0;
inline constexpr int kProgressDays = 30;
inline constexpr int kMostMissedShown = 20;

// One day's answers; right ones are rated 2 or more (模糊 counts as right, as 答题状态 has it).
struct DayAnswers {
    std::int64_t day = 0;  // local day number, days since 1970-01-01
    std::int64_t answers = 0;
    std::int64_t right = 0;
    // Right per answer, 0..1; 0 on a day without answers.
    double accuracy() const { return answers > 0 ? static_cast<double>(right) / static_cast<double>(answers) : 0; }
};

// The questions of one type or outline, counted per class.
struct ClassCounts {
    std::string label;  // the type's name, or the outline ("" for none)
    std::array<std::int64_t, kProgressClassCount> counts{};
    std::int64_t total() const { return counts[0] + counts[1] + counts[2] + counts[3]; }
};

struct MissedQuestion {
    std::int64_t id = 0;
    std::int64_t misses = 0;  // answers rated 1
    std::string lastDate;     // local date of its last answer, "YYYY-MM-DD"
    std::string stem;         // 题干
};

struct DueDay {
    std::int64_t day = 0;
    std::int64_t due = 0;
};

struct ProgressReport {
    std::vector<DayAnswers> answered;      // the kProgressDays days ending today, oldest first
    std::vector<ClassCounts> byType;       // the types the bank holds, by type code
    std::vector<ClassCounts> byOutline;    // the outlines in the order they first occur
    std::vector<MissedQuestion> mostMissed;// at most kMostMissedShown, most misses first, then by id
    std::vector<DueDay> due;               // the kProgressDays days from today; today counts the overdue too
};

// Counts everything as of local day `today` with the 错题本 rule's `masterCount`. On
// failure the database's message; nothing is written.
Result<ProgressReport> loadProgress(Database& db, int masterCount, std::int64_t today);
// loadProgress in two steps, for a page that shows the days first: the answers per day,
// then where the questions stand (classes, the most missed, the reviews due).
Result<std::vector<DayAnswers>> loadDayAnswers(Database& db, std::int64_t today);
Status loadStanding(Database& db, int masterCount, std::int64_t today, ProgressReport& report);
// The same as of today.
Result<ProgressReport> loadProgress(Database& db, int masterCount);

// The per-day query's parameter (statements::kAnswersPerDay): the kProgressDays local
// days ending `today`, oldest first, each as its [start, end) in UTC texts.
std::string dayRanges(std::int64_t today);

// The per-day table of `bramel-cli stats --progress`: the 30 days before and including
// today, then the 29 after. Columns 日期, 答题, 正确, 正确率 ("66.7%", empty without
// answers), 到期复习; answer columns are empty on days to come and 到期复习 on days past.
std::vector<std::vector<std::string>> progressDayTable(const ProgressReport& report);
inline constexpr std::array<const char*, 5> kProgressDayColumns = {"日期", "答题", "正确", "正确率", "到期复习"};

}  // namespace bramel
