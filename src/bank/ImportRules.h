#pragma once
// How one sheet row becomes one question: the question type from the answer and the
// option columns, the options (in columns 5..10, or all in column 5 cut at the
// separator of cell L1), and the stored answer. Lengths are counted in GBK bytes, as
// the bank's texts were counted when the sheets were first made.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/Status.h"
#include "formats/sheet/WorkbookReader.h"

namespace bramel {

// The texts taken as they stand in the sheet are views of the workbook's cells, valid
// as long as its reader; only the answer is made anew.
struct ImportedQuestion {
    std::string_view outline;      // 纲要
    int type = 3;                  // 题型
    std::string_view stem;         // 题干
    std::string_view explanation;  // 解析
    std::string answer;            // 答案
    std::array<std::optional<std::string_view>, 6> options;  // A..F; nullopt: not written
    // 全选数量 as the option-count statements would set it: for a multiple-choice
    // question the position (3..6) of its last non-empty option among C..F.
    std::optional<int> allOptionsCount;
};

class ImportRules {
public:
    // The answers that make a true/false question; the true ones first.
    static constexpr const char* kTruePattern = "[对][正确][Y][A][√]";
    static constexpr const char* kFalsePattern = "[错][错误][N][B][×]";
    static constexpr int kMaxOptions = 6;

    ImportRules(std::string separator, std::string rightWord, std::string wrongWord);

    // `cells` holds the texts of sheet columns 1..10 of one row. Fails when column 5
    // cuts into more than six options.
    Result<ImportedQuestion> question(const std::array<std::string_view, 10>& cells) const;

    // Without leading and trailing blanks and control characters (bytes up to 0x20);
    // a view into `text`.
    static std::string_view trimmed(std::string_view text);
    // Full-width forms (GBK 0xA3xx) become their one-byte letters, digits and signs, the
    // ideographic space becomes three spaces; everything else is kept.
    static std::string halfWidth(std::string_view text);
    // A choice answer made only of option letters (A-F, a-f, full width too) and
    // separators (blanks , ， 、 ; ； /), with at least one letter: its upper-case ASCII
    // letters in ascending order without repeats ("a, c" gives "AC", "Ｄ" gives "D"),
    // the only form the drill can judge right. Any other answer: nullopt.
    static std::optional<std::string> optionLetters(std::string_view answer);
    // 0..3 from the trimmed answer (column 3) and the trimmed column 5.
    static int questionType(std::string_view answer, std::string_view column5);
    // Whether the trimmed answer of a row without options makes a true/false question.
    static bool isJudgementAnswer(std::string_view answer);
    // Whether a trimmed answer that is no judgement word would be one to a reader: a
    // judgement word in other letter case or full width (y, Ｎ), or another common
    // pair (是/否, T/F, true/false, ✓/✗ …). Such a row becomes a question-and-answer
    // question, which is rarely what the sheet meant.
    static bool looksLikeJudgement(std::string_view answer);

private:
    Result<std::array<std::optional<std::string_view>, 6>> separatedOptions(std::string_view column5) const;

    std::string separator_;
    std::string rightWord_;
    std::string wrongWord_;
};

// The question rows of a sheet as the import reads them: from sheet row 2 up to the
// first row whose column 1 is blank, each made a question by the rules with the
// separator of cell L1. The import and its check walk the sheet through this one class.
class ImportSheet {
public:
    static constexpr int kFirstQuestionRow = 2;

    // `sheet` must outlive this object and the questions it makes.
    ImportSheet(const WorkbookReader& sheet, std::string rightWord, std::string wrongWord);

    // Moves to the next sheet row; false when its column 1 is blank, which ends the
    // questions.
    bool next();
    // The sheet row reached: the current question's, or the blank row that ended them.
    int row() const { return row_; }
    // Questions passed so far, the current one included.
    int rowsRead() const { return row_ - kFirstQuestionRow + (ended_ ? 0 : 1); }
    // Columns 1..10 of the current row.
    const std::array<std::string_view, 10>& cells() const { return cells_; }
    // The current row's question; fails as ImportRules::question does.
    Result<ImportedQuestion> question() const { return rules_.question(cells_); }

private:
    const WorkbookReader& sheet_;
    ImportRules rules_;
    std::array<std::string_view, 10> cells_{};
    int row_ = kFirstQuestionRow - 1;
    bool ended_ = false;
};

}  // namespace bramel
