/*
 * Reads a .xls workbook stream (BIFF8 or BIFF5) and turns the cells of its active sheet into text
 * handed to an XlsCellSink. StreamReader::read first checks that every record fits the stream. It
 * then reads the globals up to their first EOF: code page, date epoch, active tab, sheet offsets,
 * formats, XFs and the shared string table. Only after that does it read the one sheet, because
 * that sheet's cells need the per-XF date flags and the shared strings the globals built. Strings
 * that run into CONTINUE records are read through Pieces, which also follows the flags byte each
 * continuation starts with. readXlsStreamFacts runs the same reading into MapSink, which keeps the
 * texts in a map by cell key.
 */
#include "formats/sheet/XlsStreamFacts.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/Gbk.h"
#include "formats/sheet/CellText.h"

namespace bramel {
namespace {

enum Record : std::uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kCodePage = 0x0042,
    kDateMode = 0x0022,
    kWindow1 = 0x003D,
    kBoundSheet = 0x0085,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString = 0x0207,
};

// A record longer than this makes recordsFit refuse the whole stream.
constexpr std::uint16_t kMaxRecordSize = 8224;

// Little-endian: the bytes 09 08 give 0x0809.
std::uint16_t u16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

std::uint32_t u32(const char* p) { return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16; }

struct RecordView {
    std::uint16_t type;
    std::string_view data;
};

// The records of a stream from `at` on, each checked to lie inside the stream.
class Records {
public:
    Records(const std::string& stream, std::size_t at) : stream_(stream), at_(at) {}
    // The next record; false at the end of the stream or at padding after the last.
    bool next(RecordView& record) {
        // A record header needs four bytes; fewer left means the end.
        if (at_ + 4 > stream_.size()) return false;
        const std::uint16_t type = u16(stream_.data() + at_);
        const std::uint16_t size = u16(stream_.data() + at_ + 2);
        if (type == 0 && size == 0) return false;
        // Checked here as well because readSheet starts at an offset taken from the globals, not
        // only where recordsFit walked.
        if (at_ + 4 + size > stream_.size()) return false;
        record = {type, std::string_view(stream_.data() + at_ + 4, size)};
        at_ += 4 + size;
        return true;
    }
    // The type of the record that follows, 0 when there is none.
    std::uint16_t peek() const { return at_ + 4 <= stream_.size() ? u16(stream_.data() + at_) : 0; }

private:
    const std::string& stream_;
    std::size_t at_;
};

// Walks the records once from the start. A zero type with a zero size is padding and ends the walk
// as fitting.
bool recordsFit(const std::string& stream) {
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t type = u16(stream.data() + at);
        const std::uint16_t size = u16(stream.data() + at + 2);
        if (type == 0 && size == 0) break;  // padding after the last record
        if (size > kMaxRecordSize || at + 4 + size > stream.size()) return false;
        at += 4 + size;
    }
    return true;
}

// UTF-16 as UTF-8, one code unit at a time; a surrogate pair may be split over two
// records, so the high half waits for the low one. A lone surrogate becomes U+FFFD.
class Utf16Decoder {
public:
    explicit Utf16Decoder(std::string& out) : out_(out) {}
    // Example: 0xD83D is held, then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A held
    // high half followed by anything else yields U+FFFD, and that unit is then decoded on its own.
    void unit(unsigned u) {
        if (high_) {
            const unsigned high = high_;
            high_ = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) return celltext::appendUtf8(out_, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
            celltext::appendUtf8(out_, 0xFFFD);
        }
        if (u < 0x80) {
            out_ += static_cast<char>(u);
        } else if (u < 0x800) {
            const char b[2] = {static_cast<char>(0xC0 | u >> 6), static_cast<char>(0x80 | (u & 0x3F))};
            out_.append(b, 2);
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            high_ = u;
        } else {
            // A low half with no high half before it becomes U+FFFD.
            if (u >= 0xDC00 && u <= 0xDFFF) u = 0xFFFD;
            const char b[3] = {static_cast<char>(0xE0 | u >> 12), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (u & 0x3F))};
            out_.append(b, 3);
        }
    }
    void finish() {
        // A high half left at the end of a string becomes U+FFFD.
        if (high_) celltext::appendUtf8(out_, 0xFFFD), high_ = 0;
    }

private:
    std::string& out_;
    unsigned high_ = 0;
};

// BIFF5 keeps 8-bit text in the workbook's code page (1252 when it does not say).
std::string fromCodePage(std::string_view bytes, unsigned codePage) {
    // Pure ASCII reads the same under every code page, so it is copied unchanged.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    if (codePage == 936) {
        if (auto text = gbk::toUtf8(std::string(bytes))) return *text;
    } else if (codePage == 874 || codePage == 932 || codePage == 949 || codePage == 950 ||
               (codePage >= 1250 && codePage <= 1258)) {
        // iconv names these code pages "CP" plus the number. A conversion that stops anywhere
        // short of the end falls to Latin-1 below.
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t cd = iconv_open("UTF-8", name.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            // The output buffer allows four bytes per input byte. iconv failing for lack of room
            // also counts as not whole.
            std::string in(bytes), out(bytes.size() * 4, '\0');
            char* inp = in.data();
            char* outp = out.data();
            std::size_t inLeft = in.size(), outLeft = out.size();
            const bool whole = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
            iconv_close(cd);
            if (whole) {
                out.resize(out.size() - outLeft);
                return out;
            }
        }
    }
    std::string out;  // a code page we cannot convert: its bytes as Latin-1
    // Each byte becomes the code point of the same value: 0xE9 gives "é".
    for (unsigned char c : bytes) celltext::appendUtf8(out, c);
    return out;
}

std::string errorText(unsigned char code) {
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    // Error codes not listed above read as "#N/A".
    default: return "#N/A";
    }
}

// A byte source over a record and the CONTINUE records after it. Strings may run on
// from one record into the next; where their characters do, the next record starts
// with a new flags byte (8-bit or 16-bit characters from there on).
class Pieces {
public:
    // Pieces are views into the stream, so the stream must outlive the Pieces.
    void add(std::string_view data) { pieces_.push_back(data); }

    // Reads n bytes across piece boundaries, or skips them when out is null. Returns false when
    // the pieces end first.
    bool bytes(std::size_t n, char* out) {
        while (n > 0) {
            if (!nextPieceIfDone()) return false;
            const std::size_t take = std::min(n, pieces_[piece_].size() - at_);
            if (out) std::memcpy(out, pieces_[piece_].data() + at_, take), out += take;
            at_ += take;
            n -= take;
        }
        return true;
    }
    // True once every piece is used up.
    bool atEnd() { return !nextPieceIfDone(); }
    bool u8(unsigned& v) {
        char b;
        if (!bytes(1, &b)) return false;
        v = static_cast<unsigned char>(b);
        return true;
    }
    bool u16(unsigned& v) {
        char b[2];
        if (!bytes(2, b)) return false;
        v = bramel::u16(b);
        return true;
    }
    bool u32(std::uint32_t& v) {
        char b[4];
        if (!bytes(4, b)) return false;
        v = bramel::u32(b);
        return true;
    }

    // Appends `count` characters as UTF-8, 16-bit ones when `wide`; false when the
    // pieces end first.
    bool characters(std::size_t count, bool wide, std::string& out) {
        Utf16Decoder decoder(out);
        while (count > 0) {
            // Only here does a piece boundary carry a new flags byte; bytes() takes none. Example:
            // five wide characters with six bytes left give three here, then a flags byte and the
            // other two from the next piece.
            if (at_ == pieces_[piece_].size()) {
                if (piece_ + 1 >= pieces_.size()) return false;
                ++piece_, at_ = 0;
                unsigned flags;
                if (!u8(flags)) return false;
                wide = flags & 1;
            }
            const std::string_view piece = pieces_[piece_];
            const std::size_t fit = std::min(count, (piece.size() - at_) / (wide ? 2 : 1));
            if (fit == 0) return false;  // half a 16-bit character: no writer splits one
            const char* p = piece.data() + at_;
            if (wide) {
                for (std::size_t i = 0; i < fit; ++i) decoder.unit(bramel::u16(p + 2 * i));
            } else {
                for (std::size_t i = 0; i < fit; ++i) decoder.unit(static_cast<unsigned char>(p[i]));
            }
            at_ += fit * (wide ? 2 : 1);
            count -= fit;
        }
        decoder.finish();
        return true;
    }

private:
    // Moves past used-up pieces. At the end it leaves the position at the end of the last piece,
    // so later reads keep failing.
    bool nextPieceIfDone() {
        while (piece_ < pieces_.size() && at_ == pieces_[piece_].size()) ++piece_, at_ = 0;
        if (piece_ < pieces_.size()) return true;
        piece_ = pieces_.size() - (pieces_.empty() ? 0 : 1);
        if (!pieces_.empty()) at_ = pieces_[piece_].size();
        return false;
    }

    std::vector<std::string_view> pieces_;
    std::size_t piece_ = 0, at_ = 0;
};

// A BIFF8 unicode string with a 16-bit count (LABEL, RSTRING, STRING, FORMAT, SST
// items), or with an 8-bit one (sheet names): count, flags, rich-text runs and
// phonetic data are skipped. `chars` receives the count.
bool unicodeString(Pieces& in, bool shortCount, std::string& out, std::size_t& chars) {
    // Read in order: the count (8- or 16-bit), flags, a run count when flags has 0x08, a phonetic
    // size when it has 0x04, and the characters (16-bit when bit 0 is set). The 4 bytes per run
    // and the phonetic bytes come last and are skipped.
    unsigned count, flags, runs = 0;
    std::uint32_t extra = 0;
    if (!(shortCount ? in.u8(count) : in.u16(count)) || !in.u8(flags)) return false;
    if ((flags & 0x08) && !in.u16(runs)) return false;
    if ((flags & 0x04) && !in.u32(extra)) return false;
    out.clear();
    if (!in.characters(count, flags & 1, out)) return false;
    // chars is the stored count: characters for 8-bit text, UTF-16 units for 16-bit text, never
    // UTF-8 bytes.
    chars = count;
    return in.bytes(std::size_t{runs} * 4, nullptr) && in.bytes(extra, nullptr);
}

// A BIFF5 string: a count of 8-bit characters (16-bit, or 8-bit for sheet names).
bool byteString(Pieces& in, bool shortCount, unsigned codePage, std::string& out, std::size_t& chars) {
    unsigned count;
    if (!(shortCount ? in.u8(count) : in.u16(count))) return false;
    std::string bytes(count, '\0');
    if (!in.bytes(count, bytes.data())) return false;
    out = fromCodePage(bytes, codePage);
    // chars counts the bytes before conversion, not the UTF-8 length.
    chars = count;
    return true;
}

// The value of an RK number: a 30-bit integer or the top of a double, maybe / 100.
double rkValue(std::uint32_t rk) {
    double value;
    // With bit 1 set, the top 30 bits are an integer, moved down by the shift; otherwise they are
    // the top 30 bits of a double whose remaining bits are zero. Bit 0 then divides by 100: (12345
    // << 2) | 3 gives 123.45.
    if (rk & 2) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCu} << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

class StreamReader {
public:
    StreamReader(const std::string& stream, unsigned columns, XlsCellSink& sink)
        : stream_(stream), columns_(columns), sink_(sink) {}

    Result<XlsSheet> read() {
        // The stream must open with a BOF record, and every record must lie inside it.
        if (stream_.size() < 8 || u16(stream_.data()) != kBof || !recordsFit(stream_))
            return Status::Error("文件已损坏：工作簿数据的记录不完整");
        const std::string_view bof(stream_.data() + 4, u16(stream_.data() + 2));
        // The BOF's first field is the version: 0x0600 for BIFF8, 0x0500 for BIFF5.
        const unsigned version = bof.size() >= 2 ? u16(bof.data()) : 0;
        if (version != 0x0600 && version != 0x0500)
            return Status::Error("不支持的 Excel 版本（只能读取 Excel 97-2003 及 Excel 5.0/95 的 .xls）");
        biff8_ = version == 0x0600;
        if (Status s = readGlobals(); !s) return s;
        if (sheets_.empty()) return Status::Error("工作簿中没有工作表");
        XlsSheet sheet;
        // An active tab past the sheet list falls back to the first sheet.
        sheet.index = activeTab_ < sheets_.size() ? activeTab_ : 0;
        sheet.name = sheets_[sheet.index].name;
        if (Status s = readSheet(sheets_[sheet.index].offset); !s) return s;
        return sheet;
    }

private:
    struct SheetEntry {
        std::uint32_t offset;
        std::string name;
    };

    static Status damaged(const std::string& what) { return Status::Error("文件已损坏：" + what); }

    Status readGlobals() {
        Records records(stream_, 0);
        RecordView r;
        std::unordered_map<unsigned, bool> customDate;  // FORMAT records: format index → shows a date
        std::vector<unsigned> xfFormats;
        // The globals end at the first EOF. Sheets come after it, at the offsets the BOUNDSHEET
        // records give.
        while (records.next(r) && r.type != kEof) {
            Pieces in;
            in.add(r.data);
            switch (r.type) {
            // An encrypted workbook is refused before anything more is read from it.
            case kFilePass: return Status::Error("工作簿受密码保护");
            case kCodePage:
                if (r.data.size() >= 2) codePage_ = u16(r.data.data());
                break;
            case kDateMode:
                if (r.data.size() >= 2) epoch1904_ = u16(r.data.data()) == 1;
                break;
            case kWindow1:
                if (r.data.size() >= 12) activeTab_ = u16(r.data.data() + 10);
                break;
            case kBoundSheet: {
                std::uint32_t offset;
                std::string name;
                std::size_t chars;
                // The absolute stream offset of the sheet's BOF, then two skipped bytes, then the
                // name with an 8-bit count.
                if (!in.u32(offset) || !in.bytes(2, nullptr) ||
                    !(biff8_ ? unicodeString(in, true, name, chars) : byteString(in, true, codePage_, name, chars)))
                    return damaged("工作表的名称不完整");
                sheets_.push_back({offset, std::move(name)});
                break;
            }
            case kFormat: {
                unsigned index;
                std::string code;
                std::size_t chars;
                // A FORMAT that cannot be read is dropped, and cells using it fall back to the
                // built-in test below.
                if (in.u16(index) &&
                    (biff8_ ? unicodeString(in, false, code, chars) : byteString(in, true, codePage_, code, chars)))
                    customDate[index] = celltext::isDateFormat(code);
                break;
            }
            case kXf:
                // XF records are numbered by their order. Each one keeps the format index at byte
                // 2, or 0 when the record is too short.
                xfFormats.push_back(r.data.size() >= 4 ? u16(r.data.data() + 2) : 0);
                break;
            case kSst: {
                while (records.peek() == kContinue && records.next(r)) in.add(r.data);
                if (Status s = readSharedStrings(in); !s) return s;
                break;
            }
            default: break;
            }
        }
        dateXf_.reserve(xfFormats.size());
        // A format the workbook defines decides over the built-in list, so a redefined built-in
        // index follows its FORMAT record.
        for (unsigned format : xfFormats) {
            const auto custom = customDate.find(format);
            dateXf_.push_back(custom != customDate.end() ? custom->second
                                                         : celltext::isBuiltinDateFormat(static_cast<int>(format)));
        }
        return Status::Ok();
    }

    Status readSharedStrings(Pieces& in) {
        std::uint32_t total, unique;
        // total is read only to get past it to unique.
        if (!in.u32(total) || !in.u32(unique)) return damaged("共享字符串表不完整");
        std::string text;
        std::size_t chars;
        // Some writers count more strings than they write; the table ends with its records.
        for (std::uint32_t i = 0; i < unique && !in.atEnd(); ++i) {
            if (!unicodeString(in, false, text, chars))
                return damaged("共享字符串表与它的记录不符");
            // Each string's character count is kept, so the cell-length limit is checked only
            // where a cell uses the string.
            shared_.push_back({sink_.share(text), static_cast<std::uint32_t>(chars)});
            // Memory is checked after every string, so an oversized table fails before the sheet
            // is read.
            if (Status s = sink_.status(); !s) return s;
        }
        return Status::Ok();
    }

    Status readSheet(std::uint32_t offset) {
        // The offset must point inside the stream at a BOF.
        if (offset >= stream_.size() || stream_.size() - offset < 4 || u16(stream_.data() + offset) != kBof)
            return damaged("找不到工作表的数据");
        Records records(stream_, offset);
        RecordView r;
        int depth = 0;  // charts inside a sheet bring their own BOF … EOF
        bool pendingString = false;
        unsigned pendingRow = 0, pendingColumn = 0;
        while (records.next(r)) {
            // Nested BOF … EOF pairs raise depth, and only depth-1 records are read as cells. The
            // EOF that brings depth back to 0 ends the sheet.
            if (r.type == kBof) ++depth;
            else if (r.type == kEof && --depth <= 0) break;
            if (depth != 1) continue;
            const std::uint16_t type = r.type;
            const char* d = r.data.data();
            const std::size_t size = r.data.size();
            // Texts may run on into CONTINUE records.
            Pieces in;
            in.add(r.data);
            // Only text records gather CONTINUE records. A CONTINUE after any other record is met
            // as a record of its own and ignored.
            if (type == kLabel || type == kRString || type == kString)
                while (records.peek() == kContinue && records.next(r)) in.add(r.data);
            Status s;
            if (type == kString) {
                // A STRING with no formula waiting for it is ignored. Either way, it answers at
                // most one formula.
                if (pendingString) s = label(pendingRow, pendingColumn, in);
                pendingString = false;
            } else if (size >= 6) {
                const unsigned row = u16(d), column = u16(d + 2), xf = u16(d + 4);
                // A new FORMULA or BOOLERR drops a formula still waiting for its STRING.
                if (type == kFormula || type == kBoolErr) pendingString = false;
                // MULRK is let through at any first column because it checks its own columns
                // against columns_.
                if (column < columns_ || type == kMulRk) s = cellRecord(type, d, size, row, column, xf, in);
                if (type == kFormula && size >= 14 && column < columns_ && u16(d + 12) == 0xFFFF && d[6] == 0) {
                    pendingString = true;  // the text follows in a STRING record
                    pendingRow = row, pendingColumn = column;
                }
            }
            // A record that succeeded still fails when the sink reports it is out of room.
            if (s) s = sink_.status();
            if (!s) return s;
        }
        return Status::Ok();
    }

    Status cellRecord(std::uint16_t type, const char* d, std::size_t size, unsigned row, unsigned column, unsigned xf,
                      Pieces& in) {
        switch (type) {
        case kLabelSst:
            // The index into the shared string table sits at byte 6.
            if (size >= 10) return sharedCell(row, column, u32(d + 6));
            break;
        case kLabel:
        case kRString:
            // LABEL and RSTRING put their string after row, column and XF. RSTRING's run data
            // after the string is not read.
            in.bytes(6, nullptr);
            return label(row, column, in);
        case kNumber:
            if (size >= 14) {
                double value;
                std::memcpy(&value, d + 6, sizeof value);
                number(row, column, xf, value);
            }
            break;
        case kRk:
            if (size >= 10) number(row, column, xf, rkValue(u32(d + 6)));
            break;
        case kMulRk:
            // MULRK holds the row and first column, then 6-byte (XF, RK) pairs, then a 2-byte last
            // column that the loop stops before. Example: a size of 18 gives pairs at bytes 4 and
            // 10, so two cells.
            for (std::size_t at = 4, c = column; at + 6 <= size - 2 && c < columns_; at += 6, ++c)
                number(row, static_cast<unsigned>(c), u16(d + at), rkValue(u32(d + at + 2)));
            break;
        case kBoolErr:
            // Byte 7 says whether byte 6 is an error code or a boolean.
            if (size >= 8) put(row, column, d[7] ? errorText(static_cast<unsigned char>(d[6])) : celltext::boolean(d[6] != 0));
            break;
        case kFormula:
            if (size < 14) break;
            // Bytes 12–13 other than 0xFFFF mean the result at byte 6 is a number. Otherwise byte
            // 6 is the result type: 1 for a boolean and 2 for an error, each with its value at
            // byte 8. A string result waits for its STRING record.
            if (u16(d + 12) != 0xFFFF) {
                double value;
                std::memcpy(&value, d + 6, sizeof value);
                number(row, column, xf, value);
            } else if (d[6] == 1) {
                put(row, column, celltext::boolean(d[8] != 0));
            } else if (d[6] == 2) {
                put(row, column, errorText(static_cast<unsigned char>(d[8])));
            }
            break;
        default: break;
        }
        return Status::Ok();
    }

    static std::string place(unsigned row, unsigned column) {
        return "工作表第 " + std::to_string(row + 1) + " 行第 " + std::to_string(column + 1) + " 列";
    }

    static Status tooLong(unsigned row, unsigned column, std::size_t chars) {
        return Status::Error(celltext::tooLongMessage(row + 1L, column + 1L, chars));
    }

    Status sharedCell(unsigned row, unsigned column, std::uint32_t index) {
        // An index past the table marks the file as damaged rather than reading as an empty cell.
        if (index >= shared_.size())
            return damaged(place(row, column) + "引用了不存在的共享字符串");
        // Long text is refused by its stored character count, checked for every cell that uses the
        // string.
        if (shared_[index].chars > celltext::kMaxCellChars) return tooLong(row, column, shared_[index].chars);
        // The shared handle is reused, so a string used by many cells is stored once.
        sink_.sharedCell(row, column, shared_[index].handle);
        return Status::Ok();
    }

    Status label(unsigned row, unsigned column, Pieces& in) {
        std::size_t chars;
        // text_ is reused from one label to the next, sparing an allocation per cell.
        if (!(biff8_ ? unicodeString(in, false, text_, chars) : byteString(in, false, codePage_, text_, chars)))
            return damaged(place(row, column) + "的文字不完整");
        if (chars > celltext::kMaxCellChars) return tooLong(row, column, chars);
        sink_.cell(row, column, text_);
        return Status::Ok();
    }

    void number(unsigned row, unsigned column, unsigned xf, double value) {
        // An XF index outside the table reads as not a date, so the number shows in General form.
        const bool date = xf < dateXf_.size() && dateXf_[xf];
        put(row, column, date ? celltext::serialDate(value, epoch1904_) : celltext::generalNumber(value));
    }

    void put(unsigned row, unsigned column, const std::string& text) { sink_.cell(row, column, text); }

    struct SharedString {
        XlsCellSink::Shared handle;
        std::uint32_t chars;
    };

    const std::string& stream_;
    const unsigned columns_;
    XlsCellSink& sink_;
    bool biff8_ = true;
    bool epoch1904_ = false;
    unsigned codePage_ = 1252;
    unsigned activeTab_ = 0;
    std::vector<SheetEntry> sheets_;
    std::vector<bool> dateXf_;  // by XF index: the cell's format shows a date
    std::vector<SharedString> shared_;
    std::string text_;
};

class MapSink : public XlsCellSink {
public:
    explicit MapSink(std::unordered_map<std::uint64_t, std::string>& cells) : cells_(cells) {}
    Shared share(std::string_view text) override {
        // Handles are indices into strings_, and sharedCell copies the string into each cell that
        // uses it. A later record for the same cell replaces the earlier text.
        strings_.emplace_back(text);
        return static_cast<Shared>(strings_.size() - 1);
    }
    void sharedCell(unsigned row, unsigned column, Shared text) override {
        cells_[XlsStreamFacts::cellKey(row, column)] = strings_[text];
    }
    void cell(unsigned row, unsigned column, std::string_view text) override {
        cells_[XlsStreamFacts::cellKey(row, column)] = std::string(text);
    }

private:
    std::unordered_map<std::uint64_t, std::string>& cells_;
    std::vector<std::string> strings_;
};

}  // namespace

Result<XlsSheet> readXlsCells(const std::string& workbookStream, unsigned columns, XlsCellSink& sink) {
    return StreamReader(workbookStream, columns, sink).read();
}

XlsStreamFacts readXlsStreamFacts(const std::string& workbookStream, unsigned columns) {
    XlsStreamFacts facts;
    MapSink sink(facts.cellTexts);
    const auto sheet = readXlsCells(workbookStream, columns, sink);
    // sound is true only when the whole read succeeded, and activeSheet is set only then.
    // cellTexts may still hold the cells read before a failure.
    facts.sound = sheet.ok();
    if (sheet) facts.activeSheet = sheet->index;
    return facts;
}

}  // namespace bramel
