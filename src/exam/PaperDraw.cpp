/*
 * Draws a paper under one read transaction. candidatesOf runs the exam-candidates query and sorts
 * the ids into four pools by type, and drawPaper first checks that every pool holds enough. It
 * then picks ids with an mt19937_64 seeded once, through uniformBelow, and fillQuestions reads all
 * their texts in one query. The same generator then makes shuffle schemes for choice questions
 * with no fitting stored scheme. The order of draws is therefore part of what a seed means: types
 * 0 to 3 in turn, then schemes in paper order. availableQuestions reuses candidatesOf for the pool
 * sizes only.
 */
#include "exam/PaperDraw.h"

#include <chrono>
#include <limits>
#include <unordered_map>

#include "drill/DrillRules.h"
#include "settings/DisplaySettings.h"
#include "store/Statements.h"

namespace bramel {
namespace {

using Candidates = std::array<std::vector<std::int64_t>, 4>;

Result<Candidates> candidatesOf(Database& db, const ExamSettings& settings, const DisplaySettings& display) {
    statements::MemoryScope memory;
    memory.masterCount = display.masterCount;
    const BoundStatement select = statements::examCandidates(settings.scope, settings.chapters, memory);
    auto statement = Statement::prepare(db, select.sql);
    if (!statement) return statement.status();
    if (Status s = statement->bind(select.params); !s) return s;
    Candidates out;
    for (;;) {
        auto row = statement->step();
        if (!row) return row.status();
        if (!*row) break;
        // Column 1 gives the type and so the pool, column 0 the question's id; ids keep the order
        // the query returns them in.
        out[static_cast<size_t>(statement->columnInt(1))].push_back(statement->columnInt(0));
    }
    return out;
}

// {3, 7} becomes "[3,7]" and an empty list "[]", bound as a single text parameter.
std::string jsonArray(const std::vector<std::int64_t>& ids) {
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

// The questions' texts, in the order of `ids`.
Status fillQuestions(Database& db, const std::vector<std::int64_t>& ids, std::vector<PaperQuestion>& out) {
    auto statement = Statement::prepare(db, statements::kExamQuestionsOfIds);
    if (!statement) return statement.status();
    if (Status s = statement->bind(1, Value(jsonArray(ids))); !s) return s;
    std::unordered_map<std::int64_t, size_t> at;
    // Rows may come back in any order, so each id is mapped to its place; `out` must already hold
    // one entry per id in the same order. at.at throws std::out_of_range for an id that is not in
    // the list.
    for (size_t i = 0; i < ids.size(); ++i) at.emplace(ids[i], i);
    const auto text = [&](int column) { return std::string(statement->columnText(column)); };
    for (;;) {
        auto row = statement->step();
        if (!row) return row.status();
        if (!*row) break;
        PaperQuestion& q = out[at.at(statement->columnInt(0))];
        q.outline = text(1);
        q.stem = text(3);
        // Columns 4 to 9 are options A to F; column 2 is not read.
        for (int k = 0; k < 6; ++k) q.options[static_cast<size_t>(k)] = text(4 + k);
        q.answer = text(10);
        q.explanation = text(11);
        // The stored scheme is taken as is; drawPaper decides afterwards whether it is kept.
        q.scheme = text(12);
    }
    return Status::Ok();
}

// The drill's kind of scheme (one single cycle, so every option leaves its place),
// drawn with our own picks: the library's distributions may differ between machines.
std::string paperScheme(int count, std::mt19937_64& random) {
    // Digits "1" to `count`, e.g. "1234" for four options; a count of 0 gives an empty scheme.
    std::string scheme;
    for (int i = 1; i <= count; ++i) scheme += static_cast<char>('0' + i);
    // The partner index is drawn below i, never equal to it, which yields one single cycle, so no
    // option keeps its place. For a count of 1 the loop does not run and the scheme stays "1".
    for (int i = count - 1; i >= 1; --i)
        std::swap(scheme[static_cast<size_t>(i)], scheme[uniformBelow(random, static_cast<std::uint64_t>(i))]);
    return scheme;
}

}  // namespace

std::uint64_t newPaperSeed() {
    std::random_device device;
    // Two random_device words and the clock's tick count are mixed into a generator, whose first
    // pick is reduced below 10^9.
    std::mt19937_64 mixed((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                          static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return uniformBelow(mixed, 1000000000);
}

std::uint64_t uniformBelow(std::mt19937_64& random, std::uint64_t bound) {
    // Values past the last whole multiple of `bound` would favour the small results.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
    for (;;) {
        const std::uint64_t value = random();
        if (value < limit) return value % bound;
    }
}

Result<std::array<int, 4>> availableQuestions(Database& db, const ExamSettings& settings,
                                              const DisplaySettings& display) {
    auto candidates = candidatesOf(db, settings, display);
    if (!candidates) return candidates.status();
    std::array<int, 4> out{};
    for (size_t t = 0; t < 4; ++t) out[t] = static_cast<int>((*candidates)[t].size());
    return out;
}

Result<Paper> drawPaper(Database& db, const ExamSettings& settings, std::uint64_t seed,
                        const DisplaySettings& display) {
    // A question deleted between finding the candidates and reading the drawn ones would
    // leave its place on the paper blank. One read also keeps the pages the first
    // selection brought in for the second.
    auto reading = Transaction::beginReading(db);
    // The transaction held in `reading` stays open until the function returns, covering both
    // queries.
    if (!reading) return reading.status();
    auto candidates = candidatesOf(db, settings, display);
    if (!candidates) return candidates.status();
    std::string shortOf;
    for (size_t t = 0; t < 4; ++t) {
        const size_t have = (*candidates)[t].size();
        // Every type is checked before returning, so the message lists each short type, joined by
        // "；".
        if (have < static_cast<size_t>(settings.counts[t]))
            shortOf += std::string(shortOf.empty() ? "" : "；") + kTypeNames[t] + "题要 " +
                       std::to_string(settings.counts[t]) + " 道，只有 " + std::to_string(have) + " 道";
    }
    if (!shortOf.empty()) return Status::Error("可抽的题目不够：" + shortOf + "。");

    Paper paper;
    paper.seed = seed;
    // Seeded once here; every later pick and scheme draws from this generator in a fixed order.
    std::mt19937_64 random(seed);
    std::vector<std::int64_t> ids;
    for (size_t t = 0; t < 4; ++t) {
        // The first `count` places of a Fisher-Yates shuffle: a random pick without repeats.
        std::vector<std::int64_t>& pool = (*candidates)[t];
        const size_t count = static_cast<size_t>(settings.counts[t]);
        for (size_t i = 0; i < count; ++i) {
            // With a pool of 5 and a count of 2, the first pick swaps index 0 with one of 0–4 and
            // the second swaps index 1 with one of 1–4. The size check above keeps pool.size() - i
            // at 1 or more.
            std::swap(pool[i], pool[i + uniformBelow(random, pool.size() - i)]);
            ids.push_back(pool[i]);
            PaperQuestion q;
            q.id = pool[i];
            q.type = static_cast<int>(t);
            q.points = settings.points[t];
            paper.questions.push_back(std::move(q));
        }
    }
    // ids and paper.questions were pushed together, giving the matching order fillQuestions
    // requires.
    if (Status s = fillQuestions(db, ids, paper.questions); !s) return s;

    for (PaperQuestion& q : paper.questions) {
        const bool choice = q.type == drill::kSingleChoice || q.type == drill::kMultipleChoice;
        const int options = drill::optionCount(q.options[3], q.options[4], q.options[5]);
        // With shuffling off, or for a non-choice question, the scheme is cleared so options stand
        // in stored order. A stored scheme that fits is kept, and only the remaining questions
        // take draws from the generator.
        if (!display.shuffleOptions || !choice) q.scheme.clear();
        else if (!drill::schemeFits(q.scheme, options)) q.scheme = paperScheme(options, random);
    }
    return paper;
}

}  // namespace bramel
