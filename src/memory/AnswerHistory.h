#pragma once
// The answer history (table 答题记录) and the memory state kept from it per question
// (table 记忆状态). Every judged answer, from the drill or any later kind of practice,
// comes here through recordAnswer, inside the transaction that writes its judgement, so
// the history, the state and the judgement are written together or not at all. The
// state is always what rebuildMemory would make of the history.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Status.h"
#include "memory/LocalCalendar.h"
#include "memory/QuestionMemory.h"
#include "store/Database.h"

namespace bramel::memory {

// 来源 of an answer.
inline constexpr int kFromDrill = 0;
inline constexpr int kFromExam = 1;

struct JudgedAnswer {
    std::int64_t questionId = 0;       // 题号
    int grade = kKnew;                 // 评分, 1..4
    std::optional<std::string> input;  // 输入: the stored letters or word given
    std::optional<std::int64_t> millis;// 用时: from showing the question to its judgement
    int source = kFromDrill;           // 来源
    Clock::time_point at = Clock::now();
};

// Appends `answer` to the history and brings its question's memory state up to date
// with target retention `retention`. Runs no transaction of its own: the caller's
// transaction holds it together with the judgement. Fails with the database's message.
Status recordAnswer(Database& db, const JudgedAnswer& answer, double retention = kDefaultRetention);

// The kept memory of question `id`; nothing when it has no history.
Result<std::optional<QuestionMemory>> memoryOf(Database& db, std::int64_t id);

// Makes every memory state again from the history, in one transaction (after the
// target retention changed, or to check the kept states).
Status rebuildMemory(Database& db, double retention = kDefaultRetention);

// The number of answers in the history.
Result<std::int64_t> answerCount(Database& db);

// Empties the history and every memory state, in one transaction.
Status clearAnswerHistory(Database& db);

// One question's kept memory, as listed.
struct MemoryLine {
    std::int64_t questionId = 0;
    QuestionMemory memory;
    std::string lastDate;  // 上次 as a local date
    std::string dueDate;   // 到期
};
// Every question with history, by 题号; with `dueOnly` only those due today or before,
// the most forgotten first.
Result<std::vector<MemoryLine>> listMemory(Database& db, bool dueOnly);

}  // namespace bramel::memory
