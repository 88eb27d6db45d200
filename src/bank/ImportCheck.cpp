/*
 * Runs the import's reading to its end with nothing written: ImportReading reads the file in
 * stretches into one ImportPlan, with the reading told to stop at the first sheet row the rules
 * reject. Each read question becomes a CheckedRow holding its type, its stored answer, its count
 * of non-blank options and its warnings. The outcome is then set the way the import would report
 * it.
 */
#include "bank/ImportCheck.h"

#include "bank/ImportPlan.h"

namespace bramel {
namespace {

// Questions asked of readMore per call. The loop below runs until readMore returns false, so this
// sets only the size of each stretch, not how much is read.
constexpr int kReadStretch = 4096;

}  // namespace

ImportCheck checkImport(const std::string& path, const std::string& rightWord, const std::string& wrongWord,
                        bool skipUnreadable) {
    ImportCheck check;
    ImportReading::Options options;
    options.rightWord = rightWord;
    options.wrongWord = wrongWord;
    options.stopAtUnreadable = true;
    auto reading = ImportReading::open(path, options);
    if (!reading) {
        check.outcome = ImportReport::unreadable(reading.message());
        return check;
    }
    const QuestionSource& source = (*reading)->source();
    check.fromDocument = source.isDocument();
    check.unreadable = source.unreadable();
    ImportPlan plan;
    while ((*reading)->readMore(plan, kReadStretch)) {
    }
    for (ReadQuestion& read : plan.questions) {
        CheckedRow row;
        row.row = read.position;
        row.type = read.question.type;
        row.answer = read.question.answer;
        for (const auto& option : read.question.options)
            row.optionCount += option && !ImportRules::trimmed(*option).empty() ? 1 : 0;
        row.warnings = std::move(read.warnings);
        check.rows.push_back(std::move(row));
    }
    check.warningCount = plan.warningCount;
    if ((*reading)->stopped()) {
        // A stopped reading ends on the row it could not read, and readMore appends that row to
        // plan.unreadable last, so back() is the failing row.
        check.outcome = ImportReport::failed(plan.unreadable.back().paragraph, plan.unreadable.back().reason);
        return check;
    }
    check.outcome.unreadableQuestions = check.unreadable;
    // Without skipUnreadable, any unreadable document question fails the whole check, and the
    // questions are listed in the reason.
    if (!check.unreadable.empty() && !skipUnreadable) {
        check.outcome.failedRow = -1;
        check.outcome.reason = "文档中有 " + std::to_string(check.unreadable.size()) +
                               " 道无法识别的题目，什么也不会导入：\n" + source.unreadableList();
        return check;
    }
    check.outcome.ok = true;
    check.outcome.imported = static_cast<int>(plan.questions.size());
    return check;
}

}  // namespace bramel
