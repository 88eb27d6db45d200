#include "bank/ImportCheck.h"

#include <map>

#include "bank/ImportRules.h"
#include "bank/QuestionSource.h"

namespace bramel {
namespace {

bool blank(const std::optional<std::string_view>& option) {
    return !option || ImportRules::trimmed(*option).empty();
}

std::vector<std::string> choiceWarnings(const ImportedQuestion& q) {
    std::vector<std::string> out;
    bool namesAnOption = false;
    std::string emptyNamed;
    for (char c : q.answer) {
        if (c < 'A' || c > 'F') continue;
        namesAnOption = true;
        if (blank(q.options[static_cast<size_t>(c - 'A')]) && emptyNamed.find(c) == std::string::npos) emptyNamed += c;
    }
    if (!namesAnOption) out.push_back("选择题的答案“" + q.answer + "”中没有选项字母 A～F");
    for (char c : emptyNamed) out.push_back(std::string("答案中的 ") + c + " 指向空选项");
    return out;
}

// "[对][正确]" as "对 正确".
std::string wordsOf(std::string_view pattern) {
    std::string out;
    for (char c : pattern.substr(1, pattern.size() - 2)) {
        if (c == ']') out += ' ';
        else if (c != '[') out += c;
    }
    return out;
}

}  // namespace

ImportCheck checkImport(const std::string& path, const std::string& rightWord, const std::string& wrongWord,
                        bool skipUnreadable) {
    ImportCheck check;
    auto source = QuestionSource::open(path);
    if (!source) {
        check.outcome = ImportReport::unreadable(source.message());
        return check;
    }
    check.fromDocument = (*source)->isDocument();
    check.unreadable = (*source)->unreadable();
    ImportSheet sheet((*source)->sheet(), rightWord, wrongWord);
    // Stems by their trimmed text: views into the workbook, which outlives the walk.
    std::map<std::string_view, int> firstRowOfStem;
    while (sheet.next()) {
        auto question = sheet.question();
        if (!question) {
            check.outcome = ImportReport::failed(sheet.row(), question.message());
            return check;
        }
        CheckedRow row;
        row.row = (*source)->placeOf(sheet.row());
        row.warnings = (*source)->documentWarnings(sheet.row());
        row.type = question->type;
        row.answer = question->answer;
        for (const auto& option : question->options) row.optionCount += blank(option) ? 0 : 1;
        const std::string_view column3 = ImportRules::trimmed(sheet.cells()[2]);
        if (row.type == 0 || row.type == 1) {
            if (row.answer != column3 && ImportRules::optionLetters(column3))
                row.warnings.push_back("答案已规范为 " + row.answer);
            for (std::string& warning : choiceWarnings(*question)) row.warnings.push_back(std::move(warning));
        }
        if (row.type == 3 && ImportRules::looksLikeJudgement(column3))
            row.warnings.push_back("答案“" + std::string(column3) + "”像判断题的答案，却不是导入认得的判断词（" +
                                   wordsOf(ImportRules::kTruePattern) + " / " + wordsOf(ImportRules::kFalsePattern) +
                                   "），这一行会成为问答题");
        const std::string_view stem = ImportRules::trimmed(question->stem);
        if (!stem.empty()) {
            const auto [first, isNew] = firstRowOfStem.emplace(stem, row.row);
            if (!isNew)
                row.warnings.push_back("题干与第" + std::to_string(first->second) + (check.fromDocument ? "段" : "行") + "相同");
        }
        check.warningCount += static_cast<int>(row.warnings.size());
        check.rows.push_back(std::move(row));
    }
    if (!check.unreadable.empty() && !skipUnreadable) {
        check.outcome = ImportReport::failed(-1, "文档中有 " + std::to_string(check.unreadable.size()) +
                                                     " 道无法识别的题目，什么也不会导入：\n" + (*source)->unreadableList());
        check.outcome.unreadableQuestions = check.unreadable;
        return check;
    }
    check.outcome.ok = true;
    check.outcome.imported = sheet.rowsRead();
    check.outcome.unreadableQuestions = check.unreadable;
    return check;
}

}  // namespace bramel
