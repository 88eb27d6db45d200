#pragma once
// The first half of every import: the file read once, each question checked, all of it
// kept in an ImportPlan, with nothing written. The second half (applyImport in
// Importer.h) writes exactly what the plan holds, so what a preview showed is what
// the bank gets.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bank/ImportRules.h"
#include "bank/QuestionSource.h"

namespace bramel {

struct ReadQuestion {
    int position = 0;  // where the user finds it: its sheet row, a document's paragraph
    ImportedQuestion question;
    std::vector<std::string> warnings;  // in words for the user
};

struct ImportPlan {
    // Owns the texts the questions' views point into.
    std::shared_ptr<const QuestionSource> source;
    std::vector<ReadQuestion> questions;
    // The questions the rules could not read, which can only be left out: a document's
    // (UnreadableQuestion::paragraph), then sheet rows (the row in its place) as met.
    std::vector<UnreadableQuestion> unreadable;
    int warningCount = 0;

    // Moves the questions, unreadable ones and warnings of a later part of the same
    // reading to the end of this plan.
    void append(ImportPlan&& part);
    // "第3行" (a document's "第3段") for a position of this plan's file.
    std::string where(int position) const;
};

// The warnings about a choice question's answer: letters naming an empty option, or no
// option letter at all. Empty for other types.
std::vector<std::string> choiceWarnings(const ImportedQuestion& q);

// Reads a source a stretch at a time, so a window can show the questions as they come
// and a long file never holds up its caller for long.
class ImportReading {
public:
    struct Options {
        std::string rightWord = "对";
        std::string wrongWord = "错";
        // Check each question for probable mistakes (what `import --check` lists). The
        // plain import does without: the warnings cost time and nobody reads them.
        bool warn = true;
        // End the reading at the first sheet row the rules cannot read (a workbook's
        // import is all or nothing); otherwise such rows are listed with a document's
        // unreadable questions and the reading goes on.
        bool stopAtUnreadable = false;
        // The open bank, whose own files are refused as a source; empty when none is open.
        std::string bankPath;
    };

    // Opens the file: for a workbook the slow part, the whole sheet is read here. The
    // failure is the import's report for a file it cannot read (row 0).
    static Result<std::unique_ptr<ImportReading>> open(const std::string& path, const Options& options);

    // Reads up to `limit` more questions into `part` (its source set to this reading's;
    // the first part also gets a document's unreadable questions). False once the last
    // question is read, or when the reading stopped at an unreadable row (stopped()).
    bool readMore(ImportPlan& part, int limit);
    // Whether the reading ended at a sheet row the rules cannot read: the last of the
    // plan's unreadable questions.
    bool stopped() const { return stopped_; }
    const QuestionSource& source() const { return *source_; }

private:
    ImportReading(std::shared_ptr<QuestionSource> source, Options options)
        : source_(std::move(source)), options_(options), sheet_(source_->sheet(), options.rightWord, options.wrongWord) {}
    std::vector<std::string> warningsOf(const ImportedQuestion& q, int row) const;

    std::shared_ptr<QuestionSource> source_;
    Options options_;
    ImportSheet sheet_;
    // Trimmed stems by their first position: views into the source's texts.
    std::map<std::string_view, int> firstPositionOfStem_;
    bool started_ = false;
    bool done_ = false;
    bool stopped_ = false;
};

}  // namespace bramel
