// The .xls record reader on streams made by hand, with records where writers put them
// (strings continued over records, rich text, every number record, BIFF5 in GBK), and
// on damaged files: each gives the cells a spreadsheet shows or a failure that says why.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "formats/sheet/SheetFiles.h"
#include "formats/sheet/WorkbookReader.h"
#include "formats/sheet/XlsStreamFacts.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Writes the low byte first, so le16(0x0809) gives the bytes 0x09, 0x08; any bits above 16 are
// dropped.
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Two 16-bit halves, low half first, which gives the four bytes in little-endian order.
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// The header is the 16-bit type, then the 16-bit data length. The length keeps only its low 16
// bits, so each record holds under 65536 bytes, and longer text goes on in CONTINUE records.
std::string record(std::uint16_t type, const std::string& data) { return le16(type) + le16(static_cast<unsigned>(data.size())) + data; }
// The six bytes that open each cell record here: row, column, then the XF index that picks the
// cell's format.
std::string cellHead(unsigned row, unsigned column, unsigned xf) { return le16(row) + le16(column) + le16(xf); }
// Each char16_t goes out as one little-endian code unit. Every character used in these tests is a
// single unit.
std::string utf16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += le16(c);
    return out;
}
// A BIFF8 string with a 16-bit count: 8-bit characters, or UTF-16 with `wide`.
std::string biff8String(const std::string& latin1) { return le16(static_cast<unsigned>(latin1.size())) + '\0' + latin1; }
// Flags byte 0x01 marks 16-bit characters. The count is of characters, not bytes, so u"北京" gives a
// count of 2 followed by 4 bytes of text.
std::string biff8String(const std::u16string& wide) { return le16(static_cast<unsigned>(wide.size())) + '\x01' + utf16(wide); }

// A workbook stream: globals (with one BOUNDSHEET per sheet, its offset filled in),
// then the sheets. `biff` is 0x0600 (BIFF8) or 0x0500 (BIFF5).
std::string workbook(unsigned biff, const std::string& globals, const std::vector<std::string>& sheetNames,
                     const std::vector<std::string>& sheetRecords) {
    // The version word, a second word, then zero padding, so the BIFF8 BOF carries 16 data bytes
    // and the BIFF5 one carries 8.
    const std::string bof = record(0x0809, le16(biff) + le16(0x0005) + std::string(biff == 0x0600 ? 12 : 4, '\0'));
    const std::string eof = record(0x000A, "");
    // One BOUNDSHEET per name: the absolute offset of that sheet's BOF, two zero bytes, the name
    // length, and for BIFF8 a zero flags byte for 8-bit name characters. Each next offset adds the
    // previous sheet's size.
    auto boundSheets = [&](std::uint32_t firstOffset, const std::vector<std::uint32_t>& sizes) {
        std::string out;
        std::uint32_t at = firstOffset;
        for (size_t i = 0; i < sheetNames.size(); ++i) {
            const std::string& name = sheetNames[i];
            out += record(0x0085, le32(at) + std::string(2, '\0') + static_cast<char>(name.size()) +
                                      (biff == 0x0600 ? std::string(1, '\0') : "") + name);
            // With no sizes, every record gets the same offset. That pass only measures length,
            // which does not depend on the offset values.
            at += sizes.empty() ? 0 : sizes[i];
        }
        return out;
    };
    std::vector<std::uint32_t> sizes;
    // Each sheet's size counts its own BOF and EOF, so an empty BIFF8 body gives 20 + 4 = 24
    // bytes.
    for (const auto& body : sheetRecords) sizes.push_back(static_cast<std::uint32_t>((bof + body + eof).size()));
    // The globals are measured with placeholder offsets first, because the real first offset is
    // exactly this size.
    const std::uint32_t globalsSize = static_cast<std::uint32_t>((bof + globals + boundSheets(0, {}) + eof).size());
    std::string out = bof + globals + boundSheets(globalsSize, sizes) + eof;
    for (const auto& body : sheetRecords) out += bof + body + eof;
    return out;
}

// Keeps what the reader emits. Shared strings get consecutive handles from 0, and a later cell at
// the same (row, column) replaces the earlier value.
class CollectingSink : public XlsCellSink {
public:
    std::map<std::pair<unsigned, unsigned>, std::string> cells;
    Shared share(std::string_view text) override {
        strings_.emplace_back(text);
        return static_cast<Shared>(strings_.size() - 1);
    }
    // at() throws on a handle that share() never returned, so a stray handle fails the test
    // instead of passing silently.
    void sharedCell(unsigned row, unsigned column, Shared text) override { cells[{row, column}] = strings_.at(text); }
    void cell(unsigned row, unsigned column, std::string_view text) override { cells[{row, column}] = std::string(text); }

private:
    std::vector<std::string> strings_;
};

}  // namespace

TEST(XlsRecords, CellsOfEveryRecordKindAsASpreadsheetShowsThem) {
    // Shared strings: plain; one whose characters start 8-bit and go on 16-bit in a
    // CONTINUE record (which repeats the flags byte); rich text with phonetic data.
    const std::string richAndPhonetic = le16(2) + '\x0C' + le16(1) + le32(3) + "ab" + le32(0) + "xyz";
    // The table counts 4 strings. The second one declares 4 characters, but only "AB" fit before
    // the CONTINUE, whose 0x01 byte switches the remaining "北京" to 16-bit. The last CONTINUE
    // starts a fresh item with its own count and flags.
    const std::string sst = record(0x00FC, le32(4) + le32(4) + biff8String(std::string("abc")) + le16(4) + '\0' + "A" +
                                               "B") +
                            record(0x003C, '\x01' + utf16(u"北京") + richAndPhonetic) +
                            record(0x003C, biff8String(u"末"));
    // Custom format 164 is a date pattern whose backslashes escape the dashes.
    const std::string formats = record(0x041E, le16(164) + biff8String(std::string("yyyy\\-mm\\-dd")));
    // XF 0 uses format 0, XF 1 the custom format 164, and XF 2 format 22. Cells pick among these
    // by the third word of cellHead.
    const std::string xfs = record(0x00E0, le16(0) + le16(0) + std::string(16, '\0')) +
                            record(0x00E0, le16(0) + le16(164) + std::string(16, '\0')) +
                            record(0x00E0, le16(0) + le16(22) + std::string(16, '\0'));
    // The 16-bit value at data offset 10 is 1. The expected index 1 and name "sheet" show that the
    // reader follows it rather than taking the first sheet.
    const std::string window = record(0x003D, std::string(10, '\0') + le16(1) + std::string(6, '\0'));
    // The LABELSST cells point at entries 1, 2, 0 and 3, so (0,0) reads "AB北京". In RK values the
    // low two bits are flags, so 150 << 2 | 3 is 150 / 100 = 1.5, and the shifted -7 keeps its
    // sign. The MULRK on row 2 covers columns 0 to 1: 45366 with XF 1 shows as 2024-03-15, and 7
    // with XF 0 as plain 7. Blanks give no cells. The formula result marked 0xFFFF takes its text
    // from the STRING record after it.
    const std::string sheet =
        record(0x00FD, cellHead(0, 0, 0) + le32(1)) + record(0x00FD, cellHead(0, 1, 0) + le32(2)) +
        record(0x00FD, cellHead(0, 2, 0) + le32(0)) + record(0x00FD, cellHead(0, 3, 0) + le32(3)) +
        record(0x027E, cellHead(1, 0, 0) + le32(42u << 2 | 2)) +              // integer
        record(0x027E, cellHead(1, 1, 0) + le32(150u << 2 | 3)) +             // integer / 100
        record(0x027E, cellHead(1, 2, 0) + le32(0x3FE00000)) +                // the top of 0.5 as a double
        record(0x027E, cellHead(1, 3, 0) + le32(static_cast<std::uint32_t>(-7) << 2 | 2)) +
        record(0x00BD, le16(2) + le16(0) + le16(1) + le32(45366u << 2 | 2) + le16(0) + le32(7u << 2 | 2) + le16(1)) +
        record(0x0203, cellHead(2, 2, 2) + [] {
            // A NUMBER cell built from the raw bytes of a double. With XF 2, the expected value
            // shows the .5 of a day as 12:00:00.
            std::string b(8, '\0');
            const double v = 45366.5;
            std::memcpy(b.data(), &v, 8);
            return b;
        }()) +
        record(0x0204, cellHead(3, 0, 0) + biff8String(u"标签")) +
        record(0x00D6, cellHead(3, 1, 0) + biff8String(std::string("rich")) + le16(1) + le32(0)) +
        record(0x00BE, le16(3) + le16(2) + le16(0) + le16(0) + le16(3)) +  // blanks
        record(0x0205, cellHead(4, 0, 0) + '\x01' + '\0') + record(0x0205, cellHead(4, 1, 0) + '\x2A' + '\x01') +
        record(0x0006, cellHead(4, 2, 0) + '\0' + std::string(5, '\0') + "\xFF\xFF" + std::string(8, '\0')) +
        record(0x0207, biff8String(u"公式")) + record(0x00FD, cellHead(4, 20, 0) + le32(0));  // a column never read
    // The globals hold code page 1200 (UTF-16), the window, the formats, the XFs, then the string
    // table. The sheet "other" holds a cell that must not reach the sink.
    const std::string stream = workbook(0x0600, record(0x0042, le16(1200)) + window + formats + xfs + sst,
                                        {"other", "sheet"}, {record(0x00FD, cellHead(0, 0, 0) + le32(0)), sheet});
    CollectingSink sink;
    const auto read = readXlsCells(stream, 12, sink);
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(read->index, 1u);
    EXPECT_EQ(read->name, "sheet");
    // Keys are 0-based, as in the records. (4,0) TRUE comes from BOOLERR value 1 with flag 0, and
    // (4,1) #N/A from value 0x2A with flag 1. No (4,20) entry is expected.
    const std::map<std::pair<unsigned, unsigned>, std::string> expected = {
        {{0, 0}, "AB北京"}, {{0, 1}, "ab"}, {{0, 2}, "abc"}, {{0, 3}, "末"},
        {{1, 0}, "42"}, {{1, 1}, "1.5"}, {{1, 2}, "0.5"}, {{1, 3}, "-7"},
        {{2, 0}, "2024-03-15"}, {{2, 1}, "7"}, {{2, 2}, "2024-03-15 12:00:00"},
        {{3, 0}, "标签"}, {{3, 1}, "rich"},
        {{4, 0}, "TRUE"}, {{4, 1}, "#N/A"}, {{4, 2}, "公式"},
    };
    EXPECT_EQ(sink.cells, expected);
}

TEST(XlsRecords, Biff5TextInTheWorkbookCodePage) {
    const std::string gbkDui = "\xB6\xD4";  // 对
    // BIFF5 text is 8-bit in code page 936, and the sheet name and the cells are expected back as
    // UTF-8. BIFF5 strings carry a 16-bit count and no flags byte.
    const std::string stream =
        workbook(0x0500, record(0x0042, le16(936)), {"\xCC\xE2"},  // 题
                 {record(0x0204, cellHead(1, 0, 0) + le16(2) + gbkDui) +
                  record(0x0006, cellHead(1, 1, 0) + '\0' + std::string(5, '\0') + "\xFF\xFF" + std::string(6, '\0')) +
                  record(0x0207, le16(2) + gbkDui)});
    CollectingSink sink;
    const auto read = readXlsCells(stream, 12, sink);
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(read->name, "题");
    // The LABEL and the formula's STRING record carry the same bytes, so both cells read the same
    // text.
    EXPECT_EQ(sink.cells[std::make_pair(1u, 0u)], "对");
    EXPECT_EQ(sink.cells[std::make_pair(1u, 1u)], "对");
}

TEST(XlsRecords, DamagedOrHostileStreamsFailWithAReason) {
    // A string of 40,000 characters: its SST item runs over five CONTINUE records.
    std::string longItem = le16(40000) + '\0' + std::string(8000, 'x');
    // 8000 characters here plus four CONTINUE records of 8000 make up the declared 40000. Each
    // CONTINUE opens with a flags byte of 0 for 8-bit text.
    std::string longSst = record(0x00FC, le32(1) + le32(1) + longItem);
    for (int i = 0; i < 4; ++i) longSst += record(0x003C, '\0' + std::string(8000, 'x'));
    // A one-entry table, so index 1 in a case below is one past its end.
    const std::string oneString = record(0x00FC, le32(1) + le32(1) + biff8String(std::string("a")));
    // label names the case in the failure trace. reasonPart only needs to appear somewhere in the
    // message.
    struct Case {
        const char* label;
        std::string stream;
        std::string reasonPart;
    };
    // Rows and columns in the reasons are 1-based, so cellHead(4, 1) is reported as row 5, column
    // 2. With no sheet bodies, the offset of "s" equals the stream's length. The last case appends
    // a header declaring 100 bytes with only 2 following.
    const std::vector<Case> cases = {
        {"a cell past Excel's limit", workbook(0x0600, longSst, {"s"}, {record(0x00FD, cellHead(4, 1, 0) + le32(0))}),
         "第 5 行第 2 列的文字有 40000 个字符，超过单元格的上限 32767 个字符"},
        {"a shared-string index past the table",
         workbook(0x0600, oneString, {"s"}, {record(0x00FD, cellHead(2, 0, 0) + le32(1))}), "第 3 行第 1 列引用了不存在的共享字符串"},
        {"a string table shorter than its strings", workbook(0x0600, record(0x00FC, le32(1) + le32(1) + le16(9) + '\0' + "ab"), {"s"}, {""}),
         "共享字符串表"},
        {"a label shorter than its count", workbook(0x0600, "", {"s"}, {record(0x0204, cellHead(0, 0, 0) + le16(5) + '\0' + "ab")}),
         "第 1 行第 1 列的文字不完整"},
        {"a sheet offset past the stream", workbook(0x0600, "", {"s"}, {}), "找不到工作表"},
        {"no sheet at all", workbook(0x0600, "", {}, {}), "没有工作表"},
        {"an encrypted workbook", workbook(0x0600, record(0x002F, std::string(6, '\0')), {"s"}, {""}), "密码"},
        {"an Excel 4 stream", workbook(0x0400, "", {"s"}, {""}), "不支持的 Excel 版本"},
        {"a record past the stream's end", workbook(0x0600, "", {"s"}, {""}) + le16(0x0204) + le16(100) + "ab", "记录不完整"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CollectingSink sink;
        const auto read = readXlsCells(c.stream, 12, sink);
        // A fatal assert here ends the whole test, not just this case.
        ASSERT_FALSE(read);
        EXPECT_NE(read.message().find(c.reasonPart), std::string::npos) << read.message();
        // Every cut of a damaged stream is read as far as it goes and no further.
        for (size_t cut = 0; cut < c.stream.size(); cut += 5) readXlsStreamFacts(c.stream.substr(0, cut), 12);
    }
}

// xlwt continues a long string over several records; the reader that came before ours
// refused such a file as having no sheet. One cleared flag byte (8-bit characters where
// 16-bit ones are) made it read past its buffer; ours names the damage.
TEST(XlsReader, FilesFromXlwtWholeOrDamaged) {
    TempDir dir;
    // The script writes a 9000-character stem, stored as UTF-16 over several records, and a copy
    // with the low bit cleared in the byte just before a UTF-16 text. The script's assert fails
    // the run if that bit was not set there.
    runPython(dir, R"PY(
import xlwt
def save(path, stem):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("题库")
    ws.write(0, 0, "纲要")
    ws.write(1, 0, "第一章"); ws.write(1, 1, stem); ws.write(1, 2, "对")
    for r in range(2, 6): ws.write(r, 0, "第二章"); ws.write(r, 1, "题%d" % r)
    wb.save(path)
save("long.xls", "长" * 9000)
save("flag.xls", "损坏的标志")
data = bytearray(open("flag.xls", "rb").read())
at = data.find("损坏的标志".encode("utf-16-le"))
assert at > 0 and data[at - 1] & 1
data[at - 1] &= 0xFE
open("flag.xls", "wb").write(data)
)PY");
    // openWorkbook cells are 1-based, so (2,2) is row 1, column 1 as the script wrote it.
    auto reader = openWorkbook(dir.file("long.xls"));
    ASSERT_TRUE(reader) << reader.message();
    std::string stem;
    for (int i = 0; i < 9000; ++i) stem += "长";
    // On failure the size is printed, not the 9000-character text.
    EXPECT_TRUE((*reader)->cell(2, 2) == stem) << (*reader)->cell(2, 2).size();
    EXPECT_EQ((*reader)->cell(2, 3), "对");
    // Row 3 is the script's row 2, written as "题2", hence row - 1.
    for (int row = 3; row <= 6; ++row) EXPECT_EQ((*reader)->cell(row, 2), "题" + std::to_string(row - 1));
    EXPECT_EQ((*reader)->sheetName(), "题库");

    const auto damaged = openWorkbook(dir.file("flag.xls"));
    ASSERT_FALSE(damaged);
    // The cleared flag shows up as damage to the shared string table.
    EXPECT_NE(damaged.message().find("共享字符串表"), std::string::npos) << damaged.message();
}
