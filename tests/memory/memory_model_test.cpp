// The memory model against the table the oracle wrote (make_fsrs_fixture.cjs), the
// 错题本 rule, and the calendar days the model counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memory/LocalCalendar.h"
#include "memory/QuestionMemory.h"

using namespace bramel::memory;

namespace {

// One row of the fixture table: which history it belongs to, the target retention, days since the
// previous answer, the grade given, and the stability, difficulty and interval the oracle produced
// after that answer.
struct OracleLine {
    // Used only in failure messages to name the history a row belongs to.
    int history;
    double retention;
    int days;  // -1 for a first answer
    int grade;
    double stability;
    double difficulty;
    // Days the oracle scheduled from its own stability at the row's retention.
    int interval;
};

// Reads the tab-separated fixture from the source tree and skips its header line. Each row's seven
// fields are parsed in column order, and an empty days field becomes -1 to mark a first answer. A
// missing file gives an empty table, which the replay test then rejects by its size check. A field
// that is not a number makes stoi or stod throw.
std::vector<OracleLine> oracleTable() {
    std::ifstream in(BRAMEL_SOURCE_DIR "/tests/memory/fsrs_fixture.tsv");
    std::vector<OracleLine> out;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string f[7];
        for (auto& field : f) std::getline(fields, field, '\t');
        out.push_back({std::stoi(f[0]), std::stod(f[1]), f[2].empty() ? -1 : std::stoi(f[2]), std::stoi(f[3]),
                       std::stod(f[4]), std::stod(f[5]), std::stoi(f[6])});
    }
    return out;
}

// Relative error, so one tolerance fits stabilities of a fraction of a day and of thousands of
// days alike: 100.0001 against 100 gives 1e-6.
double relative(double ours, double expected) { return std::fabs(ours - expected) / std::fabs(expected); }

// Sets the process's time zone for the life of the object.
class ZoneScope {
public:
    // Saves any TZ already set before overriding it. tzset makes the C library read the zone
    // again, so later local-time conversions use the new zone.
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Restores the saved zone, or removes TZ when none was saved. A TZ that was set but empty is
    // also treated as unset.
    ~ZoneScope() {
        if (old_.empty()) unsetenv("TZ");
        else setenv("TZ", old_.c_str(), 1);
        tzset();
    }

private:
    std::string old_;
};

// Only for texts that parseUtcText accepts, since the result is unwrapped with value().
std::int64_t millisOf(const char* utc) { return parseUtcText(utc).value(); }

}  // namespace

// Walks the table in order. A first answer starts a fresh state, and every later row advances the
// previous row's state by that row's days and grade. A drift in one step therefore carries into
// every later step of the same history, and the tight tolerance catches it.
TEST(MemoryModel, ReplaysTheOracleHistoriesToOnePartInAMillion) {
    const std::vector<OracleLine> table = oracleTable();
    // Keeps an empty or truncated table from passing with nothing checked.
    ASSERT_GT(table.size(), 3000u) << "fixture table missing or cut short";
    const Fsrs6 model;
    MemoryState state;
    int histories = 0;
    int sameDay = 0;
    int longGaps = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const OracleLine& o = table[i];
        const bool first = o.days < 0;
        histories += first;
        sameDay += o.days == 0;
        longGaps += o.days >= 1000;
        state = first ? model.first(o.grade) : model.next(state, o.days, o.grade);
        // i + 2 is the row's line in the file: one for the header and one because lines count from
        // one.
        const std::string where = "history " + std::to_string(o.history) + ", table line " + std::to_string(i + 2);
        ASSERT_LT(relative(state.stability, o.stability), 1e-6) << where << ": stability " << state.stability;
        ASSERT_LT(relative(state.difficulty, o.difficulty), 1e-6) << where << ": difficulty " << state.difficulty;
        // The interval from the oracle's own stability: ours differs from it by less than
        // the tolerance, which can tip a half day either way.
        ASSERT_EQ(model.intervalDays(o.stability, o.retention), o.interval) << where;
    }
    // These counts make sure the table covers many histories, same-day reviews and gaps of a
    // thousand days or more, not only typical intervals.
    EXPECT_GE(histories, 300);
    EXPECT_GT(sameDay, 100);
    EXPECT_GT(longGaps, 50);
}

TEST(MemoryModel, IntervalsStayBetweenADayAndAHundredYears) {
    const Fsrs6 model;
    // Both clamps are checked: a stability of 0.001 at retention 0.97 still schedules one day, and
    // 36500 at retention 0.70 stops at 36500 days.
    EXPECT_EQ(model.intervalDays(0.001, 0.97), 1);
    EXPECT_EQ(model.intervalDays(36500, 0.70), 36500);
    // At the retention its stability is defined by, the interval is the stability.
    EXPECT_EQ(model.intervalDays(12.4, 0.90), 12);
    // Recall after as many days as the stability equals the retention of 0.90 that stability is
    // defined at.
    EXPECT_NEAR(model.retrievability(12.4, 12.4), 0.90, 1e-12);
}

// Each case replays its grades into a fresh QuestionMemory, then checks whether the question is in
// the book and how many right answers it still needs at that master count. Grade 1 is the miss,
// and grades 2 and 3 both count as right. In {1, 3, 1, 3}, the second miss restarts the count, so
// with MasterCount 2 one more right answer is still needed.
TEST(WrongBook, HoldsAQuestionFromItsMissUntilEnoughAnswersSince) {
    struct Case {
        const char* label;
        std::vector<int> grades;
        int masterCount;
        bool inBook;
        int toLeave;
    };
    const Case cases[] = {
        {"never answered wrong", {3, 3, 2}, 2, false, 0},
        {"just missed", {3, 1}, 2, true, 2},
        {"one right since the miss", {1, 3}, 2, true, 1},
        {"two right since: mastered", {1, 3, 3}, 2, false, 0},
        {"模糊 counts as right", {1, 2, 3}, 2, false, 0},
        {"a second miss starts again", {1, 3, 1, 3}, 2, true, 1},
        {"a miss after mastering puts it back", {1, 3, 3, 1}, 2, true, 2},
        {"one right is enough with MasterCount 1", {1, 2}, 1, false, 0},
        {"MasterCount 9", {1, 3, 3, 3, 3, 3, 3, 3, 3}, 9, true, 1},
    };
    const Fsrs6 model;
    for (const Case& c : cases) {
        QuestionMemory m;
        // Every answer gets the same moment, day and retention, so only the grade sequence differs
        // between cases.
        for (int grade : c.grades) m.add(model, grade, "2026-01-01T08:00:00.000Z", 20454, 0.9);
        EXPECT_EQ(m.inWrongBook(c.masterCount), c.inBook) << c.label;
        EXPECT_EQ(m.rightAnswersToLeave(c.masterCount), c.toLeave) << c.label;
    }
}

TEST(LocalCalendar, CountsDaysByTheLocalDateOfEachAnswer) {
    EXPECT_EQ(utcText(Clock::time_point(std::chrono::milliseconds(millisOf("2026-12-13T05:04:39.123Z")))),
              "2026-12-13T05:04:39.123Z");
    // Text without the T separator and Z, and a thirteenth month, are both rejected.
    EXPECT_FALSE(parseUtcText("2026-12-13 05:04:39"));
    EXPECT_FALSE(parseUtcText("2026-13-01T00:00:00.000Z"));
    EXPECT_EQ(dayText(0), "1970-01-01");
    // Day numbers count from the epoch, which is day 0.
    EXPECT_EQ(dayText(20800), "2026-12-13");

    struct Case {
        const char* zone;
        const char* utc;
        const char* localDate;
    };
    // Each moment is placed on its zone's local date. In the EST5EDT rule, M3.2.0 starts summer
    // time on the second Sunday of March. The 04:30 UTC moment on that Sunday is still winter
    // time, so it lands at 23:30 the day before. The 07:30 UTC moment falls after the change. The
    // leap-second text is accepted and, at UTC+8, lands on the next local day.
    const Case cases[] = {
        {"UTC0", "2026-03-01T23:30:00.000Z", "2026-03-01"},
        {"CST-8", "2026-03-01T23:30:00.000Z", "2026-03-02"},   // 07:30 the next morning in Beijing
        {"CST-8", "2026-03-01T15:59:59.999Z", "2026-03-01"},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-08T04:30:00.000Z", "2026-03-07"},  // 23:30, still winter time
        {"EST5EDT,M3.2.0,M11.1.0", "2026-07-01T03:30:00.000Z", "2026-06-30"},  // 23:30 in summer time
        {"EST5EDT,M3.2.0,M11.1.0", "2026-07-01T04:30:00.000Z", "2026-07-01"},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-08T07:30:00.000Z", "2026-03-08"},  // 03:30 on the day of the change
        {"CST-8", "2026-12-31T23:59:60.000Z", "2027-01-01"},                    // a leap second
    };
    for (const Case& c : cases) {
        // The zone is set before the calendar is built and restored at the end of each iteration,
        // so cases do not leak into each other.
        ZoneScope zone(c.zone);
        LocalCalendar calendar;
        EXPECT_EQ(dayText(calendar.dayOf(millisOf(c.utc))), c.localDate) << c.zone << " " << c.utc;
        // The text of the moment, as the history holds it, gives the same day.
        const auto fromText = calendar.dayOf(std::string_view(c.utc));
        // Parsing from text must succeed for every valid case before its day is compared.
        ASSERT_TRUE(fromText) << c.utc;
        EXPECT_EQ(dayText(*fromText), c.localDate) << c.zone << " " << c.utc;
    }
    // Malformed texts: a letter in the milliseconds, no Z, and slashes as date separators. Each
    // yields no day.
    for (const char* text : {"2026-12-13T05:04:39.12xZ", "2026-12-13T05:04:39.123", "2026/12/13T05:04:39.123Z"})
        EXPECT_FALSE(LocalCalendar().dayOf(std::string_view(text))) << text;
}
