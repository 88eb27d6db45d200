#pragma once
// The bank window's maintenance commands: what each asks first, what it runs on the
// bank and what the grid does afterwards. The window only asks, shows and refreshes;
// every command acts on the whole table, not only on the rows a filter shows.
#include <cstdint>
#include <string>

#include "store/Database.h"

namespace bramel {

enum class BankCommand {
    EmptyBank,            // "清空"
    DeleteCurrent,        // "删除" › "当前记录"
    DeleteEssays,         // "删除" › "问答题"
    ClearDrillRecord,     // "清除" › "刷题记录"
    ClearFavourites,      // "清除" › "收藏"
    ClearMarks,           // "清除" › "标记"
    StripOptionPrefixes,  // "清除" › "选项前导字符"
    ClearAnswerHistory,   // "清除" › "答题历史", with the memory states made from it
    UpdateOptionCounts,   // "导出" › "更新全选标识"
};

enum class GridAfter {
    Unchanged,         // the grid is left as it is
    Reopen,            // closed before the command, reopened with its current statement
    ReopenUnfiltered,  // closed before, reopened unfiltered; the filter box keeps its text
};

struct BankCommandRule {
    const char* confirmation;  // asked in the warning box first; nullptr: runs at once
    GridAfter gridAfter;
    const char* message;       // shown when the command is done; nullptr: none
};

inline constexpr const char* kWarningTitle = "警告";

class BankMaintenance {
public:
    static const BankCommandRule& rule(BankCommand command);
    // What "清除" › "答题历史" asks first, naming how many answers it clears.
    static std::string answerHistoryConfirmation(std::int64_t answers);
    // Runs the command's statements one after another; the first failure stops it and
    // what ran before it stays. `currentId` is the question of the grid's current row,
    // used by DeleteCurrent only.
    static Status run(Database& db, BankCommand command, std::int64_t currentId = 0);
};

}  // namespace bramel
