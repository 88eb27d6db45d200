#pragma once
// How a document's paragraphs become questions, the way a teacher types a bank:
//
//   第一章 总论                  a chapter: a heading, or a line "第…章/节/部分", sets 纲要
//   二、判断题                   a section: a kind of question named, "（二）" too; ends the
//                                question before it, sets nothing and is no question's text
//   1. 题干 …（ B ）             a question: "1." "1、" "1．" "（1）" "(1)" "1)" "第1题",
//                                the number in ASCII or full-width digits
//   A.北京  B.上海               options A..F, at a line's start or several on one line
//   答案：B                      "答案：" "【答案】" "正确答案：" "参考答案：" "答："
//   解析：…                      "解析：" "【解析】" "答案解析：", up to the next question
//   参考答案                     answers gathered after the questions, when some lack one:
//   1-3 ABC  4.√ 5.答案：对      each goes to the question of its number (where numbers
//   解析：…                      start again, in the section of the same place); a
//                                question's own answer stands
//   ________                     room to write an answer in: no text
//
// Each question comes out as the sheet row the spreadsheet import reads (纲要, 题干, 答案,
// 解析, A..F), so the type and the stored answer are decided by the same ImportRules as a
// sheet's. With no answer line, the letters or judgement word after an answer mark at
// the end of a stem line ("题干 答案：B") or else in the stem's last bracket pair are the
// answer; the mark leaves the stem, the bracket stays as "（ ）". Questions before any chapter take the
// file's name as 纲要.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "formats/document/DocumentParagraph.h"

namespace bramel {

struct DocumentQuestion {
    int paragraph = 0;  // 1-based paragraph where the question starts
    // Sheet columns 1..10: 纲要, 题干, 答案, 解析, A..F. The answer is the text found,
    // before ImportRules normalises it; an option never keeps its "A." in front.
    std::array<std::string, 10> cells;
    // In words for the user: no answer found, an option letter repeated or out of order,
    // no question number, text before it that belongs to no question.
    std::vector<std::string> warnings;
};

// A question the rules found but cannot make a row of: more than six options, or no
// stem. Importing without it is the user's choice.
struct UnreadableQuestion {
    int paragraph = 0;
    std::string text;    // its first line, to find it in the document
    std::string reason;  // in words for the user
};

struct DocumentQuestions {
    std::vector<DocumentQuestion> questions;
    std::vector<UnreadableQuestion> unreadable;
};

// `fileOutline` is the 纲要 of questions before the first chapter (the file's name).
DocumentQuestions readDocumentQuestions(const DocumentParagraphs& paragraphs, const std::string& fileOutline);

// The same rules over a document whose paragraphs come a batch at a time
// (ParagraphBatch), read as they come.
class DocumentQuestionReader {
public:
    explicit DocumentQuestionReader(const std::string& fileOutline);
    ~DocumentQuestionReader();
    DocumentQuestionReader(const DocumentQuestionReader&) = delete;
    DocumentQuestionReader& operator=(const DocumentQuestionReader&) = delete;

    // The paragraphs that follow those read before; kept until the reader goes, as the
    // questions being built point into them.
    void read(DocumentParagraphs&& paragraphs);
    // The questions of every paragraph read; the reading is over.
    DocumentQuestions finish();

private:
    class Rules;
    std::unique_ptr<Rules> rules_;
    std::vector<DocumentParagraphs> paragraphs_;
    int paragraphsRead_ = 0;
};

}  // namespace bramel
