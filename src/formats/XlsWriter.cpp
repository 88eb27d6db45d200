/*
 * Builds a one-sheet BIFF8 workbook in memory and saves it through a pending file. addRow checks a
 * row, stores each text once in the shared-string table, and appends LABELSST cell records and a
 * ROW record to the current block, which is flushed every 32 rows. bytes() writes the globals:
 * fonts, format, XFs, style, sheet entry and string table. It then writes the sheet with its
 * dimensions, blocks and window, and wraps it all in a compound file as the "Workbook" stream.
 * save should follow the last addRow.
 */
#include "formats/XlsWriter.h"

#include <algorithm>

#include "base/AtomicFile.h"
#include "formats/CompoundFileWriter.h"

namespace bramel {
namespace {

// The largest data size of one BIFF8 record; a longer string table continues in CONTINUE records.
constexpr size_t kMaxRecordData = 8224;
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kCodePage = 0x0042, kWindow1 = 0x003D, kFont = 0x0031,
                   kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085, kSst = 0x00FC,
                   kContinue = 0x003C, kDimensions = 0x0200, kRow = 0x0208, kLabelSst = 0x00FD, kWindow2 = 0x023E;
constexpr uint16_t kTextFormat = 0x31;  // the built-in "@"
// Indexes into the XF list that bytes() writes: 15 style XFs take 0..14, followed by the default
// cell XF and then the text-format cell XF.
constexpr uint16_t kDefaultCellXf = 15, kTextCellXf = 16;

void add16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void add32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void patch16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void patch32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The data size is stored in 16 bits; callers keep data within kMaxRecordData.
void record(std::string& out, uint16_t type, const std::string& data) {
    add16(out, type);
    add16(out, static_cast<uint16_t>(data.size()));
    out += data;
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

std::string font() {
    std::string d;
    add16(d, 220);     // 11 points, in twentieths
    add16(d, 0);       // plain
    add16(d, 0x7FFF);  // the window text colour
    add16(d, 400);     // normal weight
    add16(d, 0);       // no super- or subscript
    d += '\0';         // no underline
    d += '\0';         // family unknown
    d += static_cast<char>(0x86);  // GB2312 character set
    d += '\0';
    const std::u16string name = u"宋体";
    d += static_cast<char>(name.size());
    d += '\1';  // UTF-16
    for (char16_t u : name) add16(d, static_cast<uint16_t>(u));
    return d;
}

std::string xf(uint16_t format, bool style) {
    std::string d;
    add16(d, 0);  // the first font
    add16(d, format);
    add16(d, style ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell the Normal style
    d += static_cast<char>(0x20);       // general alignment, bottom
    d += '\0';
    d += '\0';
    d += static_cast<char>(style ? 0xF4 : 0xFC);  // which attributes the cell sets itself
    add32(d, 0x20400000);  // no borders, automatic border colours
    add32(d, 0x00102040);
    add16(d, 0x20C0);  // no pattern, automatic colours
    return d;
}

}  // namespace

// Starts the SST record with a size still to be patched. The total-uses and unique-count fields
// sit at bytes 4 and 8 of out_, where records() patches them.
XlsWriter::StringTable::StringTable() {
    add16(out_, kSst);
    add16(out_, 0);
    add32(out_, 0);  // total uses and unique strings, filled in by records()
    add32(out_, 0);
}

// Equal texts share one index. Indices are handed out in first-use order from 0, and only a new
// text is appended.
uint32_t XlsWriter::StringTable::indexOf(std::string_view utf8) {
    const auto [it, added] = index_.try_emplace(std::string(utf8), static_cast<uint32_t>(index_.size()));
    if (added) {
        std::u16string units;
        appendUtf16(utf8, units);  // addRow checked it
        append(units);
    }
    return it->second;
}

// Writes one SST string: a 16-bit character count, a flags byte (0 for 8-bit, 1 for 16-bit) and
// the characters. A text is stored 8-bit only if every unit is ≤ 0xFF.
void XlsWriter::StringTable::append(const std::u16string& text) {
    bool narrow = true;
    for (char16_t u : text) narrow = narrow && u <= 0xFF;
    const size_t unit = narrow ? 1 : 2;
    const auto used = [this] { return out_.size() - recordStart_ - 4; };
    // The count, flags and first character (both halves of a surrogate pair) must share one
    // record, so a CONTINUE starts when they would not fit.
    const size_t firstChar = text.empty() ? 0 : (!narrow && isHighSurrogate(text[0]) ? 4 : unit);
    if (used() + 3 + firstChar > kMaxRecordData) startContinue();
    add16(out_, static_cast<uint16_t>(text.size()));
    out_ += static_cast<char>(narrow ? 0 : 1);
    size_t pos = 0;
    while (pos < text.size()) {
        // Takes the characters that fit in the rest of the current record; with 8000 bytes used
        // and 16-bit units that is (8224-8000)/2 = 112.
        size_t n = std::min((kMaxRecordData - used()) / unit, text.size() - pos);
        // Never splits a surrogate pair across records; the high half moves to the next one.
        if (!narrow && n > 0 && pos + n < text.size() && isHighSurrogate(text[pos + n - 1])) --n;
        for (size_t k = pos; k < pos + n; ++k) {
            if (narrow) out_ += static_cast<char>(text[k]);
            else add16(out_, static_cast<uint16_t>(text[k]));
        }
        pos += n;
        if (pos < text.size()) {
            // The rest continues in the next record behind a repeated flags byte.
            startContinue();
            out_ += static_cast<char>(narrow ? 0 : 1);
        }
    }
}

// Writes the current record's data size into its header.
void XlsWriter::StringTable::closeRecord() {
    patch16(out_, recordStart_ + 2, static_cast<uint16_t>(out_.size() - recordStart_ - 4));
}

void XlsWriter::StringTable::startContinue() {
    closeRecord();
    recordStart_ = out_.size();
    add16(out_, kContinue);
    add16(out_, 0);
}

// Works on a copy so the table stays open, and patches the last record's size and the two counts.
std::string XlsWriter::StringTable::records(uint32_t uses) const {
    std::string out = out_;
    patch16(out, recordStart_ + 2, static_cast<uint16_t>(out.size() - recordStart_ - 4));
    patch32(out, 4, uses);
    patch32(out, 8, static_cast<uint32_t>(index_.size()));
    return out;
}

Result<std::unique_ptr<SheetWriter>> XlsWriter::create(const std::string& path, std::string sheetName) {
    auto file = PendingFile::create(path);
    if (!file) return file.status();
    return std::unique_ptr<SheetWriter>(new XlsWriter(std::move(file.value()), std::move(sheetName)));
}

// Checks every cell before changing any state, so a rejected row leaves the writer as it was.
// Empty cells are skipped and not counted as uses.
Status XlsWriter::addRow(const std::vector<std::string_view>& cells) {
    const int row = rows_ + 1;
    if (rows_ >= kMaxRows)
        return Status::Error("第 " + std::to_string(row) + " 行超出了 .xls 文件每张工作表最多 " +
                             std::to_string(kMaxRows) + " 行的上限；请改用以 .xlsx 结尾的文件名导出。");
    if (cells.size() > kMaxColumns)
        return Status::Error("第 " + std::to_string(row) + " 行有 " + std::to_string(cells.size()) +
                             " 列，超出了 .xls 文件最多 256 列的上限。");
    // first and last bound the non-empty cells, with last one past the end. An all-empty row
    // leaves last at 0 and writes no ROW record, but it still counts as a row.
    size_t first = cells.size(), last = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].empty()) continue;
        const size_t length = utf16Length(cells[c]);
        const std::string where = cellPlace(rows_, c);
        if (length == SIZE_MAX) return Status::Error(where + "不是有效的 UTF-8 文本。");
        if (length > kMaxCellChars)
            return Status::Error(where + "有 " + std::to_string(length) + " 个字符，超出了 Excel 单元格最多 " +
                                 std::to_string(kMaxCellChars) + " 个字符的上限。");
        first = std::min(first, c);
        last = c + 1;
    }
    for (size_t c = first; c < last; ++c) {
        if (cells[c].empty()) continue;
        // LABELSST carries the row, column, XF and a 4-byte string index, 10 data bytes in all.
        add16(blockCells_, kLabelSst);
        add16(blockCells_, 10);
        add16(blockCells_, static_cast<uint16_t>(rows_));
        add16(blockCells_, static_cast<uint16_t>(c));
        add16(blockCells_, kTextCellXf);
        add32(blockCells_, strings_.indexOf(cells[c]));
        ++uses_;
    }
    if (last > 0) {
        // The ROW record holds the row, first column, one past the last column, height and flags,
        // with the default XF in the top 16 bits.
        add16(blockRows_, kRow);
        add16(blockRows_, 16);
        add16(blockRows_, static_cast<uint16_t>(rows_));
        add16(blockRows_, static_cast<uint16_t>(first));
        add16(blockRows_, static_cast<uint16_t>(last));
        add16(blockRows_, 0x00FF);  // the default height
        add16(blockRows_, 0);
        add16(blockRows_, 0);
        add32(blockRows_, 0x00000100u | (uint32_t(kDefaultCellXf) << 16));
    }
    columns_ = std::max(columns_, last);
    ++rows_;
    // Every 32 rows, the block's ROW records and then its cells move to cells_, which is the order
    // of a BIFF row block.
    if (rows_ % 32 == 0) flushBlock();
    return Status::Ok();
}

void XlsWriter::flushBlock() {
    cells_ += blockRows_;
    cells_ += blockCells_;
    blockRows_.clear();
    blockCells_.clear();
}

// As a const method it appends the unflushed block without clearing it, so bytes() can be called
// more than once.
std::string XlsWriter::bytes() const {
    std::string book;
    std::string d;
    const auto bof = [](uint16_t kind) {
        std::string b;
        add16(b, 0x0600);  // BIFF8
        add16(b, kind);
        add16(b, 0x0DBB);
        add16(b, 0x07CC);
        add32(b, 0);
        add32(b, 6);
        return b;
    };
    // Kind 5 is the workbook-globals BOF, and 0x0010 below is the worksheet BOF.
    record(book, kBof, bof(0x0005));
    d.clear();
    add16(d, 1200);  // UTF-16
    // Code page 1200 tells readers that the text is UTF-16.
    record(book, kCodePage, d);
    d.clear();
    for (uint16_t v : {0, 0, 0x3A5C, 0x23BE, 0x0038, 0, 0, 1, 0x0258}) add16(d, v);
    record(book, kWindow1, d);
    // Four records, since a font index of 4 is never used and 0..3 must exist.
    for (int i = 0; i < 4; ++i) record(book, kFont, font());
    d.clear();
    add16(d, kTextFormat);
    add16(d, 1);
    d += '\0';
    d += '@';
    record(book, kFormat, d);
    for (int i = 0; i < 15; ++i) record(book, kXf, xf(0, true));
    record(book, kXf, xf(0, false));
    record(book, kXf, xf(kTextFormat, false));
    d.clear();
    add16(d, 0x8000);  // built-in style of format 0: Normal
    d += '\0';
    d += static_cast<char>(0xFF);
    record(book, kStyle, d);
    // Points at the BOUNDSHEET's position field, just past its 4-byte record header.
    const size_t sheetOffsetAt = book.size() + 4;
    d.clear();
    add32(d, 0);  // where the sheet starts, filled in below
    d += '\0';    // visible
    d += '\0';    // worksheet
    std::u16string name;
    appendUtf16(sheetName_, name);
    d += static_cast<char>(name.size());
    d += '\1';
    for (char16_t u : name) add16(d, static_cast<uint16_t>(u));
    record(book, kBoundSheet, d);
    book += strings_.records(uses_);
    record(book, kEof, {});

    // The sheet's BOF starts where the globals end, and that stream offset goes into the
    // BOUNDSHEET.
    patch32(book, sheetOffsetAt, static_cast<uint32_t>(book.size()));
    record(book, kBof, bof(0x0010));
    d.clear();
    add32(d, 0);
    // DIMENSIONS stores one past the last row and column, which equals rows_ and columns_ as
    // counted.
    add32(d, static_cast<uint32_t>(rows_));
    add16(d, 0);
    add16(d, static_cast<uint16_t>(columns_));
    add16(d, 0);
    record(book, kDimensions, d);
    book += cells_;
    book += blockRows_;
    book += blockCells_;
    d.clear();
    add16(d, 0x06B6);  // grid lines, headers, zeros, the selected sheet
    add16(d, 0);
    add16(d, 0);
    add32(d, 0x40);
    add16(d, 0);
    add16(d, 0);
    add32(d, 0);
    record(book, kWindow2, d);
    record(book, kEof, {});
    return compoundFileWithStream("Workbook", std::move(book));
}

// A failed write returns before commit, so the file is committed only once the whole stream has
// been written.
Status XlsWriter::save() {
    if (Status s = file_.write(bytes()); !s) return s;
    return file_.commit();
}

}  // namespace bramel
