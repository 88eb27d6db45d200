/*
 * Computes the figures of a ProgressReport from the database through prepared statements: answers
 * per day over the last kProgressDays days, per-class counts by type and by outline, the most
 * missed questions, and the reviews due per day ahead. loadProgress runs answersPerDay first and
 * then loadStanding, which fills the classes, the most missed and the due days into the same
 * report; loadDayAnswers and loadStanding expose these two halves separately. Every step returns
 * the first failed status and stops there. progressDayTable merges the answered and due days by
 * day number into rows of text.
 */
#include "bank/ProgressStatistics.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "memory/LocalCalendar.h"
#include "settings/DisplaySettings.h"

namespace bramel {
namespace {

using memory::dayText;
using memory::LocalCalendar;

// Looks outlines up by the text the statement holds, without a copy per question.
struct TextHash {
    using is_transparent = void;
    // With is_transparent here and std::equal_to<> on the map, find accepts the string_view from
    // the column directly; a std::string is built only when an outline is new.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Pre-fills one zero entry per day, oldest first, and then assigns the result rows to them in
// order, so the query must yield one row per range of dayRanges in the same order; if it yields
// fewer rows, the remaining days keep zero.
Result<std::vector<DayAnswers>> answersPerDay(Database& db, std::int64_t today) {
    std::vector<DayAnswers> days;
    // For example, today 20000 with kProgressDays 30 gives the days 19971 through 20000.
    for (std::int64_t day = today - kProgressDays + 1; day <= today; ++day) days.push_back({day, 0, 0});
    const std::string ranges = dayRanges(today);
    auto st = Statement::prepare(db, statements::kAnswersPerDay);
    if (!st) return st.status();
    if (Status s = st->bind(1, Value(ranges)); !s) return s;
    for (DayAnswers& day : days) {
        auto row = st->step();
        if (!row) return row.status();
        if (!row.value()) break;
        day.answers = st->columnInt(0);
        day.right = st->columnInt(1);
    }
    return days;
}

// The order of the tests decides the class: everForgot with sinceForgot 2 and masterCount 3 is
// kWrongBook even at stability 50; at sinceForgot 3 the question has left the book and is judged
// by stability.
ProgressClass classOf(bool everForgot, std::int64_t sinceForgot, double stability, int masterCount) {
    if (everForgot && sinceForgot < masterCount) return kWrongBook;
    if (stability >= kMasteredStability) return kMastered;
    return kLearning;
}

// Walks the questions and the memory states side by side, both in id order, so that a
// large bank costs two plain reads and no lookup per question.
Status countClasses(Database& db, int masterCount, ProgressReport& report) {
    auto questions = Statement::prepare(db, statements::kQuestionGroups);
    if (!questions) return questions.status();
    auto states = Statement::prepare(db, statements::kMemoryClasses);
    if (!states) return states.status();
    std::map<std::int64_t, ClassCounts> types;
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> outlineAt;
    // stateReady false means the states are used up; stateId holds the id of the state row the
    // statement currently stands on.
    bool stateReady = false;
    std::int64_t stateId = 0;
    const auto nextState = [&]() -> Status {
        auto row = states->step();
        if (!row) return row.status();
        stateReady = row.value();
        stateId = stateReady ? states->columnInt(0) : 0;
        return Status::Ok();
    };
    if (Status s = nextState(); !s) return s;
    for (;;) {
        auto row = questions->step();
        if (!row) return row.status();
        if (!row.value()) break;
        const std::int64_t id = questions->columnInt(0);
        // Skips states whose id is below the current question's, which belong to no question in
        // the bank; this works only because both statements return rows in ascending id.
        while (stateReady && stateId < id)
            if (Status s = nextState(); !s) return s;
        ProgressClass which = kUnseen;
        // A question with no state row of its own id stays kUnseen.
        if (stateReady && stateId == id)
            which = classOf(states->columnInt(1) != 0, states->columnInt(2), states->column(3).toReal(), masterCount);

        const std::int64_t type = questions->columnInt(1);
        // A std::map keyed by type code, so byType comes out sorted by code when copied below.
        ClassCounts& byType = types[type];
        ++byType.counts[which];
        const std::string_view outline = questions->columnText(2);
        auto at = outlineAt.find(outline);
        if (at == outlineAt.end()) {
            // outlineAt maps an outline's text to its index in byOutline, which keeps the outlines
            // in the order they first occur.
            at = outlineAt.emplace(std::string(outline), report.byOutline.size()).first;
            report.byOutline.push_back({std::string(outline), {}});
        }
        ++report.byOutline[at->second].counts[which];
    }
    for (auto& [type, counts] : types) {
        // A code with no entry in kTypeNames is labelled with its number as text, for example "9".
        counts.label = type >= 0 && type < static_cast<std::int64_t>(kTypeNames.size())
                           ? kTypeNames[static_cast<size_t>(type)]
                           : std::to_string(type);
        report.byType.push_back(std::move(counts));
    }
    return Status::Ok();
}

// The limit bound is kMostMissedShown; the last answer time in column 2 becomes a local day text
// through calendar.dayOf, and the raw text is kept when it cannot be read as one.
Result<std::vector<MissedQuestion>> mostMissed(Database& db, LocalCalendar& calendar) {
    auto st = Statement::prepare(db, statements::kMostMissed);
    if (!st) return st.status();
    if (Status s = st->bind(1, Value(kMostMissedShown)); !s) return s;
    std::vector<MissedQuestion> out;
    for (;;) {
        auto row = st->step();
        if (!row) return row.status();
        if (!row.value()) break;
        const std::string last(st->columnText(2));
        const auto lastDay = calendar.dayOf(last);
        out.push_back({st->columnInt(0), st->columnInt(1), lastDay ? dayText(*lastDay) : last,
                       std::string(st->columnText(3))});
    }
    return out;
}

// dayAt maps each window day's text to its index; the query is bound with the text of the first
// day past the window as its upper bound.
Result<std::vector<DueDay>> duePerDay(Database& db, std::int64_t today) {
    std::vector<DueDay> days;
    std::unordered_map<std::string, size_t> dayAt;
    for (std::int64_t day = today; day < today + kProgressDays; ++day) {
        dayAt.emplace(dayText(day), days.size());
        days.push_back({day, 0});
    }
    auto rows = db.rows(statements::kDuePerDay, {Value(dayText(today + kProgressDays))});
    if (!rows) return rows.status();
    const std::string todayText = dayText(today);
    for (const auto& row : *rows) {
        // Overdue is due today, compared as 今日复习 compares: as text.
        const std::string date = row[0].toText();
        if (date < todayText) days.front().due += row[1].toInt();
        else if (auto it = dayAt.find(date); it != dayAt.end()) days[it->second].due += row[1].toInt();
    }
    return days;
}

// "66.7%": right per answered to one decimal, as the count views write it.
std::string percentText(std::int64_t right, std::int64_t answered) {
    // No answers gives empty text, which the day table shows as an empty cell; right 2 of answered
    // 3 gives "66.7%".
    if (answered <= 0) return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", 100.0 * static_cast<double>(right) / static_cast<double>(answered));
    return buffer;
}

}  // namespace

// Each day's start from calendar.startOf, in milliseconds, becomes UTC text, and its end is the
// next day's start, so neighbouring ranges touch without a gap; the result reads
// [["s1","e1"],["s2","e2"],...], with no comma before the first pair.
std::string dayRanges(std::int64_t today) {
    LocalCalendar calendar;
    const auto utc = [&](std::int64_t day) {
        return memory::utcText(memory::Clock::time_point(std::chrono::milliseconds(calendar.startOf(day))));
    };
    std::string ranges = "[";
    for (std::int64_t day = today - kProgressDays + 1; day <= today; ++day)
        ranges += std::string(day > today - kProgressDays + 1 ? "," : "") + "[\"" + utc(day) + "\",\"" + utc(day + 1) + "\"]";
    return ranges + "]";
}

Result<std::vector<DayAnswers>> loadDayAnswers(Database& db, std::int64_t today) { return answersPerDay(db, today); }

// Appends to report.byType and report.byOutline rather than replacing them, so it expects a report
// whose lists are empty; on failure the report may already hold some of the lists.
Status loadStanding(Database& db, int masterCount, std::int64_t today, ProgressReport& report) {
    LocalCalendar calendar;
    if (Status s = countClasses(db, masterCount, report); !s) return s;
    auto missed = mostMissed(db, calendar);
    if (!missed) return missed.status();
    report.mostMissed = std::move(*missed);
    auto due = duePerDay(db, today);
    if (!due) return due.status();
    report.due = std::move(*due);
    return Status::Ok();
}

Result<ProgressReport> loadProgress(Database& db, int masterCount, std::int64_t today) {
    ProgressReport report;
    auto answered = answersPerDay(db, today);
    if (!answered) return answered.status();
    report.answered = std::move(*answered);
    if (Status s = loadStanding(db, masterCount, today, report); !s) return s;
    return report;
}

Result<ProgressReport> loadProgress(Database& db, int masterCount) {
    return loadProgress(db, masterCount, LocalCalendar().today());
}

// Rows are keyed by day in a std::map, so they come out sorted by day, and today, present in both
// answered and due, shares one row: 30 + 30 − 1 = 59 rows.
std::vector<std::vector<std::string>> progressDayTable(const ProgressReport& report) {
    std::map<std::int64_t, std::vector<std::string>> rows;
    const auto rowOf = [&](std::int64_t day) -> std::vector<std::string>& {
        auto& row = rows[day];
        if (row.empty()) row = {dayText(day), "", "", "", ""};
        return row;
    };
    for (const DayAnswers& d : report.answered) {
        auto& row = rowOf(d.day);
        row[1] = std::to_string(d.answers);
        row[2] = std::to_string(d.right);
        row[3] = percentText(d.right, d.answers);
    }
    for (const DueDay& d : report.due) rowOf(d.day)[4] = std::to_string(d.due);
    std::vector<std::vector<std::string>> out;
    for (auto& [day, row] : rows) out.push_back(std::move(row));
    return out;
}

}  // namespace bramel
