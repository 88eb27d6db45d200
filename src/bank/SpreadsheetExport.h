#pragma once
// The five spreadsheet exports of the bank window: what the grid shows, the import
// template (every question in the import's column order) and three special selections.
// Each writes one sheet, a header row of the field names, then one row per question,
// every cell a text cell; .xlsx when the file name ends in ".xlsx", else .xls.
#include <functional>
#include <string>

#include "base/Status.h"
#include "store/Database.h"

namespace bramel {

enum class ExportKind {
    Grid,              // 表格: the grid's columns and rows under its filter
    Template,          // 导入模板: 纲要,题干,答案,解析,A..F of every question
    FalseJudgements,   // 仅选项错误判断题: true/false questions answered with the word for false
    TrueJudgements,    // 仅选项正确判断题: those answered with the word for true
    AllOptionsChoice,  // 全选多选题: multiple choice whose answer names every option
};

// The file type chosen beside the name in a save dialog, if any.
enum class ChosenType { None, Xls, Xlsx };

struct ExportRequest {
    ExportKind kind = ExportKind::Template;
    std::string fileName;    // as chosen; see exportFileName
    ChosenType chosenType = ChosenType::None;
    std::string gridFilter;  // the grid's filter text (Grid only)
    std::string rightWord;   // the judgement words in force
    std::string wrongWord;
    // Called before the first row and then every few hundred rows with the rows
    // written and the rows to write.
    std::function<void(int done, int total)> progress;
};

// The sheet of the statement exports, and that of the grid export.
inline constexpr const char* kExportSheet = "Bramel";
inline constexpr const char* kGridSheet = "题库管理";
// The message before the reason of a failed export.
inline constexpr const char* kExportFailed = "导出出错!错误提示为：\n";
inline constexpr const char* kExported = "数据已成功导出!";

// The file an export writes: the name as chosen, except that a name without an
// extension gets that of the chosen type (".xls" for the grid export when no type was
// chosen), and the grid export replaces an extension other than .xls and .xlsx by ".xls".
std::string exportFileName(ExportKind kind, const std::string& chosen, ChosenType type = ChosenType::None);

// Writes the export to a new file that takes the name exportFileName(...) only when
// complete; returns the number of questions written. A name that is the bank or the
// settings file is refused with checkExportTarget's message, nothing written. On
// failure (a statement the bank refuses, more rows or a longer text than the format
// holds, a folder that cannot be written, a full disk) nothing is written, an existing
// file is as it was, and the message is kExportFailed followed by the reason.
Result<int> exportSheet(Database& db, const ExportRequest& request);

}  // namespace bramel
