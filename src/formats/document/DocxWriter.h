#pragma once
// A WordprocessingML document (.docx) written paragraph by paragraph straight into its
// zip package. LibreOffice Writer and Word open it without a repair prompt: the
// package holds the content types, the relationships, the document and a style part
// whose defaults (宋体, 10.5 points, Chinese) apply to text without a font of its own.
//
// Text is UTF-8. Bytes that are not UTF-8 become U+FFFD and control characters that
// XML cannot hold are left out, so no stored text can make the document unreadable.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "base/Status.h"
#include "formats/container/ZipWriter.h"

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
    // Starts the document in a new file for `path` that takes the name only when
    // save() succeeds. Fails when no file can be made in the folder of `path`.
    static Result<std::unique_ptr<DocxWriter>> create(const std::string& path);

    // The paragraph goes into the package at once, so a document of any length costs
    // only buffers. A failure of the file is kept and returned by save().
    void addParagraph(const ParagraphFormat& format, const std::vector<Run>& runs);
    // Ends the document and puts the file in place; on failure `path` is as it was
    // and nothing is left beside it. Call once.
    Status save();

    // Appends `text` escaped for XML character data or attribute values.
    static void appendEscaped(std::string& out, std::string_view text);

private:
    explicit DocxWriter(std::unique_ptr<ZipWriter> zip) : zip_(std::move(zip)) {}
    void flush();

    std::unique_ptr<ZipWriter> zip_;
    std::string xml_;  // document markup not yet handed to the package
    Status failed_;
};

}  // namespace bramel::docx
