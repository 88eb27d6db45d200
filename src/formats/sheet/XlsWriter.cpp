/*
 * Writes one worksheet of text cells as a BIFF8 .xls workbook stream inside a compound file.
 * addRow turns each row into a ROW record and LABELSST cells that point into a shared-string
 * table; the table deduplicates texts through an open-addressing hash and writes its SST and
 * CONTINUE records as texts arrive. Rows are grouped 32 at a time so that each group's ROW records
 * come before its cells. save or bytes must come after the last addRow: stream() assembles the
 * globals, the finished string table, the sheet header, the rows and the trailer as views into the
 * writer's buffers. A failure in addRow or in save's size check is kept in failed_ and returned by
 * later addRow and save calls.
 */
#include "formats/sheet/XlsWriter.h"

#include <algorithm>

#include "base/AtomicFile.h"
#include "formats/container/CompoundFileWriter.h"

namespace bramel {
namespace {

// The most data bytes one BIFF8 record may hold; longer content must go on in CONTINUE records.
constexpr size_t kMaxRecordData = 8224;
constexpr size_t kMaxStreamBytes = 0x7FFFFFFF;
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kCodePage = 0x0042, kWindow1 = 0x003D, kFont = 0x0031,
                   kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085, kSst = 0x00FC,
                   kContinue = 0x003C, kDimensions = 0x0200, kRow = 0x0208, kLabelSst = 0x00FD, kWindow2 = 0x023E;
constexpr uint16_t kTextFormat = 0x31;  // the built-in "@"
// XF indices as written by stream(): 0..14 are the fifteen style XFs, 15 is the plain cell XF
// named by ROW records, and 16 is the text-format cell XF named by every LABELSST cell.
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

// The length is cast to 16 bits, so callers keep `data` within kMaxRecordData.
void record(std::string& out, uint16_t type, const std::string& data) {
    add16(out, type);
    add16(out, static_cast<uint16_t>(data.size()));
    out += data;
}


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

// Builds the 20 data bytes of a BIFF8 XF record: font, format, protection and parent, alignment,
// the used-attribute flags, then border and pattern fields.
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

// The slot count must stay a power of two, because probing masks with size - 1. A slot whose index
// is 0 is empty; filled slots store the text index plus one.
XlsWriter::StringTable::StringTable() : slots_(1 << 16, Slot{0, 0}) {
    out_.reserve(8 << 20);  // a large reservation is only address space until written
    add16(out_, kSst);
    add16(out_, 0);
    add32(out_, 0);  // total uses and unique strings, filled in by records()
    add32(out_, 0);
}

uint32_t XlsWriter::StringTable::hashOf(std::string_view text) {
    const size_t h = std::hash<std::string_view>()(text);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// Linear probing from hash & mask. A text already in the table returns its index and leaves
// `units` untouched. A new text gets its UTF-16 length; invalid UTF-8 (SIZE_MAX) or more than
// maxUnits returns kMissing, with `units` telling the caller which case it was.
uint32_t XlsWriter::StringTable::indexOf(std::string_view utf8, uint32_t hash, size_t maxUnits, size_t& units) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.index == 0) break;
        if (slot.hash == hash && texts_[slot.index - 1] == utf8) return slot.index - 1;
    }
    // Only a text not seen before needs checking: the table holds checked ones.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    units = ascii ? utf8.size() : checkedUtf16Length(utf8);
    if (units == SIZE_MAX || units > maxUnits) return kMissing;
    // `i` is the empty slot where the probe stopped, so add() can store the text there.
    return add(utf8, hash, i, units, ascii);
}

// Doubles the slot array and reinserts each filled slot by its stored hash, so no text is hashed
// again.
void XlsWriter::StringTable::grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{0, 0});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.index == 0) continue;
        size_t i = slot.hash & mask;
        while (slots_[i].index != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

uint32_t XlsWriter::StringTable::add(std::string_view utf8, uint32_t hash, size_t slot, size_t units, bool ascii) {
    // Keeps the table at most half full. Growing moves the slots, so the empty slot found by
    // indexOf is stale and is searched again.
    if ((texts_.size() + 1) * 2 > slots_.size()) {
        grow();
        const size_t mask = slots_.size() - 1;
        for (slot = hash & mask; slots_[slot].index != 0;) slot = (slot + 1) & mask;
    }
    constexpr size_t kBlock = 1 << 20;
    // Texts are copied into blocks of 1 MiB that never move, so the string_views in texts_ stay
    // valid. A longer text gets a block of its own size; whatever remained of the previous block
    // is left unused.
    if (utf8.size() > blockLeft_) {
        blockLeft_ = std::max(kBlock, utf8.size());
        blocks_.push_back(std::make_unique<char[]>(blockLeft_));
        free_ = blocks_.back().get();
    }
    char* kept = free_;
    std::copy(utf8.begin(), utf8.end(), kept);
    free_ += utf8.size();
    blockLeft_ -= utf8.size();
    const auto index = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(kept, utf8.size());
    slots_[slot] = Slot{hash, index + 1};
    append(utf8, units, ascii);
    return index;
}

// Writes one SST entry: a 16-bit character count, a flags byte, then the characters as single
// bytes for ASCII or as UTF-16 otherwise.
void XlsWriter::StringTable::append(std::string_view utf8, size_t units, bool ascii) {
    const auto used = [this] { return out_.size() - recordStart_ - 4; };
    // The count and flags stay with the first character, whole.
    const size_t firstChar = utf8.empty() ? 0 : ascii ? 1 : static_cast<unsigned char>(utf8[0]) >= 0xF0 ? 4 : 2;
    // The 3 header bytes and the first character must fit in the open record. For example, with
    // 8,222 bytes used, an ASCII text needs 3 + 1 = 4 more, which exceeds 8224, so a CONTINUE
    // starts before the header.
    if (used() + 3 + firstChar > kMaxRecordData) startContinue();
    add16(out_, static_cast<uint16_t>(units));
    out_ += static_cast<char>(ascii ? 0 : 1);  // one byte a character, or UTF-16
    if (ascii) {
        for (size_t pos = 0;;) {
            // Fills the open record to its limit. After a break, used() is 1 because of the flags
            // byte, so each following piece takes up to 8,223 characters.
            const size_t n = std::min(kMaxRecordData - used(), utf8.size() - pos);
            out_.append(utf8.data() + pos, n);
            pos += n;
            if (pos == utf8.size()) return;
            // The rest continues in the next record behind a repeated flags byte.
            startContinue();
            out_ += '\0';
        }
    }
    // Room for every unit and a record break every 8,219 bytes; trimmed at the end.
    size_t at = out_.size();
    // Upper bound: 2 bytes per unit, plus 5 bytes (a 4-byte header and a flags byte) for each
    // possible break. For example, 10,000 units give 20,000 + 5 * (20000 / 8219 + 1) = 20,015
    // bytes.
    out_.resize(at + 2 * units + 5 * (2 * units / (kMaxRecordData - 5) + 1));
    // Bytes still free in the open record, which may be an SST record or a CONTINUE record.
    size_t room = kMaxRecordData - (at - recordStart_ - 4);
    const auto put = [&](uint32_t unit) {
        out_[at++] = static_cast<char>(unit & 0xFF);
        out_[at++] = static_cast<char>(unit >> 8);
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Decodes without checks, because indexOf only passes on texts that checkedUtf16Length
        // accepted. The mask 0x7F >> len keeps 5, 4 or 3 payload bits for 2-, 3- or 4-byte
        // sequences.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t code = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        const size_t need = code >= 0x10000 ? 4 : 2;  // the halves of a pair stay together
        // Closes the current record with its real length and opens a CONTINUE whose flags byte is
        // 1 again, since a continued string repeats its flags.
        if (need > room) {
            patch16(out_, recordStart_ + 2, static_cast<uint16_t>(at - recordStart_ - 4));
            recordStart_ = at;
            put(kContinue);
            put(0);
            out_[at++] = '\1';
            room = kMaxRecordData - 1;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
        room -= need;
    }
    // Drops the unused part of the reserve.
    out_.resize(at);
}

void XlsWriter::StringTable::closeRecord() {
    patch16(out_, recordStart_ + 2, static_cast<uint16_t>(out_.size() - recordStart_ - 4));
}

void XlsWriter::StringTable::startContinue() {
    closeRecord();
    recordStart_ = out_.size();
    add16(out_, kContinue);
    add16(out_, 0);
}

// Must follow the last append. It closes the open record and fills in the total cell uses at byte
// 4 and the unique string count at byte 8 of the SST record. The view points into out_.
std::vector<std::string_view> XlsWriter::StringTable::records(uint32_t uses) {
    closeRecord();
    patch32(out_, 4, uses);
    patch32(out_, 8, static_cast<uint32_t>(texts_.size()));
    return {out_};
}

Result<std::unique_ptr<SheetWriter>> XlsWriter::create(const std::string& path, std::string sheetName) {
    auto file = PendingFile::create(path);
    if (!file) return file.status();
    return std::unique_ptr<SheetWriter>(new XlsWriter(std::move(file.value()), std::move(sheetName)));
}

Status XlsWriter::addRow(const std::vector<std::string_view>& cells) {
    // failed_ converts to false once an error is kept, so a failed writer answers every later row
    // with the same error.
    if (!failed_) return failed_;
    // The 1-based row number is used only in messages.
    const int row = rows_ + 1;
    if (rows_ >= kMaxRows)
        return failed_ = Status::Error("第 " + std::to_string(row) + " 行超出了 .xls 文件每张工作表最多 " +
                                       std::to_string(kMaxRows) + " 行的上限；请改用以 .xlsx 结尾的文件名导出。");
    if (cells.size() > kMaxColumns)
        return failed_ = Status::Error("第 " + std::to_string(row) + " 行有 " + std::to_string(cells.size()) +
                                       " 列，超出了 .xls 文件最多 256 列的上限。");
    // lastInColumn_ holds each column's string index from the row above, so a cell that repeats
    // the text above skips hashing and lookup.
    if (lastInColumn_.size() < cells.size()) lastInColumn_.resize(cells.size(), kMissing);
    hashes_.resize(cells.size());
    // The first pass hashes only the cells that will need a lookup and prefetches their slots. The
    // second pass then probes them, using the same test to decide which cells need it.
    for (size_t c = 0; c < cells.size(); ++c) {
        const uint32_t index = lastInColumn_[c];
        if (cells[c].empty() || (index != kMissing && strings_.text(index) == cells[c])) continue;
        hashes_[c] = StringTable::hashOf(cells[c]);
        strings_.prefetch(hashes_[c]);
    }
    size_t first = cells.size(), last = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
        const std::string_view text = cells[c];
        if (text.empty()) continue;
        uint32_t& index = lastInColumn_[c];
        if (index == kMissing || strings_.text(index) != text) {
            size_t length = 0;
            index = strings_.indexOf(text, hashes_[c], kMaxCellChars, length);
            // indexOf reports invalid UTF-8 as SIZE_MAX; `length` starts at 0 because a text
            // already in the table leaves it unchanged.
            if (length == SIZE_MAX) return failed_ = Status::Error(cellPlace(rows_, c) + "不是有效的 UTF-8 文本。");
            if (index == kMissing)
                return failed_ = Status::Error(cellPlace(rows_, c) + "有 " + std::to_string(length) +
                                               " 个字符，超出了 Excel 单元格最多 " + std::to_string(kMaxCellChars) +
                                               " 个字符的上限。");
        }
        // A 14-byte LABELSST record: type, data length 10, row, column, XF 16, and the 32-bit SST
        // index. The row fits in 16 bits because rows_ is below kMaxRows here.
        const size_t at = blockCells_.size();
        blockCells_.resize(at + 14);
        char* p = blockCells_.data() + at;
        const auto put = [&p](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) *p++ = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        put(kLabelSst, 2);
        put(10, 2);
        put(static_cast<uint32_t>(rows_), 2);
        put(static_cast<uint32_t>(c), 2);
        put(kTextCellXf, 2);
        put(index, 4);
        ++uses_;
        first = std::min(first, c);
        last = c + 1;
    }
    // A ROW record is written only for rows that have a nonempty cell. `last` is one past the last
    // used column, as the ROW record expects.
    if (last > 0) {
        add16(blockRows_, kRow);
        add16(blockRows_, 16);
        add16(blockRows_, static_cast<uint16_t>(rows_));
        add16(blockRows_, static_cast<uint16_t>(first));
        add16(blockRows_, static_cast<uint16_t>(last));
        add16(blockRows_, 0x00FF);  // the default height
        add16(blockRows_, 0);
        add16(blockRows_, 0);
        // Sets the flag that the row uses its own XF, with XF 15 in the high 16 bits.
        add32(blockRows_, 0x00000100u | (uint32_t(kDefaultCellXf) << 16));
    }
    columns_ = std::max(columns_, last);
    ++rows_;
    // Every 32 rows, the block's ROW records and then its cells move to cells_. stream() appends a
    // partial last block directly.
    if (rows_ % 32 == 0) flushBlock();
    return Status::Ok();
}

void XlsWriter::flushBlock() {
    cells_ += blockRows_;
    cells_ += blockCells_;
    blockRows_.clear();
    blockCells_.clear();
}

std::string XlsWriter::bytes() { return compoundFileWithStream("Workbook", stream()); }

std::vector<std::string_view> XlsWriter::stream() {
    // The pieces returned are views into globals_, sheetStart_, cells_, the block buffers,
    // sheetEnd_ and the string table, so they stay valid only while these buffers are unchanged.
    std::string& book = globals_;
    book.clear();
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
    record(book, kBof, bof(0x0005));
    d.clear();
    add16(d, 1200);  // UTF-16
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
    // The position of BOUNDSHEET's stream-offset field, after the 4-byte record header.
    const size_t sheetOffsetAt = book.size() + 4;
    d.clear();
    add32(d, 0);  // where the sheet starts, filled in below
    d += '\0';    // visible
    d += '\0';    // worksheet
    std::u16string name;
    toUtf16(sheetName_, name);
    d += static_cast<char>(name.size());
    d += '\1';
    for (char16_t u : name) add16(d, static_cast<uint16_t>(u));
    record(book, kBoundSheet, d);
    const std::vector<std::string_view> sst = strings_.records(uses_);
    size_t sstSize = 0;
    for (std::string_view piece : sst) sstSize += piece.size();

    std::string& sheet = sheetStart_;
    sheet.clear();
    record(sheet, kEof, {});  // of the workbook part
    // The sheet's BOF comes after the globals, the SST records and this 4-byte EOF, so its offset
    // can be patched only now.
    patch32(book, sheetOffsetAt, static_cast<uint32_t>(book.size() + sstSize + sheet.size()));
    record(sheet, kBof, bof(0x0010));
    d.clear();
    // DIMENSIONS: first row 0, rows_ as one past the last row, first column 0, columns_ as one
    // past the last column.
    add32(d, 0);
    add32(d, static_cast<uint32_t>(rows_));
    add16(d, 0);
    add16(d, static_cast<uint16_t>(columns_));
    add16(d, 0);
    record(sheet, kDimensions, d);
    std::string& end = sheetEnd_;
    end.clear();
    d.clear();
    add16(d, 0x06B6);  // grid lines, headers, zeros, the selected sheet
    add16(d, 0);
    add16(d, 0);
    add32(d, 0x40);
    add16(d, 0);
    add16(d, 0);
    add32(d, 0);
    record(end, kWindow2, d);
    record(end, kEof, {});
    std::vector<std::string_view> pieces{book};
    pieces.insert(pieces.end(), sst.begin(), sst.end());
    for (std::string_view piece : {std::string_view(sheet), std::string_view(cells_), std::string_view(blockRows_),
                                   std::string_view(blockCells_), std::string_view(end)})
        pieces.push_back(piece);
    return pieces;
}

Status XlsWriter::save() {
    if (!failed_) return failed_;
    std::vector<std::string_view> pieces = stream();
    size_t size = 0;
    for (std::string_view piece : pieces) size += piece.size();
    // The container counts a stream's bytes in 32 bits, and readers stop at 2 GB.
    if (size > kMaxStreamBytes)
        return failed_ = Status::Error("工作表的内容超过了 .xls 文件 2 GB 的上限；请改用以 .xlsx 结尾的文件名导出。");
    // The container frame is built from the summed size, and the stream pieces are written between
    // its head and tail. The file is committed only if that append succeeds.
    const CompoundFileFrame frame = compoundFileFrame("Workbook", size);
    pieces.insert(pieces.begin(), frame.head);
    pieces.push_back(frame.tail);
    if (Status s = file_.append(pieces); !s) return s;
    return file_.commit();
}

}  // namespace bramel
