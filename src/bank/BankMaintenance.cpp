/*
 * Holds the maintenance commands' rules and runs their statements on the bank. The rule tells the
 * window what to ask before a command, whether to close and reopen the grid around it, and what to
 * say afterwards. run performs the command itself and returns the first failure. The window asks
 * for the rule first, confirms, runs the command, then handles the grid as the rule says.
 */
#include "bank/BankMaintenance.h"

#include <vector>

#include "memory/AnswerHistory.h"

namespace bramel {

const BankCommandRule& BankMaintenance::rule(BankCommand command) {
    // The rules are function-local statics, so the references returned stay valid for the whole
    // program.
    static const BankCommandRule emptyBank{"确认清空题库吗？", GridAfter::Reopen, nullptr};
    static const BankCommandRule deleteCurrent{"删除？", GridAfter::Reopen, nullptr};
    static const BankCommandRule deleteEssays{"删除全部问答题？", GridAfter::Reopen, nullptr};
    static const BankCommandRule clearFlags{nullptr, GridAfter::Reopen, nullptr};
    static const BankCommandRule stripPrefixes{"将删除A-F选项字段前两个字符，确认？", GridAfter::ReopenUnfiltered,
                                               "已处理！"};
    static const BankCommandRule optionCounts{nullptr, GridAfter::Unchanged, "已更新!"};
    // Asked by the window, which names the number of answers (answerHistoryConfirmation).
    static const BankCommandRule clearHistory{nullptr, GridAfter::Unchanged, nullptr};
    switch (command) {
    case BankCommand::EmptyBank: return emptyBank;
    case BankCommand::DeleteCurrent: return deleteCurrent;
    case BankCommand::DeleteEssays: return deleteEssays;
    // The three flag-clearing commands share one rule: no question asked and the grid reopened.
    case BankCommand::ClearDrillRecord:
    case BankCommand::ClearFavourites:
    case BankCommand::ClearMarks: return clearFlags;
    case BankCommand::StripOptionPrefixes: return stripPrefixes;
    case BankCommand::UpdateOptionCounts: return optionCounts;
    case BankCommand::ClearAnswerHistory: return clearHistory;
    }
    // Reached only by a value outside the enum.
    return clearFlags;
}

// For example, 42 answers give "清除全部 42 条答题历史…".
std::string BankMaintenance::answerHistoryConfirmation(std::int64_t answers) {
    return "清除全部 " + std::to_string(answers) + " 条答题历史及由此得出的记忆状态？题目与刷题记录不受影响。";
}

Status BankMaintenance::run(Database& db, BankCommand command, std::int64_t currentId) {
    // Runs the SQL texts of a list in order and returns at the first failure; statements that
    // already ran are not undone.
    const auto runAll = [&db](const auto& sqls) {
        for (const char* sql : sqls)
            if (Status s = db.execute(sql); !s) return s;
        return Status::Ok();
    };
    switch (command) {
    case BankCommand::EmptyBank: return db.execute(statements::kEmptyBank);
    // Only this command uses currentId; a value of 0 deletes no row with a real id.
    case BankCommand::DeleteCurrent: return db.execute(statements::kDeleteById, {Value(currentId)});
    case BankCommand::DeleteEssays: return db.execute(statements::kDeleteEssays);
    case BankCommand::ClearDrillRecord: return db.execute(statements::kClearDrillRecord);
    case BankCommand::ClearFavourites: return db.execute(statements::kClearFavourites);
    case BankCommand::ClearMarks: return db.execute(statements::kClearMarks);
    case BankCommand::StripOptionPrefixes: return runAll(statements::kStripOptionPrefixes);
    case BankCommand::UpdateOptionCounts: return runAll(statements::kOptionCounts);
    case BankCommand::ClearAnswerHistory: return memory::clearAnswerHistory(db);
    }
    // Reached only by a value outside the enum, which does nothing.
    return Status::Ok();
}

}  // namespace bramel
