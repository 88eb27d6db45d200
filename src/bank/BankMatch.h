#pragma once
// Which questions of an import already stand in the bank, for 更新已有题目: a question
// matches a bank question of the same type whose stem is the same after trimming
// blanks. Where several share type and stem, they pair off in order: the first read
// with the bank's first (lowest id), and so on; the rest are new.
#include <cstdint>
#include <vector>

#include "bank/ImportPlan.h"
#include "store/Database.h"

namespace bramel {

struct BankMatch {
    // By index into the plan's questions: the id of the bank question it updates, 0
    // when it is new.
    std::vector<std::int64_t> ids;
    // By the same index: whether a matched question differs from the bank's in its
    // outline, options, answer or explanation (an empty field and a NULL one are the same).
    std::vector<bool> changed;
    int appended = 0;
    int updated = 0;
    int unchanged = 0;
};

// Reads the bank once, in id order.
Result<BankMatch> matchBank(Database& db, const ImportPlan& plan);

}  // namespace bramel
