#pragma once
// A word-processing document as its reader sees it: paragraphs in order, each with the
// text shown on the page and whether it is a heading. What the question rules for
// documents read, whatever format the document came in.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bramel {

struct DocumentParagraph {
    // UTF-8. The number of an automatic list stands in front as the word processor shows
    // it ("1." "（一）" "A."), followed by its tab or blank; a line break within the
    // paragraph is '\n', a tab '\t'. A table's cells come as paragraphs of their own, row
    // by row.
    std::string text;
    // 0 for body text; 1..9 for a heading or a paragraph listed in the outline at that level.
    int outlineLevel = 0;
};

using DocumentParagraphs = std::vector<DocumentParagraph>;

// Takes a document's paragraphs in order, some at a time, as a reader hands them on.
using ParagraphBatch = std::function<void(DocumentParagraphs&& paragraphs)>;

// 1..9 for a style named as headings are in every word processor's language we meet
// ("heading 2", "Heading 2", "标题 2"), else 0.
inline int headingLevelOfStyleName(std::string_view name) {
    for (const std::string_view prefix : {"heading ", "Heading ", "标题 ", "标题"}) {
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = name.substr(prefix.size());
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9') return rest[0] - '0';
    }
    return 0;
}

}  // namespace bramel
