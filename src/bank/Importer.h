#pragma once
// The import: one question per sheet row of the active sheet, or per question of a
// document (QuestionSource.h), the question type derived from the cells. The file is
// read first (ImportPlan.h), then written as read. The writing (the optional emptying
// included) is one transaction: on any failure the bank is exactly as it was before.
#include <functional>
#include <string>
#include <vector>

#include "bank/DocumentQuestions.h"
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
    // A document with questions its rules cannot read is refused unless they may be left out.
    bool skipUnreadable = false;
    // Called with the running number of the question as they are written: every 100
    // and once at the end, so a window can repaint without slowing down.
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
    // Sheet row of the failure (for a document the paragraph); 0: the file could not be
    // read; -1: no row is to blame (the bank cannot be written, the workbook was refused
    // for its size, or a document holds questions its rules cannot read).
    int failedRow = 0;
    bool inDocument = false;  // failedRow is a paragraph
    std::string reason;   // why, in words for the user
    // The questions the rules could not read: left out when ok, the reason of the
    // failure otherwise.
    std::vector<UnreadableQuestion> unreadableQuestions;

    // "已成功导入 N 条记录！" (after an update followed by the new, updated and unchanged
    // counts; then the number of questions left out, if any), "在导入到第R行时发生错误，
    // 请检查!！" (第R段 for a document) + "\n" + reason, or for failedRow -1 "导入失败：" + reason.
    std::string message() const;

    static ImportReport failed(int row, std::string reason);
    // The file at the path is no workbook or document we can read (`why`, from the reader): row 0.
    static ImportReport unreadable(const std::string& why);
};

// Writes `plan`'s questions (never its unreadable ones, which the caller chose to leave
// out) with `options`; a failure names the position of the question the bank refused.
ImportReport applyImport(Database& db, const ImportPlan& plan, const ImportOptions& options);

// Reads the file, stopping at the first sheet row the rules cannot read and refusing a
// document with unreadable questions unless options.skipUnreadable, and writes it.
ImportReport importQuestions(Database& db, const std::string& path, const ImportOptions& options);

}  // namespace bramel
