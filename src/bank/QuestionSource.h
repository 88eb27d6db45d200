#pragma once
// Where the questions of one import come from, one at a time: the rows of a sheet (and,
// through the same seam, the questions of a document). The reading of an import
// (ImportPlan) walks a source, checks each question and keeps it for the writing.
#include <memory>
#include <string>
#include <vector>

#include "bank/ImportRules.h"
#include "base/Status.h"

namespace bramel {

class QuestionSource {
public:
    virtual ~QuestionSource() = default;
    // Moves to the next question; false when there are no more.
    virtual bool next() = 0;
    // Where the current question stands in the file as the user finds it there: its
    // sheet row (or paragraph).
    virtual int position() const = 0;
    // "行" for a sheet row; what follows a position in "第3行".
    virtual const char* positionUnit() const = 0;
    // The current question as the rules read it, or why they cannot. Its texts are
    // views that stay valid, unchanged, as long as the source; only next() may be
    // called on another thread than the one reading the questions' texts.
    virtual Result<ImportedQuestion> question() const = 0;
    // Warnings of the source's own kind about the current question, beyond the checks
    // every import makes (a document's: no answer found, …).
    virtual std::vector<std::string> warnings() const { return {}; }
};

// The questions of a workbook's active sheet (ImportSheet), owning the workbook.
class SheetQuestions : public QuestionSource {
public:
    SheetQuestions(std::unique_ptr<WorkbookReader> workbook, const std::string& rightWord, const std::string& wrongWord)
        : workbook_(std::move(workbook)), sheet_(*workbook_, rightWord, wrongWord) {}
    bool next() override { return sheet_.next(); }
    int position() const override { return sheet_.row(); }
    const char* positionUnit() const override { return "行"; }
    Result<ImportedQuestion> question() const override { return sheet_.question(); }

private:
    std::unique_ptr<WorkbookReader> workbook_;
    ImportSheet sheet_;
};

// Opens the file at `path` as a source of questions, true/false answers stored as
// `rightWord` / `wrongWord`. The failure says why the file cannot be read.
Result<std::unique_ptr<QuestionSource>> openQuestionSource(const std::string& path, const std::string& rightWord,
                                                           const std::string& wrongWord);

}  // namespace bramel
