#pragma once
// What an import reads, whether a workbook or a document, as the question rows of a
// sheet: the one seam between the files and the import, its check and its preview.
//
// A workbook is its active sheet as it stands. A document is read into paragraphs and
// made questions by the document rules (DocumentQuestions.h); its questions are then
// sheet rows 2, 3, … in the columns 纲要, 题干, 答案, 解析, A..F, with row 1 a header and
// cell L1 empty, so ImportSheet and ImportRules decide type and answer for both alike.
// For a document each row also knows the paragraph it came from and the document's own
// warnings, and the source lists the questions the rules could not read.
#include <memory>
#include <string>
#include <vector>

#include "bank/DocumentQuestions.h"
#include "base/Status.h"
#include "formats/sheet/WorkbookReader.h"

namespace bramel {

class QuestionSource {
public:
    // A .docx, .odt or .doc file is a document; so is a file named .txt whose lines hold
    // questions (one that holds none is read as CSV text, as before). Anything else is
    // opened as a workbook. The failure says why, in words for the user.
    static Result<std::unique_ptr<QuestionSource>> open(const std::string& path);

    virtual ~QuestionSource() = default;
    // The rows the import reads; valid as long as this source.
    virtual const WorkbookReader& sheet() const = 0;
    virtual bool isDocument() const = 0;
    // Where the user finds sheet row `row` (2, 3, …): that row of a workbook, the first
    // paragraph (1-based) of a document's question.
    virtual int placeOf(int row) const = 0;
    // The document's warnings about the question at sheet row `row`; none for a workbook.
    virtual const std::vector<std::string>& documentWarnings(int row) const = 0;
    // The questions a document's rules could not read, in document order; none for a
    // workbook.
    virtual const std::vector<UnreadableQuestion>& unreadable() const = 0;

    // "第12行" for a workbook, "第12段" for a document.
    std::string placeName(int row) const;
    // "第P段" + the unreadable question's first line and reason, one per line.
    std::string unreadableList() const;
};

}  // namespace bramel
