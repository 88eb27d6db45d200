#pragma once
// A WordprocessingML document (.docx) written paragraph by paragraph and packed into a
// zip with libzip. LibreOffice Writer and Word open it without a repair prompt: the
// package holds the content types, the relationships, the document and a style part
// whose defaults (宋体, 10.5 points, Chinese) apply to text without a font of its own.
//
// Text is UTF-8. Bytes that are not UTF-8 become U+FFFD and control characters that
// XML cannot hold are left out, so no stored text can make the document unreadable.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Status.h"

namespace bramel::docx {

struct RunFormat {
    std::string fontName;  // Latin and East Asian alike; empty: the document's default
    int halfPoints = 0;    // 0: the document's default size
    bool bold = false;
    bool operator==(const RunFormat&) const = default;
};

// A run of text in one format; a tab in the text moves to the next tab stop.
struct Run {
    RunFormat format;
    std::string text;
};

enum class Alignment { Left, Centre };

struct ParagraphFormat {
    Alignment alignment = Alignment::Left;
    std::vector<std::int32_t> leftTabStopsTwips;  // ascending, each once
    int outlineLevel = 0;                         // 0 body text, 1..9 listed in the outline
    bool pageBreakBefore = false;                 // the paragraph starts a new page
};

class DocxWriter {
public:
    DocxWriter();

    void addParagraph(const ParagraphFormat& format, const std::vector<Run>& runs);
    // The whole .docx file. The writer takes no paragraphs after this.
    Result<std::string> package();
    // package() written to `path` through `writer` (beside and renamed into place).
    Status save(const std::string& path, const FileWriter& writer = writeFileAtomically);

    // The document part as written so far.
    const std::string& documentXml() const { return body_; }

    // Appends `text` escaped for XML character data or attribute values.
    static void appendEscaped(std::string& out, std::string_view text);

private:
    std::string body_;
    bool finished_ = false;
};

}  // namespace bramel::docx
