#pragma once
// The spreadsheet import: one question per sheet row of the active sheet, the question
// type derived from the cells. The file is read first (ImportPlan.h), then written as
// read. The writing (the optional emptying included) is one transaction: on any failure
// the bank is exactly as it was before.
#include <functional>
#include <string>

#include "bank/ImportPlan.h"
#include "store/Database.h"

namespace bramel {

struct ImportOptions {
    bool emptyFirst = false;          // "导入前是否删除现存所有记录？" answered Yes
    // 更新已有题目: a question whose type and trimmed stem match one in the bank updates
    // that one (BankMatch.h); the others are appended. Not together with emptyFirst.
    bool updateExisting = false;
    std::string rightWord = "对";     // judgement words in force (settings' RightError)
    std::string wrongWord = "错";
    // Called with the running number of the question (sheet row - 1) as rows are read:
    // every 100 rows and once at the end, so a window can repaint without slowing down.
    std::function<void(int runningNumber)> progress;
};

struct ImportReport {
    bool ok = false;
    int imported = 0;     // questions written (appended or updated), when ok
    // With updateExisting: of `imported`, the questions appended, and those updated; the
    // questions that matched one already the same were left alone (not counted).
    int appended = 0;
    int updated = 0;
    int unchanged = 0;
    bool wasUpdate = false;
    // Sheet row of the failure; 0: the file could not be read as a workbook; -1: the
    // bank refused to start the import (no row was written, nothing changed).
    int failedRow = 0;
    std::string reason;   // why, in words for the user

    // "已成功导入 N 条记录！" (after an update followed by the new, updated and unchanged
    // counts), "在导入到第R行时发生错误，请检查!！" + "\n" + reason, or for failedRow -1
    // "导入失败：" + reason.
    std::string message() const;

    static ImportReport failed(int row, std::string reason);
    // The file at the path is no workbook we can read (`why`, from the reader): row 0.
    static ImportReport unreadable(const std::string& why);
};

// Writes `plan`'s questions (never its unreadable ones, which the caller chose to skip)
// with `options`; the report's failed row is the position of the question the bank refused.
ImportReport applyImport(Database& db, const ImportPlan& plan, const ImportOptions& options);

// Reads the workbook, stopping at the first row the rules cannot read, and writes it.
ImportReport importQuestions(Database& db, const std::string& workbookPath, const ImportOptions& options);

}  // namespace bramel
