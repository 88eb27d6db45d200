#pragma once
// The word processor stood in for by a .docx document: the Word operations build the
// paragraphs in memory, and save() writes the finished file. A paragraph goes to the
// writer when it ends, since its tab stops may still change while text is typed in it.
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Status.h"
#include "formats/document/DocxWriter.h"
#include "wordexport/WordOperations.h"

namespace bramel {

class DocxWord : public WordOperations {
public:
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
    // writes it to `path` through `writer`. On failure `path` is as it was. Call once.
    Status save(const std::string& path, const FileWriter& writer = writeFileAtomically);
    // The document part as written so far, for checks of its markup.
    const std::string& documentXml() const { return writer_.documentXml(); }

private:
    void append(const char* text, size_t length);
    void endParagraph();

    docx::DocxWriter writer_;
    docx::RunFormat font_;
    docx::ParagraphFormat paragraph_;
    std::vector<docx::Run> runs_;
};

}  // namespace bramel
