#pragma once
// A stand-in for the word processor that keeps every call, in order, as one line of
// text ("text A.北京", "tab 40", "para", …), so that a test states the expected
// document as a list of calls.
#include <string>
#include <vector>

#include "wordexport/WordOperations.h"

namespace bramel {

class RecordingWord : public WordOperations {
public:
    void setFontSize(float points) override;
    void setFontName(const std::string& name) override;
    void setBold(bool bold) override;
    void setAlignment(ParagraphAlignment alignment) override;
    void setOutlineLevel(int level) override;
    void clearTabStops() override;
    void addTabStop(float points) override;
    void TypeText(const std::string& text) override;
    void TypeParagraph() override;
    void setPageBreakBefore() override;

    // "size 12", "name 黑体", "bold 1", "align 1", "outline 1", "clear", "tab 40",
    // "text …" (the text as given), "para", "page".
    std::vector<std::string> calls;
};

}  // namespace bramel
