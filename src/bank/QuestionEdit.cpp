/*
 * Turns a question typed by hand into the form the bank stores, and reads a stored question back
 * for editing. `checkedQuestion` normalises the answer and options for the chosen type, or refuses
 * the draft with one reason. `loadQuestion` fills a draft from one row of `kQuestionToEdit`.
 * `saveQuestion` writes a checked draft with the import's insert statement for a new question or
 * the edit statement for an existing one. `saveQuestion` does not re-check anything, so callers
 * pass it only what `checkedQuestion` returned.
 */
#include "bank/QuestionEdit.h"

#include "bank/ImportPlan.h"
#include "bank/ImportRules.h"

namespace bramel {
namespace {

// An option the question does not have is stored empty (NULL), as the bank's own
// fields of true/false and essay questions are.
Value optionValue(const std::string& text, bool choice) { return choice && !text.empty() ? Value(text) : Value(); }

}  // namespace

Result<QuestionDraft> checkedQuestion(const QuestionDraft& draft, const std::string& rightWord,
                                      const std::string& wrongWord) {
    QuestionDraft out = draft;
    // The outline is checked before the stem, so a draft missing both is refused for its outline.
    if (ImportRules::trimmed(out.outline).empty()) return Status::Error("纲要不能为空：导入时空白的纲要会结束导入");
    if (ImportRules::trimmed(out.stem).empty()) return Status::Error("题干不能为空");
    const std::string answer(ImportRules::trimmed(out.answer));
    switch (out.type) {
    case 0:
    case 1: {
        // The letters returned replace the typed answer; a type-0 draft must come out with exactly
        // one letter.
        const auto letters = ImportRules::optionLetters(answer);
        if (!letters) return Status::Error("选择题的答案只能由选项字母 A～F 组成");
        if (out.type == 0 && letters->size() != 1) return Status::Error("单选题的答案须是一个选项字母 A～F");
        out.answer = *letters;
        ImportedQuestion q;
        q.type = out.type;
        q.answer = out.answer;
        // The draft is copied into an import row so the import's own `choiceWarnings` judge it;
        // only the first warning is given as the refusal.
        for (size_t k = 0; k < q.options.size(); ++k) q.options[k] = out.options[k];
        if (const auto warnings = choiceWarnings(q); !warnings.empty()) return Status::Error(warnings.front());
        break;
    }
    case 2:
        if (answer == rightWord || answer == wrongWord) {
            out.answer = answer;
        } else if (ImportRules::isJudgementAnswer(answer)) {
            // An answer in another recognised judgement form is stored as `rightWord` when its
            // bracketed form occurs in `kTruePattern`, and as `wrongWord` otherwise.
            out.answer = std::string(ImportRules::kTruePattern).find("[" + answer + "]") != std::string::npos ? rightWord : wrongWord;
        } else {
            return Status::Error("判断题的答案须是 " + rightWord + " 或 " + wrongWord + "（也认得 对 错 正确 错误 Y N √ ×）");
        }
        // True/false and essay drafts leave with no options, whatever was typed in the option
        // fields.
        out.options = {};
        break;
    case 3:
        out.answer = answer;
        out.options = {};
        break;
    default:
        return Status::Error("未知的题型");
    }
    return out;
}

Result<QuestionDraft> loadQuestion(Database& db, std::int64_t id) {
    auto rows = db.rows(statements::kQuestionToEdit, {Value(id)});
    if (!rows) return rows.status();
    if (rows->empty()) return Status::Error("这道题已不在题库中");
    const auto& r = rows->front();
    QuestionDraft d;
    d.type = static_cast<int>(r[0].toInt());
    d.outline = r[1].toText();
    d.stem = r[2].toText();
    // Columns 3 to 8 of the row are options A to F, so the answer is column 9 and the explanation
    // column 10.
    for (size_t k = 0; k < d.options.size(); ++k) d.options[k] = r[3 + k].toText();
    d.answer = r[9].toText();
    d.explanation = r[10].toText();
    return d;
}

Result<std::int64_t> saveQuestion(Database& db, std::int64_t id, const QuestionDraft& q) {
    const bool choice = q.type == 0 || q.type == 1;
    std::optional<int> allOptions;
    // For multiple choice, `allOptions` is the position of the last non-empty option, scanning F
    // down to C. For example, A to D filled gives k=3 and a value of 4; only A and B filled leaves
    // it empty.
    if (q.type == 1)
        for (size_t k = 5; k >= 2 && !allOptions; --k)
            if (!q.options[k].empty()) allOptions = static_cast<int>(k) + 1;
    // The order must match both statements: outline, type, stem, explanation, answer, the six
    // options, then the option count. The update statement also takes the id last.
    std::vector<Value> params = {Value(q.outline), Value(q.type), Value(q.stem), Value(q.explanation), Value(q.answer)};
    for (const std::string& option : q.options) params.push_back(optionValue(option, choice));
    params.push_back(allOptions ? Value(*allOptions) : Value());
    // An id of 0 means a new question, appended with the statement an import uses for each row.
    if (id == 0) {
        if (Status s = db.execute(statements::importRow(), params); !s) return s;
        return db.lastInsertId();
    }
    params.push_back(Value(id));
    if (Status s = db.execute(statements::kSaveEditedQuestion, params); !s) return s;
    return id;
}

}  // namespace bramel
