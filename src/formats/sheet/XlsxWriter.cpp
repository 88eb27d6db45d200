/*
 * Writes a one-sheet .xlsx package. create() checks the sheet name, stores the five fixed parts
 * whole, then opens the sheet part and leaves it open. Each addRow streams one <row> of
 * inline-string cells into that part, so rows are not kept in memory. save() closes the sheet
 * data, ends the part and finishes the archive. The first failing status is kept in failed_ and
 * returned by every later addRow or save.
 */
#include "formats/sheet/XlsxWriter.h"

#include <cctype>
#include <cstdio>

namespace bramel {
namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Gives each part's content type; the part names must match the paths that create() passes to
// addPart and beginPart.
constexpr const char* kContentTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

constexpr const char* kPackageRelationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// rId1 must match the r:id on the workbook's sheet element; rId2 names the styles part.
constexpr const char* kWorkbookRelationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Two cell formats: the default, and text ("@", built-in format 49) that every cell uses,
// so a spreadsheet keeps an edited `007` as typed too.
constexpr const char* kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// Ends open inside sheetData: the rows follow, and save() writes kSheetTail to close both
// elements.
constexpr const char* kSheetHead =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData>)";
constexpr const char* kSheetTail = "</sheetData></worksheet>";

// True when text[i..i+6] is "_x", four hex digits and "_", the form a reader turns back into one
// character. For example, "_x0041_" at i = 0 of a 7-byte text passes, since i + 7 = 7 is not past
// the end.
bool isEscapeAt(std::string_view text, size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (size_t k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) return false;
    return true;
}

// Eight bytes hold the seven characters of "_xHHHH_" plus the terminating zero. Callers pass codes
// of at most 0xFFFF, so four digits suffice.
void appendEscape(std::string& out, unsigned code) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "_x%04X_", code);
    out += escaped;
}

// Invalid UTF-8 fails here: its length reads as SIZE_MAX, as addCells also treats it, which
// exceeds 31.
bool validSheetName(const std::string& name) {
    return !name.empty() && checkedUtf16Length(name) <= 31 && name.find_first_of("[]:*?/\\") == std::string::npos;
}

}  // namespace

// Makes the text safe as XML content so that a reader gets the same characters back. Markup
// characters become entities, and characters XML 1.0 cannot carry become _xHHHH_ escapes.
void appendXlsxText(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A literal escape form would be decoded by a reader. Writing its underscore as _x005F_
        // keeps it literal: "_x0041_" becomes "_x005F_x0041_", and the rest is copied on later
        // turns.
        if (c == '_' && isEscapeAt(text, i)) {
            out += "_x005F";
            out += '_';
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            appendEscape(out, c);
        } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            appendEscape(out, 0xFFFE | (static_cast<unsigned char>(text[i + 2]) & 1u));  // U+FFFE, U+FFFF
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
}

Result<std::unique_ptr<SheetWriter>> XlsxWriter::create(const std::string& path, const std::string& sheetName) {
    if (!validSheetName(sheetName)) return Status::Error("工作表名 " + sheetName + " 无效。");
    auto zip = ZipWriter::create(path);
    if (!zip) return zip.status();
    std::string workbook = std::string(kXmlHead) +
                           R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                           R"(<bookViews><workbookView activeTab="0"/></bookViews><sheets><sheet name=")";
    appendXlsxText(workbook, sheetName);
    workbook += R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const std::string head = kXmlHead;
    ZipWriter& z = **zip;
    // Each fixed part is written whole; the first failure returns its status and no writer is
    // made.
    for (const auto& [name, text] : {std::pair<const char*, std::string>{"[Content_Types].xml", head + kContentTypes},
                                     {"_rels/.rels", head + kPackageRelationships},
                                     {"xl/workbook.xml", workbook},
                                     {"xl/_rels/workbook.xml.rels", head + kWorkbookRelationships},
                                     {"xl/styles.xml", head + kStyles}})
        if (Status s = z.addPart(name, text); !s) return s;
    // Begun last and left open: every later write goes into this part until save() ends it.
    if (Status s = z.beginPart("xl/worksheets/sheet1.xml"); !s) return s;
    if (Status s = z.write(head + kSheetHead); !s) return s;
    return std::unique_ptr<SheetWriter>(new XlsxWriter(std::move(*zip)));
}

Status XlsxWriter::addRow(const std::vector<std::string_view>& cells) {
    // Once any call has failed, its stored status is returned and the row is dropped.
    if (!failed_) return failed_;
    failed_ = addCells(cells);
    return failed_;
}

Status XlsxWriter::addCells(const std::vector<std::string_view>& cells) {
    // rows_ counts the rows already written, so the row named in these messages is rows_ + 1.
    if (cells.size() > kMaxColumns)
        return Status::Error("第 " + std::to_string(rows_ + 1) + " 行有 " + std::to_string(cells.size()) +
                             " 列，超出了 .xlsx 文件最多 16384 列的上限。");
    if (rows_ >= kMaxRows)
        return Status::Error("第 " + std::to_string(rows_ + 1) + " 行超出了 .xlsx 文件每张工作表最多 " +
                             std::to_string(kMaxRows) + " 行的上限。");
    // Every cell is checked before the row is built, so a refused row puts nothing into the sheet
    // part.
    for (size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].empty()) continue;
        const size_t length = checkedUtf16Length(cells[c]);
        if (length == SIZE_MAX) return Status::Error(cellPlace(rows_, c) + "不是有效的 UTF-8 文本。");
        if (length > kMaxCellChars)
            return Status::Error(cellPlace(rows_, c) + "有 " + std::to_string(length) + " 个字符，超出了 Excel 单元格最多 " +
                                 std::to_string(kMaxCellChars) + " 个字符的上限。");
    }
    const std::string row = std::to_string(rows_ + 1);
    row_ = "<row r=\"" + row + "\">";
    for (size_t c = 0; c < cells.size(); ++c) {
        // An empty cell gets no element. Each written cell carries its own reference, so gaps need
        // no placeholder.
        if (cells[c].empty()) continue;
        // s="1" selects the second cellXfs entry, the text format. xml:space="preserve" keeps
        // leading and trailing spaces.
        row_ += "<c r=\"" + columnLetters(c) + row + "\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        appendXlsxText(row_, cells[c]);
        row_ += "</t></is></c>";
    }
    row_ += "</row>";
    // The row goes out in one write, and rows_ grows only when that write succeeds.
    if (Status s = zip_->write(row_); !s) return s;
    ++rows_;
    return Status::Ok();
}

Status XlsxWriter::save() {
    if (!failed_) return failed_;
    // Each step's failure is stored in failed_, so later calls return it too.
    if (Status s = zip_->write(kSheetTail); !s) return failed_ = s;
    if (Status s = zip_->endPart(); !s) return failed_ = s;
    return failed_ = zip_->save();
}

}  // namespace bramel
