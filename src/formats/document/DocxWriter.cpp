/*
 * Writes a minimal .docx package as a stream. create opens the zip, adds the fixed content-type,
 * relationship and style parts, and opens word/document.xml with the document head. addParagraph
 * appends each paragraph's markup to the xml_ buffer, which goes to the open part whenever it
 * reaches about 256 KiB. save appends the section properties and closing tags, flushes, ends the
 * part and saves the zip, so calls come as create, any number of addParagraph, then save. Run text
 * and font names pass through appendEscaped before entering the markup.
 */
#include "formats/document/DocxWriter.h"

#include <utility>

namespace bramel::docx {
namespace {

// Declares content types: rels and xml parts by extension, the document and styles parts by name.
constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

// The package's single relationship points at the main document part.
constexpr const char* kPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// rId1 ties the document part to styles.xml.
constexpr const char* kDocumentRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// What a new document of a Chinese word processor starts with: 宋体 for Chinese,
// Times New Roman for Latin, 五号 (10.5 points).
constexpr const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
    R"(<w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" w:hAnsi="Times New Roman" w:cs="Times New Roman"/>)"
    R"(<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="22"/>)"
    R"(<w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>)"
    R"(</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
    R"(</w:styles>)";

// Paragraphs follow this head directly, and kDocumentTail closes the body; its sizes are in twips,
// where 11906 by 16838 is 210 by 297 mm and 1440 is one inch.
constexpr const char* kDocumentHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";

// A4 with the margins of a new document of a Chinese word processor.
constexpr const char* kDocumentTail =
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/>)"
    R"(</w:sectPr></w:body></w:document>)";

// Written in place of each byte that is not UTF-8.
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 character at the start of `s` whose code point XML
// can hold; 0 when the bytes are not UTF-8; -1 when the character is not one of XML's.
int xmlCharacterLength(std::string_view s) {
    // The caller guarantees s is not empty and that its lead byte is 0x80 or above.
    const auto lead = static_cast<unsigned char>(s[0]);
    int length;
    unsigned code, least;
    // The lead's top bits fix the length and carry the first bits of the code; least is the
    // smallest code that length may hold.
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1Fu, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0Fu, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07u, least = 0x10000;
    else return 0;
    // A character cut off by the end of the text counts as not UTF-8.
    if (s.size() < static_cast<size_t>(length)) return 0;
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b & 0x3Fu);
    }
    // Overlong forms such as C0 80, values past U+10FFFF and surrogates are all rejected as not
    // UTF-8.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters.
    if (code == 0xFFFE || code == 0xFFFF) return -1;
    return length;
}

void appendRunProperties(std::string& out, const RunFormat& f) {
    // No rPr at all when nothing is set, so the style defaults apply.
    if (f.fontName.empty() && f.halfPoints == 0 && !f.bold) return;
    out += "<w:rPr>";
    if (!f.fontName.empty()) {
        std::string name;
        DocxWriter::appendEscaped(name, f.fontName);
        // The one font name is used for Latin and East Asian text alike.
        out += "<w:rFonts w:ascii=\"" + name + "\" w:eastAsia=\"" + name + "\" w:hAnsi=\"" + name + "\"/>";
    }
    if (f.bold) out += "<w:b/>";
    // sz counts half-points: 21 is 10.5 points and 24 is 12.
    if (f.halfPoints != 0) out += "<w:sz w:val=\"" + std::to_string(f.halfPoints) + "\"/>";
    out += "</w:rPr>";
}

// A tab becomes w:tab and a vertical tab w:br, with the text between them in w:t elements: "a\tb"
// gives t(a), tab, t(b), and "\t\t" gives two tabs with no empty w:t. They are split off here
// because appendEscaped drops control characters.
void appendRunText(std::string& out, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '\t' && text[i] != '\v') continue;
        if (i > start) {
            // xml:space="preserve" keeps each piece's leading and trailing spaces.
            out += "<w:t xml:space=\"preserve\">";
            DocxWriter::appendEscaped(out, text.substr(start, i - start));
            out += "</w:t>";
        }
        if (!end) out += text[i] == '\t' ? "<w:tab/>" : "<w:br/>";
        start = i + 1;
    }
}

// Markup is handed to the package in pieces of about this size.
constexpr size_t kFlushAt = 256 * 1024;

}  // namespace

Result<std::unique_ptr<DocxWriter>> DocxWriter::create(const std::string& path) {
    // The fixed parts are written whole first; word/document.xml is then begun and left open so
    // paragraph markup can be streamed into it until save. A failure at any step returns its
    // status and no writer.
    auto zip = ZipWriter::create(path);
    if (!zip) return zip.status();
    ZipWriter& z = **zip;
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"[Content_Types].xml", kContentTypes},
                                     {"_rels/.rels", kPackageRelationships},
                                     {"word/_rels/document.xml.rels", kDocumentRelationships},
                                     {"word/styles.xml", kStyles}})
        if (Status s = z.addPart(name, text); !s) return s;
    if (Status s = z.beginPart("word/document.xml"); !s) return s;
    std::unique_ptr<DocxWriter> writer(new DocxWriter(std::move(*zip)));
    // The buffer starts with the document head, which the first flush writes.
    writer->xml_ = kDocumentHead;
    return writer;
}

void DocxWriter::flush() {
    // Writes only while failed_ tests true and keeps the write's result, so after one failed write
    // later markup is discarded; the buffer is cleared either way.
    if (failed_) failed_ = zip_->write(xml_);
    xml_.clear();
}

void DocxWriter::appendEscaped(std::string& out, std::string_view text) {
    // Printable ASCII runs go over in one append, and markup characters become entities, so "a<b"
    // gives "a&lt;b". Control characters below 0x20, tab and newline included, are dropped, and
    // valid multibyte UTF-8 is copied. U+FFFE and U+FFFF are dropped, and every byte that is not
    // UTF-8 becomes U+FFFD.
    size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII goes over in one piece.
        size_t plain = i;
        while (plain < text.size()) {
            const auto c = static_cast<unsigned char>(text[plain]);
            if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"') break;
            ++plain;
        }
        out.append(text.data() + i, plain - i);
        i = plain;
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: break;  // a control character: XML cannot hold it
            }
            ++i;
            continue;
        }
        const int length = xmlCharacterLength(text.substr(i));
        if (length > 0) {
            out.append(text.data() + i, static_cast<size_t>(length));
            i += static_cast<size_t>(length);
        } else if (length < 0) {
            // Both code points are three bytes long in UTF-8.
            i += 3;  // U+FFFE, U+FFFF
        } else {
            out += kReplacement;
            // Only the bad byte is replaced; decoding resumes at the next one.
            ++i;
        }
    }
}

void DocxWriter::addParagraph(const ParagraphFormat& format, const std::vector<Run>& runs) {
    std::string& out = xml_;
    out += "<w:p>";
    // Any alignment other than Centre writes no jc, leaving the default.
    const bool centred = format.alignment == Alignment::Centre;
    // pPr is written only when some property is set.
    if (!format.leftTabStopsTwips.empty() || centred || format.outlineLevel > 0 || format.pageBreakBefore) {
        // The schema fixes the order: pageBreakBefore, tabs, jc, outlineLvl.
        out += "<w:pPr>";
        if (format.pageBreakBefore) out += "<w:pageBreakBefore/>";
        if (!format.leftTabStopsTwips.empty()) {
            out += "<w:tabs>";
            for (const std::int32_t pos : format.leftTabStopsTwips)
                out += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(pos) + "\"/>";
            out += "</w:tabs>";
        }
        if (centred) out += "<w:jc w:val=\"center\"/>";
        // outlineLevel 1..9 is written as 0..8: level 1 gives outlineLvl 0.
        if (format.outlineLevel > 0) out += "<w:outlineLvl w:val=\"" + std::to_string(format.outlineLevel - 1) + "\"/>";
        out += "</w:pPr>";
    }
    for (const Run& run : runs) {
        // An empty run adds no w:r.
        if (run.text.empty()) continue;
        out += "<w:r>";
        appendRunProperties(out, run.format);
        appendRunText(out, run.text);
        out += "</w:r>";
    }
    out += "</w:p>";
    // Checked after each whole paragraph, so a piece can exceed kFlushAt by up to one paragraph.
    if (xml_.size() >= kFlushAt) flush();
}

Status DocxWriter::save() {
    xml_ += kDocumentTail;
    flush();
    // After a failed write, the stored status is returned and the part is neither ended nor saved.
    if (!failed_) return failed_;
    if (Status s = zip_->endPart(); !s) return s;
    return zip_->save();
}

}  // namespace bramel::docx
