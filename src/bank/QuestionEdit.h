#pragma once
// One question edited by hand, or added, in the bank window: the texts as typed are
// checked like an import row and written in one statement. An answer naming an empty
// option, a choice answer without option letters or a true/false answer that is no
// judgement word is refused with the reason. Changing the answer of an answered
// question clears its 答题状态 (the last answer was judged against the old one); its
// record and flags stay.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/Status.h"
#include "store/Database.h"

namespace bramel {

struct QuestionDraft {
    int type = 0;  // 题型 0..3
    std::string outline;      // 纲要
    std::string stem;         // 题干
    std::array<std::string, 6> options;  // A..F
    std::string answer;       // 答案
    std::string explanation;  // 解析
};

// The draft as it would be stored: a choice answer in half-width upper-case letters
// (a multiple-choice one in A..F order, each once), a true/false one as `rightWord` or
// `wrongWord`, options only for choice questions; or why it cannot be.
Result<QuestionDraft> checkedQuestion(const QuestionDraft& draft, const std::string& rightWord,
                                      const std::string& wrongWord);

// The stored question `id` as a draft; fails when it is gone.
Result<QuestionDraft> loadQuestion(Database& db, std::int64_t id);

// Writes a checked draft over question `id`, or appends it when `id` is 0; returns its id.
Result<std::int64_t> saveQuestion(Database& db, std::int64_t id, const QuestionDraft& checked);

}  // namespace bramel
