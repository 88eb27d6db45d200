/*
 * Steps through the outlines query and collects its first column row by row; a failure to prepare
 * or step returns that status instead of a partial list.
 */
#include "settings/BankOutlines.h"

namespace bramel {

Result<std::vector<std::string>> bankOutlines(Database& db) {
    auto st = Statement::prepare(db, statements::kOutlines);
    if (!st) return st.status();
    std::vector<std::string> outlines;
    for (;;) {
        auto row = st->step();
        if (!row) return row.status();
        if (!*row) break;
        outlines.emplace_back(st->columnText(0));
    }
    return outlines;
}

}  // namespace bramel
