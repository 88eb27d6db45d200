#pragma once
// The import's dry run: a workbook or document read with the import's own rules, row by row, with
// what each row would become and the warnings a cautious user wants before replacing a
// bank. Nothing is written anywhere; no bank is needed.
#include <string>
#include <vector>

#include "bank/Importer.h"

namespace bramel {

struct CheckedRow {
    int row = 0;             // sheet row; for a document the paragraph where the question starts
    int type = 3;            // 题型 the import would store
    std::string answer;      // 答案 the import would store
    int optionCount = 0;     // options holding more than blanks
    std::vector<std::string> warnings;  // in words for the user
};

struct ImportCheck {
    // The rows the import would read, up to a failing one (which is not listed).
    std::vector<CheckedRow> rows;
    int warningCount = 0;
    bool fromDocument = false;  // rows are paragraphs
    // A document's questions its rules could not read (QuestionSource::unreadable).
    std::vector<UnreadableQuestion> unreadable;
    // What the import would report: ok with the number of rows, or its failure, with the
    // row and reason it would give (a file that is no workbook: row 0).
    ImportReport outcome;
};

// Reads the file at `path` as importQuestions would with the judgement words
// `rightWord` / `wrongWord` and `skipUnreadable`, and warns of rows that the import
// will store otherwise than written or that are probably mistakes: a choice answer put
// into its plain form of option letters ("a, c" stored as AC), an answer letter naming
// an empty option, a choice question whose answer names no option, an answer that
// looks like a judgement word but is none (the row becomes a question-and-answer
// question), a stem already met in an earlier row, and for a document the rules' own
// warnings (DocumentQuestion::warnings).
ImportCheck checkImport(const std::string& path, const std::string& rightWord, const std::string& wrongWord,
                        bool skipUnreadable = false);

}  // namespace bramel
