#pragma once
// The word processor as the export sees it: a document with an insertion point that
// text is typed into, in the font and paragraph format set last. This is everything
// the export asks of a word processor; the backend that makes a .docx file and the
// recording double of the tests stand behind it.
//
// Character settings (size, name, bold) apply to the text typed after them. Paragraph
// settings (alignment, tab stops, outline level) apply to the current paragraph, and a
// paragraph begun by TypeParagraph or by a carriage return in typed text inherits them.
// None of the operations can fail: the document is held in memory until it is saved.
#include <string>

namespace bramel {

enum class ParagraphAlignment { Left = 0, Centred = 1 };

class WordOperations {
public:
    virtual ~WordOperations() = default;

    virtual void setFontSize(float points) = 0;
    // An empty name keeps the font name in force.
    virtual void setFontName(const std::string& name) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void setAlignment(ParagraphAlignment alignment) = 0;
    // Level 1 puts the paragraph into the document's outline (the navigator lists it);
    // 0 makes it body text again.
    virtual void setOutlineLevel(int level) = 0;
    // Removes every tab stop of the current paragraph.
    virtual void clearTabStops() = 0;
    // Adds a left tab stop with no leader at `points` from the left margin.
    virtual void addTabStop(float points) = 0;
    // Types UTF-8 text at the insertion point. A carriage return ends the paragraph (so
    // does a line feed, alone or after a carriage return: texts imported from workbooks
    // hold them); a tab moves to the next tab stop.
    virtual void TypeText(const std::string& text) = 0;
    // Ends the current paragraph; the insertion point moves to the start of the next.
    virtual void TypeParagraph() = 0;
    // The current paragraph starts on a new page; unlike the other paragraph settings,
    // the paragraphs after it do not inherit this.
    virtual void setPageBreakBefore() = 0;
};

}  // namespace bramel
