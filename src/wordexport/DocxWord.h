#pragma once
// The word processor stood in for by a .docx document: the Word operations build each
// paragraph, which goes into the document's file when it ends (its tab stops may
// still change while text is typed in it); save() finishes the file.
#include <string>
#include <vector>

#include "base/Status.h"
#include "formats/document/DocxWriter.h"
#include "wordexport/WordOperations.h"

namespace bramel {

class DocxWord : public WordOperations {
public:
    explicit DocxWord(docx::DocxWriter& writer) : writer_(writer) {}

    // Sizes a word processor accepts, 1 to 1638 points; others are brought into range.
    void setFontSize(float points) override;
    void setFontName(const std::string& name) override;
    void setBold(bool bold) override;
    void setAlignment(ParagraphAlignment alignment) override;
    void setOutlineLevel(int level) override;
    void clearTabStops() override;
    // Positions beyond a page's widest width (±1584 points) are brought to it.
    void addTabStop(float points) override;
    void TypeText(const std::string& text) override;
    void TypeParagraph() override;
    void setPageBreakBefore() override;

    // Ends the document (its last paragraph is the one the insertion point is in) and
    // puts its file in place; on failure the target is as it was. Call once.
    Status save();

private:
    void append(const char* text, size_t length);
    void endParagraph();

    docx::DocxWriter& writer_;
    docx::RunFormat font_;
    docx::ParagraphFormat paragraph_;
    std::vector<docx::Run> runs_;
};

}  // namespace bramel
