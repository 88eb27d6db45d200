/*
 * Reads questions one sheet row at a time from the source's ImportSheet and records the rows the
 * rules reject as unreadable. When warnings are on, each question gets the document's own
 * warnings, the choice-answer checks, a judgement-word hint, a normalised-answer note and a
 * repeated-stem note. Parts read in stretches are joined with ImportPlan::append, and where turns
 * a position into the user's wording for a row or paragraph.
 */
#include "bank/ImportPlan.h"

#include "store/ExportTarget.h"

namespace bramel {
namespace {

// An option counts as empty when it is absent or holds only blanks.
bool blank(const std::optional<std::string_view>& option) {
    return !option || ImportRules::trimmed(*option).empty();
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

void ImportPlan::append(ImportPlan&& part) {
    // The first part brings the source, and later parts of the same reading share it, so a source
    // already set is kept.
    if (!source) source = std::move(part.source);
    // Taking the whole vector when this plan has none saves moving each question one by one.
    if (questions.empty()) questions = std::move(part.questions);
    else questions.insert(questions.end(), std::make_move_iterator(part.questions.begin()),
                          std::make_move_iterator(part.questions.end()));
    unreadable.insert(unreadable.end(), std::make_move_iterator(part.unreadable.begin()),
                      std::make_move_iterator(part.unreadable.end()));
    warningCount += part.warningCount;
}

std::string ImportPlan::where(int position) const {
    return "第" + std::to_string(position) + (source && source->isDocument() ? "段" : "行");
}

std::vector<std::string> choiceWarnings(const ImportedQuestion& q) {
    std::vector<std::string> out;
    // Only types 0 and 1 are checked. Each letter A..F in the answer names options[c - 'A'].
    if (q.type != 0 && q.type != 1) return out;
    bool namesAnOption = false;
    std::string emptyNamed;
    for (char c : q.answer) {
        if (c < 'A' || c > 'F') continue;
        namesAnOption = true;
        // A letter repeated in the answer is reported once: "AA" with option A empty gives one
        // warning.
        if (blank(q.options[static_cast<size_t>(c - 'A')]) && emptyNamed.find(c) == std::string::npos) emptyNamed += c;
    }
    if (!namesAnOption) out.push_back("选择题的答案“" + q.answer + "”中没有选项字母 A～F");
    for (char c : emptyNamed) out.push_back(std::string("答案中的 ") + c + " 指向空选项");
    return out;
}

Result<std::unique_ptr<ImportReading>> ImportReading::open(const std::string& path, const Options& options) {
    if (!options.bankPath.empty())
        if (Status s = checkImportSource(path, options.bankPath); !s) return s;
    auto source = QuestionSource::open(path);
    if (!source) return source.status();
    return std::unique_ptr<ImportReading>(new ImportReading(std::move(*source), options));
}

std::vector<std::string> ImportReading::warningsOf(const ImportedQuestion& q, int row) const {
    // The document's warnings come first, and readMore counts them to put its normalised-answer
    // note right after them.
    std::vector<std::string> out = source_->documentWarnings(row);
    for (std::string& w : choiceWarnings(q)) out.push_back(std::move(w));
    if (q.type == 3 && ImportRules::looksLikeJudgement(q.answer))
        out.push_back("答案“" + q.answer + "”像判断题的答案，却不是导入认得的判断词（" +
                      wordsOf(ImportRules::kTruePattern) + " / " + wordsOf(ImportRules::kFalsePattern) +
                      "），这一" + (source_->isDocument() ? "题" : "行") + "会成为问答题");
    return out;
}

bool ImportReading::readMore(ImportPlan& part, int limit) {
    // Every part holds the source, so its questions' string views stay valid after the reading is
    // gone.
    part.source = source_;
    if (!started_) {
        started_ = true;
        // The document's unreadable questions go only into the first part, so appended parts list
        // each of them once.
        part.unreadable = source_->unreadable();
    }
    for (int n = 0; n < limit; ++n) {
        // done_ is tested first, so a call after the end never advances the sheet again.
        if (done_ || !sheet_.next()) {
            done_ = true;
            return false;
        }
        const int position = source_->placeOf(sheet_.row());
        auto question = sheet_.question();
        if (!question) {
            part.unreadable.push_back({position, std::string(ImportRules::trimmed(sheet_.cells()[1])), question.message()});
            if (options_.stopAtUnreadable) {
                done_ = stopped_ = true;
                return false;
            }
            continue;
        }
        ReadQuestion read{position, std::move(*question), {}};
        if (options_.warn) {
            read.warnings = warningsOf(read.question, sheet_.row());
            const std::string_view column3 = ImportRules::trimmed(sheet_.cells()[2]);
            // The note is given only when a choice answer differs from column 3 and column 3 is
            // itself option letters, as "a, c" stored as AC.
            if ((read.question.type == 0 || read.question.type == 1) && read.question.answer != column3 &&
                ImportRules::optionLetters(column3))
                read.warnings.insert(read.warnings.begin() + static_cast<long>(source_->documentWarnings(sheet_.row()).size()),
                                     "答案已规范为 " + read.question.answer);
            const std::string_view stem = ImportRules::trimmed(read.question.stem);
            if (!stem.empty()) {
                // emplace keeps a stem's first position, so a repeat points back to it: with the
                // same stem in rows 5 and 9, row 9 warns "题干与第5行相同".
                const auto [first, isNew] = firstPositionOfStem_.emplace(stem, read.position);
                if (!isNew) read.warnings.push_back("题干与" + part.where(first->second) + "相同");
            }
            part.warningCount += static_cast<int>(read.warnings.size());
        }
        part.questions.push_back(std::move(read));
    }
    // True when `limit` questions were read and the sheet may hold more.
    return !done_;
}

}  // namespace bramel
