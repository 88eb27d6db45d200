// Each reader on files from more than one writer: the same probe cells must come out
// as the same texts, from the sheet that was active when the file was saved.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/Gbk.h"
#include "formats/sheet/CellText.h"
#include "formats/sheet/CsvReader.h"
#include "formats/sheet/SheetFiles.h"
#include "formats/sheet/WorkbookReader.h"
#include "formats/sheet/XlsStreamFacts.h"
#include "formats/sheet/XlsxReader.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// One probe: 1-based row and column and the text expected there; an empty text means the cell
// reads empty.
struct Expect {
    int row, column;
    std::string text;
};

// What every writer puts on its active sheet "题目" (the other sheet says "wrong sheet").
const std::vector<Expect> kProbe = {
    {1, 1, "文本"}, {1, 2, "1"}, {1, 3, "1.5"}, {1, 4, "12345678901234"}, {1, 7, "2024-03-15"},
    {1, 12, "|"}, {1, 13, ""},  // column 13 is never read
    {2, 1, "第一行\n第二行"}, {3, 1, ""}, {3, 2, "after a gap"}, {5, 1, "末行"}, {6, 1, ""}, {1, 11, ""},
};

// dir is unused. The sheet 其他 comes first and 题目 second, made active by worksheet_activate;
// libxlsxwriter counts rows and columns from 0, so column 11 is L, the twelfth column, and column
// 12 is M. The formula carries a stored result of 2, and 45366 with a date format is the serial
// day that serialDate shows as 2024-03-15.
void makeLibxlsxwriter(const TempDir& dir, const std::string& path) {
    (void)dir;
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* other = workbook_add_worksheet(wb, "其他");
    worksheet_write_string(other, 0, 0, "wrong sheet", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "题目");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy\\-mm\\-dd");
    worksheet_write_string(ws, 0, 0, "文本", nullptr);
    worksheet_write_number(ws, 0, 1, 1, nullptr);
    worksheet_write_number(ws, 0, 2, 1.5, nullptr);
    worksheet_write_number(ws, 0, 3, 12345678901234.0, nullptr);
    worksheet_write_boolean(ws, 0, 4, 1, nullptr);
    worksheet_write_formula_num(ws, 0, 5, "=1+1", nullptr, 2);
    worksheet_write_number(ws, 0, 6, 45366, date);
    worksheet_write_string(ws, 0, 11, "|", nullptr);
    worksheet_write_string(ws, 0, 12, "beyond", nullptr);
    worksheet_write_string(ws, 1, 0, "第一行\n第二行", nullptr);
    worksheet_write_string(ws, 2, 1, "after a gap", nullptr);
    // Only this writer puts a control character in row 4; its case expects it back unchanged.
    worksheet_write_string(ws, 3, 0, "ctl\x01" "char", nullptr);
    worksheet_write_string(ws, 4, 0, "末行", nullptr);
    worksheet_activate(ws);
    workbook_close(wb);
}

// wb.active = 1 makes the second sheet, 题目, active; F1 holds a formula with no stored result.
void makeOpenpyxl(const TempDir& dir, const std::string& path) {
    runPython(dir, R"PY(
import datetime, openpyxl
wb = openpyxl.Workbook()
wb.active.title = "其他"
wb.active["A1"] = "wrong sheet"
ws = wb.create_sheet("题目")
ws["A1"] = "文本"; ws["B1"] = 1; ws["C1"] = 1.5; ws["D1"] = 12345678901234
ws["E1"] = True; ws["F1"] = "=1+1"; ws["G1"] = datetime.date(2024, 3, 15)
ws["L1"] = "|"; ws["M1"] = "beyond"
ws["A2"] = "第一行\n第二行"; ws["B3"] = "after a gap"; ws["A5"] = "末行"
wb.active = 1
wb.save(")PY" + path + "\")\n");
}

// active_sheet = 1 and the swapped selection flags make 题目 the active sheet of the .xls.
void makeXlwt(const TempDir& dir, const std::string& path) {
    runPython(dir, R"PY(
import datetime, xlwt
wb = xlwt.Workbook()
wb.add_sheet("其他").write(0, 0, "wrong sheet")
ws = wb.add_sheet("题目")
date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
for col, v in enumerate(["文本", 1, 1.5, 12345678901234, True, xlwt.Formula("1+1")]): ws.write(0, col, v)
ws.write(0, 6, datetime.date(2024, 3, 15), date)
ws.write(0, 11, "|"); ws.write(0, 12, "beyond")
ws.write(1, 0, "第一行\n第二行"); ws.write(2, 1, "after a gap"); ws.write(4, 0, "末行")
wb.active_sheet = 1
wb.get_sheet(0).set_selected(False); ws.set_selected(True)
wb.save(")PY" + path + "\")\n");
}

void makeOds(const TempDir& dir, const std::string& path) {
    // Row 2 spreads over two paragraphs and a span and must read as two lines; row 3 starts with a
    // covered cell, and its space elements give "after a gap". Row 4 is blank, and the final row
    // repeated 1,048,570 times is empty and adds no text, so row 6 reads empty.
    runPython(dir, R"PY(
import zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"')
content = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {ns}><office:body><office:spreadsheet>
<table:table table:name="其他"><table:table-row><table:table-cell office:value-type="string"><text:p>wrong sheet</text:p></table:table-cell></table:table-row></table:table>
<table:table table:name="题目">
<table:table-column table:number-columns-repeated="16"/>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>文本</text:p><office:annotation><text:p>a note</text:p></office:annotation></table:table-cell>
 <table:table-cell office:value-type="float" office:value="1"><text:p>1.00</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="1.5"/>
 <table:table-cell office:value-type="float" office:value="12345678901234"/>
 <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
 <table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>
 <table:table-cell office:value-type="date" office:date-value="2024-03-15"><text:p>15/03/24</text:p></table:table-cell>
 <table:table-cell table:number-columns-repeated="4"/>
 <table:table-cell office:value-type="string"><text:p>|</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>beyond</text:p></table:table-cell>
</table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>第一行</text:p><text:p>第二<text:span>行</text:span></text:p></table:table-cell></table:table-row>
<table:table-row><table:covered-table-cell/><table:table-cell office:value-type="string"><text:p>after<text:s/>a<text:s text:c="1"/>gap</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>末行</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>'''
settings = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-settings {ns}><office:settings><config:config-item-set config:name="ooo:view-settings">
<config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>
<config:config-item config:name="ActiveTable" config:type="string">题目</config:config-item>
</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>'''
with zipfile.ZipFile(")PY" + path + R"PY(", "w") as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", compress_type=zipfile.ZIP_STORED)
    z.writestr("content.xml", content, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("settings.xml", settings, compress_type=zipfile.ZIP_DEFLATED)
)PY");
}

// The probe as CSV: seven values, then five commas that leave columns 8 to 11 empty, so "|" is
// field 12 and "beyond" field 13; a quoted field holds the line break, and the empty line is row
// 4.
std::string probeCsv() {
    return "文本,1,1.5,12345678901234,TRUE,2,2024-03-15,,,,,|,beyond\r\n"
           "\"第一行\n第二行\"\r\n"
           ",after a gap\r\n"
           "\r\n"
           "末行\r\n";
}

struct ReaderCase {
    const char* label;
    const char* fileName;  // content decides; text is read only under a text file's name
    std::function<void(const TempDir&, const std::string&)> make;
    std::vector<Expect> differences;  // where this writer's file reads differently
};

}  // namespace

TEST(WorkbookReaders, ReadTheActiveSheetOfEveryWriterAlike) {
    // Every entry in a case's differences is checked in addition to kProbe, so differences only
    // add cells or repeat kProbe's text. Booleans read "TRUE", and a formula reads its stored
    // result, or empty where the writer kept none.
    const std::vector<ReaderCase> cases = {
        {"libxlsxwriter .xlsx (shared strings, relative parts)", "a.xlsx", makeLibxlsxwriter,
         {{1, 5, "TRUE"}, {1, 6, "2"}, {4, 1, "ctl\x01" "char"}}},
        {"openpyxl .xlsx (inline strings, absolute parts)", "b.xlsx", makeOpenpyxl,
         {{1, 5, "TRUE"}, {1, 6, ""}}},  // openpyxl stores no formula result
        {"xlwt .xls", "c.xls", makeXlwt, {{1, 5, "TRUE"}, {1, 6, ""}}},  // xlwt stores no formula result
        {"hand-made .ods", "d.ods", makeOds, {{1, 5, "TRUE"}, {1, 6, "2"}, {3, 2, "after a gap"}}},
        {"UTF-8 CSV with byte-order mark", "e.csv",
         [](const TempDir&, const std::string& p) { writeFile(p, "\xEF\xBB\xBF" + probeCsv()); },
         {{1, 5, "TRUE"}, {1, 6, "2"}}},
        {"GBK CSV named .txt", "f.TXT",
         [](const TempDir&, const std::string& p) { writeFile(p, *gbk::fromUtf8(probeCsv())); },
         {{1, 5, "TRUE"}, {1, 6, "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir.file(c.fileName);
        c.make(dir, path);
        auto reader = openWorkbook(path);
        ASSERT_TRUE(reader) << reader.message();
        std::vector<Expect> expected = kProbe;
        // The case's own cells are appended, not merged, so both lists are checked in full.
        expected.insert(expected.end(), c.differences.begin(), c.differences.end());
        for (const auto& e : expected)
            EXPECT_EQ((*reader)->cell(e.row, e.column), e.text) << "row " << e.row << " column " << e.column;
    }
}

namespace {

// An .xlsx of `strings` shared strings ("第i题：…", over a megabyte of them), row i + 2
// showing string i and the number i.5, then row 1 (out of order), then `moreRows`;
// `moreStrings` follow the numbered strings.
void xlsxWithManyStrings(const TempDir& dir, const std::string& path, int strings, const std::string& moreStrings,
                         const std::string& moreRows) {
    // The Python script writes a minimal .xlsx by hand: relationships, one sheet named S and the
    // shared strings part. Row i + 2 shows string i and the number i.5, and row 1 comes after them
    // with an inline string and a reference to string 7. moreStrings and moreRows are spliced in
    // as raw XML.
    runPython(dir, R"PY(
import zipfile
main = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
n = )PY" + std::to_string(strings) + R"PY(
shared = "".join(f"<si><t>第{i}题：下列关于存储器的说法中正确的是哪一项</t></si>" for i in range(n)) + ')PY" + moreStrings + R"PY('
rows = "".join(f'<row r="{i + 2}"><c r="A{i + 2}" t="s"><v>{i}</v></c><c r="B{i + 2}"><v>{i}.5</v></c></row>' for i in range(n))
rows += '<row r="1"><c r="A1" t="inlineStr"><is><t>表头</t></is></c><c r="C1" t="s"><v>7</v></c></row>' + ')PY" + moreRows + R"PY('
with zipfile.ZipFile(")PY" + path + R"PY(", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("_rels/.rels", f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", f'<workbook {main}><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", f'<worksheet {main}><sheetData>{rows}</sheetData></worksheet>')
    z.writestr("xl/sharedStrings.xml", f'<sst {main}>{shared}</sst>')
)PY");
}

// The same text the script writes for shared string i.
std::string numbered(int i) { return "第" + std::to_string(i) + "题：下列关于存储器的说法中正确的是哪一项"; }

}  // namespace

// Over a megabyte of shared strings are read on a thread of their own beside the sheet:
// the cells come out as they do read one part after the other, and a fault that shows
// only once both are read is refused in the same words.
TEST(XlsxReader, ManySharedStringsReadBesideTheSheetAlike) {
    // Each numbered string takes about eighty bytes of XML, so 30,000 of them come to well over
    // two megabytes.
    constexpr int kStrings = 30000;
    {
        TempDir dir;
        const std::string path = dir.file("many.xlsx");
        xlsxWithManyStrings(dir, path, kStrings, "", "");
        auto reader = openWorkbook(path);
        ASSERT_TRUE(reader) << reader.message();
        EXPECT_EQ((*reader)->cell(1, 1), "表头");
        EXPECT_EQ((*reader)->cell(1, 3), numbered(7));
        for (int i = 0; i < kStrings; ++i) {
            // ASSERT stops at the first mismatch rather than reporting up to 60,000 failures.
            ASSERT_EQ((*reader)->cell(i + 2, 1), numbered(i)) << "row " << i + 2;
            ASSERT_EQ((*reader)->cell(i + 2, 2), std::to_string(i) + ".5") << "row " << i + 2;
        }
        // Row 30,002 is one past the last written row.
        EXPECT_EQ((*reader)->cell(kStrings + 2, 1), "");
    }
    const struct {
        const char* label;
        std::string moreStrings, moreRows;
        const char* says;
    } faults[] = {
        {"a string past the last", "", R"(<row r="40000"><c r="D40000" t="s"><v>99999</v></c></row>)",
         "工作表第 40000 行第 4 列引用了不存在的共享字符串 99999"},
        {"a position that is no number", "", R"(<row r="40000"><c r="D40000" t="s"><v>x</v></c></row>)",
         "工作表第 40000 行第 4 列引用了不存在的共享字符串 x"},
        {"a string longer than a cell", "<si><t>" + std::string(40000, 'y') + "</t></si>",
         R"(<row r="40000"><c r="D40000" t="s"><v>30000</v></c></row>)", "工作表第 40000 行第 4 列的文字超过单元格的上限"},
    };
    // Each fault sits at D40000, row 40000 column 4: index 99999 is past the 30,000 strings, "x"
    // is no index at all and gets the same message, and index 30,000 is the first string after the
    // numbered ones, 40,000 bytes long.
    for (const auto& f : faults) {
        SCOPED_TRACE(f.label);
        TempDir dir;
        const std::string path = dir.file("faulty.xlsx");
        xlsxWithManyStrings(dir, path, kStrings, f.moreStrings, f.moreRows);
        auto reader = openWorkbook(path);
        ASSERT_FALSE(reader);
        // Only part of the message is compared, so words around it may differ.
        EXPECT_NE(reader.message().find(f.says), std::string::npos) << reader.message();
    }
}

TEST(WorkbookReaders, CsvQuotingAndEncodings) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<Expect> cells;
    };
    // Doubled quotes stand for one quote and a CRLF inside quotes is kept, while a bare \n ends
    // row 1; a lone CR also ends a row, and numbers keep their written form. Bytes that are not
    // UTF-8 are read as GBK, and control bytes pass through.
    const std::vector<Case> cases = {
        {"quotes, commas, line breaks", "\"a,b\",\"say \"\"hi\"\"\",\"x\r\ny\"\nlast",
         {{1, 1, "a,b"}, {1, 2, "say \"hi\""}, {1, 3, "x\r\ny"}, {2, 1, "last"}}},
        {"CR line ends, numbers stay as written", "1.50\r007\r", {{1, 1, "1.50"}, {2, 1, "007"}}},
        {"invalid UTF-8 read as GBK", std::string("\xB6\xD4,\xB4\xED"), {{1, 1, "对"}, {1, 2, "错"}}},
        {"control characters kept", "a\x01z,\x7f", {{1, 1, "a\x01z"}, {1, 2, "\x7f"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = readCsv(c.bytes, "x");
        ASSERT_TRUE(reader) << reader.message();
        for (const auto& e : c.cells) EXPECT_EQ((*reader)->cell(e.row, e.column), e.text);
    }
}

TEST(CellText, NumbersAsGeneralFormatShowsThem) {
    const std::pair<double, const char*> cases[] = {
        {1, "1"}, {1.5, "1.5"}, {12345678901234, "12345678901234"}, {-0.0, "0"}, {0.1 + 0.2, "0.3"},
        {1e20, "1E+20"}, {1.5e-7, "1.5E-07"}, {-2.25, "-2.25"}, {123456789012345678.0, "1.23456789012346E+17"}};
    // General format keeps up to fifteen significant digits: 0.1 + 0.2 shows as 0.3, and
    // 123456789012345678 rounds to 1.23456789012346E+17. Exponents carry a sign and at least two
    // digits, and -0 shows as 0.
    for (const auto& [value, text] : cases) EXPECT_EQ(celltext::generalNumber(value), text) << value;
    EXPECT_EQ(celltext::generalNumber(std::string_view("0.30000000000000004")), "0.3");
    // The text overload parses first, so "1E3" shows as 1000.
    EXPECT_EQ(celltext::generalNumber(std::string_view("1E3")), "1000");
}

TEST(CellText, SerialDatesOfBothDateSystems) {
    EXPECT_EQ(celltext::serialDate(45366, false), "2024-03-15");
    // The fraction of a day becomes the time, so .5 adds 12:00:00; a serial below 1, as 0.25,
    // gives the time alone.
    EXPECT_EQ(celltext::serialDate(45366.5, false), "2024-03-15 12:00:00");
    EXPECT_EQ(celltext::serialDate(0.25, false), "06:00:00");
    EXPECT_EQ(celltext::serialDate(59, false), "1900-02-28");
    // The 1900 system counts a February 29 1900, so serial 60 is that day and 61 is March 1.
    EXPECT_EQ(celltext::serialDate(60, false), "1900-02-29");
    EXPECT_EQ(celltext::serialDate(61, false), "1900-03-01");
    // true selects the 1904 system, whose day 0 is 1904-01-01.
    EXPECT_EQ(celltext::serialDate(0, true), "1904-01-01");
}

TEST(XlsxParts, RelativeAndAbsoluteTargets) {
    // A relative target resolves against the source part's folder; a leading slash starts at the
    // package root, .. climbs one folder, and . is dropped.
    EXPECT_EQ(resolvePartPath("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(resolvePartPath("xl/workbook.xml", "/xl/worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(resolvePartPath("xl/workbook.xml", "../shared/strings.xml"), "shared/strings.xml");
    EXPECT_EQ(resolvePartPath("", "xl/./workbook.xml"), "xl/workbook.xml");
}

namespace {

// A record is its type and its data length as two little-endian 16-bit values, followed by the
// data.
std::string record(std::uint16_t type, const std::string& data) {
    std::string out;
    for (unsigned v : {unsigned{type}, static_cast<unsigned>(data.size())}) out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8);
    return out + data;
}

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A formula record: row, column, the value 15, an eight-byte result and six zero bytes.
std::string formula(unsigned row, unsigned column, const std::string& result8) {
    return record(0x0006, le16(row) + le16(column) + le16(15) + result8 + std::string(6, '\0'));
}

// An eight-byte formula result with kind in its first byte, value in its third and FF FF at the
// end. In the test, kind 0 means the text comes in the next record, 1 a boolean and 2 an error.
std::string special(unsigned char kind, unsigned char value) {
    return std::string{static_cast<char>(kind), 0, static_cast<char>(value), 0, 0, 0} + "\xFF\xFF";
}

}  // namespace

// Formula results and booleans read as a spreadsheet shows them, and the window record
// names the active sheet.
TEST(XlsStreamFacts, ActiveSheetFormulaResultsAndBooleans) {
    const std::string bof = record(0x0809, le16(0x0600) + le16(0x0005) + std::string(12, '\0'));
    const std::string eof = record(0x000A, "");
    // The 16-bit value 1 at byte 10 is what makes activeSheet read 1.
    const std::string window = record(0x003D, std::string(10, '\0') + le16(1) + std::string(6, '\0'));
    // A sheet record: the four-byte little-endian offset of that sheet's substream, then fixed
    // bytes ending in the one-letter name "s".
    auto sheet = [&](unsigned offset) {
        std::string o;
        for (int i = 0; i < 4; ++i) o += static_cast<char>((offset >> (8 * i)) & 0xFF);
        return record(0x0085, o + std::string("\0\0\x01\0s", 6));
    };
    // The globals are bof, window, two sheet records and eof; a sheet record's size does not
    // depend on its offset, so sheet(0) measures it.
    const size_t globals = bof.size() + window.size() + 2 * sheet(0).size() + eof.size();
    // The first sheet's TRUE at A1 must not show, because the second sheet is active and its A1
    // reads 2.
    const std::string first = bof + formula(0, 0, special(1, 1)) + eof;
    double two = 2;
    std::string twoBytes(8, '\0');
    std::memcpy(twoBytes.data(), &two, 8);
    // The second sheet gives 2 at (0,0), a text result at (0,1) from the record after it, FALSE at
    // (0,2), an error at (0,3), a boolean TRUE at (1,0), and a result at column 20.
    const std::string second = bof + formula(0, 0, twoBytes) + formula(0, 1, special(0, 0)) +
                               record(0x0207, le16(2) + std::string("\x01") + "\x17\x53\xAC\x4E" "X") +  // 北京 as UTF-16
                               formula(0, 2, special(1, 0)) + formula(0, 3, special(2, 0x07)) +
                               record(0x0205, le16(1) + le16(0) + le16(15) + std::string("\x01\x00", 2)) +
                               formula(0, 20, twoBytes) + eof;
    // The globals come first, then the two sheet substreams at the offsets their records give.
    const std::string stream = bof + window + sheet(static_cast<unsigned>(globals)) +
                               sheet(static_cast<unsigned>(globals + first.size())) + eof + first + second;
    ASSERT_EQ(globals, bof.size() + window.size() + 2 * sheet(0).size() + eof.size());

    const XlsStreamFacts facts = readXlsStreamFacts(stream, 12);
    EXPECT_EQ(facts.activeSheet, 1u);
    auto text = [&](unsigned r, unsigned c) {
        const auto found = facts.cellTexts.find(XlsStreamFacts::cellKey(r, c));
        return found == facts.cellTexts.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(text(0, 0), "2");
    EXPECT_EQ(text(0, 1), "北京");
    EXPECT_EQ(text(0, 2), "FALSE");
    EXPECT_EQ(text(0, 3), "#DIV/0!");
    EXPECT_EQ(text(1, 0), "TRUE");
    EXPECT_EQ(text(0, 20), "(none)");  // a column the import never reads
    // Five keys: (0,0), (0,1), (0,2), (0,3) and (1,0).
    EXPECT_EQ(facts.cellTexts.size(), 5u);

    // A truncated stream gives what it can and never reads past its end.
    for (size_t cut = 0; cut < stream.size(); cut += 7) readXlsStreamFacts(stream.substr(0, cut), 12);
}
