// The figures of the page 进度 from small histories: each question in exactly one class,
// answers counted on the local calendar day they were given (time zones with and
// without summer time), the most missed questions in order, and the reviews due per day.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bank/ProgressStatistics.h"
#include "memory/AnswerHistory.h"
#include "memory/LocalCalendar.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Setting TZ and calling tzset makes the C library's local-time conversions use the new zone at
// once. In POSIX notation "CST-8" is eight hours ahead of UTC. Tests that switch zones set UTC0
// again at their end.
void useZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

// Appends one answer for a question at a UTC time text with a grade; the other three values are
// fixed. ASSERT here returns from this helper only.
void append(Database& db, std::int64_t id, int grade, const std::string& utc) {
    ASSERT_TRUE(db.execute(statements::kAppendAnswer, {Value(id), Value(utc), Value(grade), Value(), Value(), Value(0)}));
}

// A kept memory state written as it stands, to put a question just on either side of
// a class boundary.
void keep(Database& db, std::int64_t id, double stability, bool everForgot, int sinceForgot, const std::string& due) {
    // Only stability, the two forgetting fields and the due date vary. The values 3 and 5.0 and
    // the review time are fixed for every question.
    ASSERT_TRUE(db.execute(statements::kWriteMemory, {Value(id), Value(3), Value(stability), Value(5.0),
                                                       Value("2026-03-01T08:00:00.000Z"), Value(due),
                                                       Value(everForgot ? 1 : 0), Value(sinceForgot)}));
}

// Day number since the epoch of the date's UTC midnight. For example, 1970-01-02 gives 86,400,000
// / 86,400,000 = 1. value() throws if the text does not parse.
std::int64_t dayOf(const char* date) {
    return memory::parseUtcText(std::string(date) + "T00:00:00.000Z").value() / 86'400'000;
}

// Default masterCount is 2. A failed load records a non-fatal failure and yields an empty report,
// so the following checks fail instead of crashing.
ProgressReport load(Database& db, std::int64_t today, int masterCount = 2) {
    auto report = loadProgress(db, masterCount, today);
    EXPECT_TRUE(report) << report.message();
    return report ? *report : ProgressReport{};
}

// Renders each row as "label: n n …\n", e.g. 单选 with counts {1, 2} gives "单选: 1 2\n", so a
// mismatch shows both whole tables.
std::string countsText(const std::vector<ClassCounts>& groups) {
    std::string out;
    for (const ClassCounts& g : groups) {
        out += g.label + ":";
        for (auto n : g.counts) out += " " + std::to_string(n);
        out += "\n";
    }
    return out;
}

}  // namespace

// The cases sit on the class boundaries: stability 21 is mastered but 20.99 is not. A question
// that was ever forgotten stays in the 错题本 while sinceForgot is below masterCount (2 here).
TEST(ProgressStatistics, PutsEveryQuestionInExactlyOneClass) {
    useZone("UTC0");
    struct Case {
        const char* label;
        bool answered;
        double stability;
        bool everForgot;
        int sinceForgot;
        ProgressClass expected;
    };
    const Case cases[] = {
        {"no history", false, 0, false, 0, kUnseen},
        {"answered, never wrong", true, 5, false, 3, kLearning},
        {"just short of mastered", true, 20.99, false, 1, kLearning},
        {"stable enough", true, 21, false, 1, kMastered},
        {"stable but still in the 错题本", true, 30, true, 1, kWrongBook},
        {"stable and out of the 错题本", true, 30, true, 2, kMastered},
        {"wrong last", true, 3, true, 0, kWrongBook},
        {"out of the 错题本, not stable", true, 3, true, 2, kLearning},
    };
    BankFixture bank;
    std::array<std::int64_t, kProgressClassCount> single{}, multiple{}, inOutline{}, noOutline{};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Type alternates 0/1 and every third case (0, 3, 6) has no outline, so both groupings mix
        // classes; the expected arrays are tallied with the same rules.
        const int type = static_cast<int>(i % 2);
        const std::int64_t id = bank.add({i % 3 == 0 ? "" : "甲", type, c.label, {"a", "b"}, "A", ""});
        // Unanswered questions get no memory state and must land in kUnseen.
        if (c.answered) keep(*bank.db, id, c.stability, c.everForgot, c.sinceForgot, "2026-04-01");
        ++(type == 0 ? single : multiple)[c.expected];
        ++(i % 3 == 0 ? noOutline : inOutline)[c.expected];
    }
    const ProgressReport report = load(*bank.db, dayOf("2026-03-10"));

    // The expected row order is 单选 before 多选, and the empty outline before 甲.
    std::vector<ClassCounts> byType{{"单选", single}, {"多选", multiple}};
    std::vector<ClassCounts> byOutline{{"", noOutline}, {"甲", inOutline}};
    EXPECT_EQ(countsText(report.byType), countsText(byType));
    EXPECT_EQ(countsText(report.byOutline), countsText(byOutline));

    // A stricter rule keeps the question with two right answers since its miss in the 错题本.
    const ProgressReport strict = load(*bank.db, dayOf("2026-03-10"), 3);
    std::int64_t wrongBook = 0;
    for (const ClassCounts& g : strict.byType) wrongBook += g.counts[kWrongBook];
    // With masterCount 3 the 错题本 holds four questions: sinceForgot 0 and 1 as before, plus the two
    // with sinceForgot 2, since 2 < 3.
    EXPECT_EQ(wrongBook, 4);
}

// Each case puts one answer a millisecond on either side of a local midnight. It must be counted
// on that local date, or not at all when it falls outside the window.
TEST(ProgressStatistics, CountsAnswersOnTheirLocalCalendarDay) {
    struct Case {
        const char* zone;
        const char* utc;
        const char* localDate;  // nullptr: outside the 30 days ending 2026-03-10
        int grade;
    };
    // In CST-8, 2026-03-09T16:00Z is local midnight of 2026-03-10. The window's first day,
    // 2026-02-09, begins at 2026-02-08T16:00Z.
    const Case cases[] = {
        {"CST-8", "2026-03-09T15:59:59.999Z", "2026-03-09", 3},
        {"CST-8", "2026-03-09T16:00:00.000Z", "2026-03-10", 2},
        {"CST-8", "2026-03-10T15:59:59.999Z", "2026-03-10", 1},
        {"CST-8", "2026-03-10T16:00:00.000Z", nullptr, 3},  // tomorrow, local time
        {"CST-8", "2026-02-08T16:00:00.000Z", "2026-02-09", 3},  // the first of the 30 days
        {"CST-8", "2026-02-08T15:59:59.999Z", nullptr, 3},
        // 2026-03-08 has 23 hours in New York: it begins at 05:00 UTC and ends at 04:00.
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-08T04:59:59.999Z", "2026-03-07", 3},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-08T05:00:00.000Z", "2026-03-08", 3},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-09T03:59:59.999Z", "2026-03-08", 1},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-09T04:00:00.000Z", "2026-03-09", 3},
    };
    BankFixture bank;
    const std::int64_t id = bank.add({"", 0, "q", {"a", "b"}, "A", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        useZone(c.zone);
        // Clearing the history makes each report see exactly one answer.
        ASSERT_TRUE(bank.db->execute("delete from 答题记录"));
        append(*bank.db, id, c.grade, c.utc);
        const ProgressReport report = load(*bank.db, dayOf("2026-03-10"));
        ASSERT_EQ(report.answered.size(), static_cast<size_t>(kProgressDays));
        EXPECT_EQ(report.answered.front().day, dayOf("2026-02-09"));
        EXPECT_EQ(report.answered.back().day, dayOf("2026-03-10"));
        std::int64_t total = 0;
        for (const DayAnswers& d : report.answered) {
            total += d.answers;
            if (c.localDate && d.day == dayOf(c.localDate)) {
                EXPECT_EQ(d.answers, 1);
                // Grades 2 and 3 count as right; grade 1 does not.
                EXPECT_EQ(d.right, c.grade >= 2 ? 1 : 0);
            }
        }
        EXPECT_EQ(total, c.localDate ? 1 : 0);
    }
    useZone("UTC0");
}

// a and b tie at three misses. b's answers are appended first, yet a, the lower id, is listed
// first. c's last answer, at 17:00 UTC, is 01:00 the next day in Beijing, and lastDate takes that
// local date even though the answer was right.
TEST(ProgressStatistics, ListsTheMostMissedQuestionsMostMissesFirst) {
    useZone("CST-8");
    BankFixture bank;
    const auto a = bank.add({"", 0, "missed three times", {"a", "b"}, "A", ""});
    const auto b = bank.add({"", 0, "also three, later id", {"a", "b"}, "A", ""});
    const auto c = bank.add({"", 0, "two, then right", {"a", "b"}, "A", ""});
    // Five right answers and no misses, so this question must not be listed.
    const auto never = bank.add({"", 0, "always right", {"a", "b"}, "A", ""});
    for (int i = 0; i < 3; ++i) {
        append(*bank.db, b, 1, "2026-03-0" + std::to_string(i + 1) + "T01:00:00.000Z");
        append(*bank.db, a, 1, "2026-03-0" + std::to_string(i + 1) + "T01:00:00.000Z");
    }
    append(*bank.db, c, 1, "2026-03-01T01:00:00.000Z");
    append(*bank.db, c, 1, "2026-03-02T01:00:00.000Z");
    append(*bank.db, c, 3, "2026-03-05T17:00:00.000Z");  // 2026-03-06 in Beijing
    for (int i = 0; i < 5; ++i) append(*bank.db, never, 3, "2026-03-04T01:00:00.000Z");
    std::vector<std::int64_t> once;
    // Twenty questions missed once fill the rest of the list. The shown entries must be the lowest
    // ids among them, in id order, so the list is cut at kMostMissedShown.
    for (int i = 0; i < 20; ++i) {
        once.push_back(bank.add({"", 0, "once " + std::to_string(i), {"a", "b"}, "A", ""}));
        append(*bank.db, once.back(), 1, "2026-03-02T01:00:00.000Z");
    }

    const ProgressReport report = load(*bank.db, dayOf("2026-03-10"));
    ASSERT_EQ(report.mostMissed.size(), static_cast<size_t>(kMostMissedShown));
    const auto& m = report.mostMissed;
    EXPECT_EQ(m[0].id, a);
    EXPECT_EQ(m[0].misses, 3);
    EXPECT_EQ(m[0].stem, "missed three times");
    EXPECT_EQ(m[0].lastDate, "2026-03-03");
    EXPECT_EQ(m[1].id, b);
    EXPECT_EQ(m[2].id, c);
    EXPECT_EQ(m[2].misses, 2);
    EXPECT_EQ(m[2].lastDate, "2026-03-06");
    for (size_t i = 3; i < m.size(); ++i) EXPECT_EQ(m[i].id, once[i - 3]);
    useZone("UTC0");
}

// The window starts today. A question overdue since 2026-03-01 is counted on today, so index 0
// holds 2, and 2026-04-08 is index 29, the last day.
TEST(ProgressStatistics, CountsReviewsDuePerDayWithTheOverdueToday) {
    useZone("UTC0");
    BankFixture bank;
    const char* dues[] = {"2026-03-01", "2026-03-10", "2026-03-11", "2026-04-08", "2026-04-09"};
    // Each question's stem is its due date. None was ever forgotten, so all are learning states
    // that differ only in due date.
    for (const char* due : dues) keep(*bank.db, bank.add({"", 0, due, {"a", "b"}, "A", ""}), 3, false, 1, due);

    const ProgressReport report = load(*bank.db, dayOf("2026-03-10"));
    ASSERT_EQ(report.due.size(), static_cast<size_t>(kProgressDays));
    EXPECT_EQ(report.due.front().day, dayOf("2026-03-10"));
    EXPECT_EQ(report.due.back().day, dayOf("2026-04-08"));
    std::vector<std::int64_t> expected(kProgressDays, 0);
    expected[0] = 2;   // overdue and today
    expected[1] = 1;
    expected[29] = 1;  // 2026-04-09 lies beyond
    std::vector<std::int64_t> counted;
    for (const DueDay& d : report.due) counted.push_back(d.due);
    EXPECT_EQ(counted, expected);
}
