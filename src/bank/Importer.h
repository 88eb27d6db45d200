#pragma once
// The import: one question per sheet row of the active sheet, or per question of a
// document (QuestionSource.h), the question type derived from the cells. The whole import (the optional emptying included) is one
// transaction: on any failure the bank is exactly as it was before.
#include <functional>
#include <string>
#include <vector>

#include "bank/DocumentQuestions.h"
#include "store/Database.h"

namespace bramel {

struct ImportOptions {
    bool emptyFirst = false;          // "导入前是否删除现存所有记录？" answered Yes
    std::string rightWord = "对";     // judgement words in force (settings' RightError)
    std::string wrongWord = "错";
    // A document with questions its rules cannot read is refused unless they may be left out.
    bool skipUnreadable = false;
    // Called with the running number of the question (sheet row - 1) as rows are read:
    // every 100 rows and once at the end, so a window can repaint without slowing down.
    std::function<void(int runningNumber)> progress;
};

struct ImportReport {
    bool ok = false;
    int imported = 0;     // questions appended, when ok
    // Sheet row of the failure (for a document the paragraph); 0: the file could not be
    // read; -1: no row is to blame (the bank cannot be written, the workbook was refused
    // for its size, or a document holds questions its rules cannot read).
    int failedRow = 0;
    bool inDocument = false;  // failedRow is a paragraph
    std::string reason;   // why, in words for the user
    // The document's questions its rules could not read: left out when ok, the reason of
    // the failure otherwise.
    std::vector<UnreadableQuestion> unreadableQuestions;

    // "已成功导入 N 条记录！" (with the number of questions left out, if any), "在导入到
    // 第R行时发生错误，请检查!！" (第R段 for a document) + "\n" + reason, or for failedRow -1
    // "导入失败：" + reason.
    std::string message() const;

    static ImportReport failed(int row, std::string reason);
    // The file at the path is no workbook or document we can read (`why`, from the reader): row 0.
    static ImportReport unreadable(const std::string& why);
};

ImportReport importQuestions(Database& db, const std::string& path, const ImportOptions& options);

}  // namespace bramel
