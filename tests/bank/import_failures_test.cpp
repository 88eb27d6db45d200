// A failing import leaves the bank exactly as it was, with or without the emptying,
// and names the sheet row; bad files of every kind give a clear error, never a crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

#include "bank/Importer.h"
#include "formats/sheet/SheetFiles.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Dump = std::vector<std::vector<Value>>;

// The Values themselves are kept, not their text, so a change of stored type also counts as a
// difference.
Dump dump(Database& db) {
    auto rows = db.rows("select * from t order by id");
    if (!rows) throw std::runtime_error(rows.message());
    return *rows;
}

// A bank whose multiple-choice question has no option count yet: the count statements
// would give it one, so they must not have run either.
void seed(BankFixture& bank) {
    bank.add({"旧", 0, "old single", {"a", "b", "c"}, "A", ""});
    bank.add({"旧", 1, "old multiple", {"a", "b", "c", "d"}, "AB", ""});
    bank.add({"旧", 3, "old essay", {}, "text", "why"});
}

// The header is followed by good single-choice rows 2 to 6, the given row 7, and a true/false row
// 8, so the failing row is never the last one.
SheetRows sixGoodRowsThen(std::vector<std::string> row7) {
    SheetRows rows = {{"纲要", "题干", "答案", "解析"}};
    for (int i = 2; i <= 6; ++i) rows.push_back({"一", "q" + std::to_string(i), "A", "", "a", "b", "c"});
    rows.push_back(std::move(row7));
    rows.push_back({"一", "q8", "对"});
    return rows;
}

std::string randomBytes(size_t n, unsigned seed) {
    // A fixed seed gives the same bytes on every run, so each case sees the same file each time.
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out) c = static_cast<char>(gen());
    return out;
}

// A minimal .xlsx made by hand, to put faults where no writer would.
void handMadeXlsx(const TempDir& dir, const std::string& path, const std::string& sheets,
                  const std::string& sheetData, const std::string& sharedStrings) {
    // The path is spliced into a double-quoted Python literal, so it must not contain a double
    // quote or a backslash sequence.
    runPython(dir, R"PY(
import zipfile, sys
main = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
with zipfile.ZipFile(")PY" + path + R"PY(", "w") as z:
    z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr("_rels/.rels", f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", f'<workbook {main}><sheets>)PY" + sheets + R"PY(</sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", f'<worksheet {main}><sheetData>)PY" + sheetData + R"PY(</sheetData></worksheet>')
    z.writestr("xl/sharedStrings.xml", f'<sst {main}>)PY" + sharedStrings + R"PY(</sst>')
)PY");
}

// The single sheet S points at rId1, which the workbook's relationships map to
// worksheets/sheet1.xml.
const std::string kOneSheet = R"(<sheet name="S" sheetId="1" r:id="rId1"/>)";

// An .xlsx whose cell B3 holds `megabytes` MB of one letter, inline or as a shared
// string: a zip bomb of about 1 KB per MB.
void xlsxWithOneHugeCell(const TempDir& dir, const std::string& path, int megabytes, bool shared) {
    // The text is streamed in 1 MB pieces into a deflated entry. Shared string 0 is 短, used by A2
    // and A3, and the huge text is either shared string 1 or an inline string in B3.
    runPython(dir, R"PY(
import zipfile
main = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
shared = )PY" + std::string(shared ? "True" : "False") + R"PY(
with zipfile.ZipFile(")PY" + path + R"PY(", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr("_rels/.rels", f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", f'<workbook {main}><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    huge = "x" * (1 << 20)
    with z.open("xl/sharedStrings.xml", "w") as f:
        f.write(f'<sst {main}><si><t>短</t></si><si><t>'.encode())
        for i in range()PY" + std::to_string(megabytes) + R"PY( if shared else 0): f.write(huge.encode())
        f.write(b'</t></si></sst>')
    with z.open("xl/worksheets/sheet1.xml", "w") as f:
        f.write(f'<worksheet {main}><sheetData><row r="2"><c r="A2" t="s"><v>0</v></c></row><row r="3"><c r="A3" t="s"><v>0</v></c>'.encode())
        if shared:
            f.write(b'<c r="B3" t="s"><v>1</v></c>')
        else:
            f.write(b'<c r="B3" t="inlineStr"><is><t>')
            for i in range()PY" + std::to_string(megabytes) + R"PY(): f.write(huge.encode())
            f.write(b'</t></is></c>')
        f.write(b'</row></sheetData></worksheet>')
)PY");
}

// An .ods whose cell B3 holds `megabytes` MB of one letter.
void odsWithOneHugeCell(const TempDir& dir, const std::string& path, int megabytes) {
    // Row 1 holds one empty cell and row 2 holds "a". Row 3 holds "a" and then the huge text,
    // which puts it at B3.
    runPython(dir, R"PY(
import zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
with zipfile.ZipFile(")PY" + path + R"PY(", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", compress_type=zipfile.ZIP_STORED)
    with z.open("content.xml", "w") as f:
        f.write(f'<office:document-content {ns}><office:body><office:spreadsheet><table:table table:name="S">'.encode())
        f.write(b'<table:table-row><table:table-cell/></table:table-row><table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell></table:table-row>')
        f.write(b'<table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>')
        huge = b"x" * (1 << 20)
        for i in range()PY" + std::to_string(megabytes) + R"PY(): f.write(huge)
        f.write(b'</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>')
)PY");
}

}  // namespace

TEST(ImportFailure, ARowFailingAtSheetRow7LeavesTheBankAsItWas) {
    struct Case {
        const char* label;
        bool replace;
        std::vector<std::string> row7;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"database refuses the row", false, {"一", "boom", "A", "", "a", "b", "c"}, "boom"},
        {"database refuses the row, after emptying", true, {"一", "boom", "A", "", "a", "b", "c"}, "boom"},
        {"seven options", true, {"一", "q7", "A", "", "1|2|3|4|5|6|7"}, "超过 6 个"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BankFixture bank;
        seed(bank);
        // A forced failure of the database, as a full disk or a constraint would give.
        ASSERT_TRUE(bank.db->execute("create trigger refuse before insert on t when new.题干='boom' "
                                     "begin select raise(abort, 'boom refused'); end"));
        const Dump before = dump(*bank.db);
        SheetRows rows = sixGoodRowsThen(c.row7);
        // In the seven-options case the header is widened to 12 cells with "|" in the last. Row
        // 7's single cell of seven "|"-separated options then fails with 超过 6 个.
        if (c.reasonPart != "boom") rows[0].resize(12), rows[0][11] = "|";
        writeXlsx(bank.dir.file("q.xlsx"), rows);

        ImportOptions options;
        options.emptyFirst = c.replace;
        std::vector<int> progress;
        // Progress is collected here so the callback runs during the import, but its values are
        // not checked in this test.
        options.progress = [&](int n) { progress.push_back(n); };
        const ImportReport report = importQuestions(*bank.db, bank.dir.file("q.xlsx"), options);
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.failedRow, 7);
        EXPECT_NE(report.reason.find(c.reasonPart), std::string::npos) << report.reason;
        // Comparing rfind at position 0 with 0 is a starts-with test on the whole prefix, the line
        // break included.
        EXPECT_EQ(report.message().rfind("在导入到第7行时发生错误，请检查!！\n", 0), 0u) << report.message();
        EXPECT_EQ(dump(*bank.db), before);
        // The bank is reopened to show that the unchanged state is what is stored, not only what
        // the open connection sees.
        bank.reopen();
        EXPECT_EQ(dump(*bank.db), before);
    }
}

TEST(ImportFailure, ProgressCountsRunningNumbersEveryHundredAndAtTheEnd) {
    BankFixture bank;
    std::string csv = "纲要,题干\n";
    // The header has two fields and each data row has three. The 250 rows report progress at 100,
    // at 200, and once more at the end with 250.
    for (int i = 0; i < 250; ++i) csv += "一,q,y\n";
    writeFile(bank.dir.file("q.csv"), csv);
    ImportOptions options;
    std::vector<int> progress;
    options.progress = [&](int n) { progress.push_back(n); };
    const ImportReport report = importQuestions(*bank.db, bank.dir.file("q.csv"), options);
    ASSERT_TRUE(report.ok) << report.message();
    EXPECT_EQ(progress, (std::vector<int>{100, 200, 250}));
}

// Running out of memory part way (here: while the rows are written) is a failure like
// any other: the bank keeps what it had, the emptying included.
TEST(ImportFailure, RunningOutOfMemoryLeavesTheBankAsItWas) {
    BankFixture bank;
    seed(bank);
    const Dump before = dump(*bank.db);
    std::string csv = "纲要,题干\n";
    for (int i = 0; i < 250; ++i) csv += "一,q,y\n";
    writeFile(bank.dir.file("q.csv"), csv);
    ImportOptions options;
    options.emptyFirst = true;
    // Throwing at 200 means the failure comes after the emptying and after 200 rows are written,
    // and all of it must be undone.
    options.progress = [](int n) {
        if (n == 200) throw std::bad_alloc();
    };
    const ImportReport report = importQuestions(*bank.db, bank.dir.file("q.csv"), options);
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.reason.find("内存不足"), std::string::npos) << report.reason;
    EXPECT_EQ(dump(*bank.db), before);
}

TEST(ImportFailure, BadFilesGiveAClearErrorOrACorrectImport) {
    struct Case {
        const char* label;
        const char* fileName;
        std::function<void(const TempDir&, const std::string&)> make;
        // A failedRow of 0 means the file fails before any row is read.
        int failedRow;    // -1: the import succeeds
        int imported;     // when it succeeds
        std::string reasonPart;
    };
    // At 40000 characters, the text is longer than the 32767-character cell limit named in the
    // expected reason.
    const std::string longText(40000, 'x');
    const Case cases[] = {
        {"random bytes named .xlsx", "r.xlsx", [](auto&, auto& p) { writeFile(p, randomBytes(4096, 1)); }, 0, 0,
         "不是可识别的工作簿"},
        {"random bytes named .xls", "r.xls", [](auto&, auto& p) { writeFile(p, randomBytes(4096, 2)); }, 0, 0, ""},
        {"random high bytes named .csv", "r.csv",
         [](auto&, auto& p) {
             std::string b = randomBytes(4096, 3);
             // Setting the high bit of every byte gives text that the expected reason calls
             // neither UTF-8 nor GBK.
             for (auto& c : b) c = static_cast<char>(c | 0x80);
             writeFile(p, b);
         },
         0, 0, "既不是 UTF-8 也不是 GBK"},
        {"compound-file header, then garbage", "g.xls",
         [](auto&, auto& p) { writeFile(p, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + randomBytes(2048, 4)); },
         0, 0, ""},
        {".xls whose record runs past its stream", "d.xls",
         [](auto& d, auto& p) {
             // The second record's length, just after the 20-byte BOF record at the stream's start.
             runPython(d, "import xlwt\nwb = xlwt.Workbook()\nwb.add_sheet('s').write(1, 0, 'x')\nwb.save('" + p +
                              "')\nb = bytearray(open('" + p + "', 'rb').read())\nassert b[512:514] == b'\\x09\\x08'\n"
                              "b[534:536] = b'\\xff\\xff'\nopen('" + p + "', 'wb').write(b)\n");
         },
         0, 0, "记录不完整"},
        {"truncated zip", "t.xlsx",
         [](auto&, auto& p) {
             writeXlsx(p, {{"h"}, {"一", "q", "y"}});
             // Keeping only the first 1500 bytes cuts the archive short.
             writeFile(p, readWholeFile(p)->substr(0, 1500));
         },
         0, 0, "压缩包"},
        {"workbook without sheets", "n.xlsx", [](auto& d, auto& p) { handMadeXlsx(d, p, "", "", ""); }, 0, 0,
         "没有工作表"},
        {"shared string index out of range", "s.xlsx",
         [&](auto& d, auto& p) {
             // B2 refers to shared string 7, but only string 0 exists.
             handMadeXlsx(d, p, kOneSheet,
                          R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>7</v></c></row>)",
                          "<si><t>一</t></si>");
         },
         0, 0, "共享字符串 7"},
        {"row numbers past a sheet's end", "far.xlsx",
         [&](auto& d, auto& p) {
             // Rows numbered 2147483647 and one without a number must neither crash nor count.
             // Only row 2 imports.
             handMadeXlsx(d, p, kOneSheet,
                          R"(<row r="2"><c r="A2" t="inlineStr"><is><t>一</t></is></c></row>)"
                          R"(<row r="2147483647"><c r="A1"><v>1</v></c></row><row><c><v>2</v></c></row>)",
                          "");
         },
         -1, 1, ""},
        {"malformed sheet XML", "m.xlsx",
         [&](auto& d, auto& p) { handMadeXlsx(d, p, kOneSheet, R"(<row r="2"><c r="A2" t="s"><v>0</v></row>)", ""); },
         0, 0, "XML"},
        {"html named .xls", "h.xls", [](auto&, auto& p) { writeFile(p, "<html><table><tr><td>1</td></tr></table></html>"); },
         0, 0, "网页"},
        {"CSV that is neither UTF-8 nor GBK", "u.csv", [](auto&, auto& p) { writeFile(p, "h,h\n一,q\xFF\xFE,y\n"); }, 0, 0,
         "既不是"},
        {"70,000 rows", "big.csv",
         [](auto&, auto& p) {
             // 70,000 rows of three options with answer B must import completely.
             std::string csv = "纲要,题干,答案,解析,A,B,C\n";
             for (int i = 0; i < 70000; ++i) csv += "一,第" + std::to_string(i) + "题,B,,甲,乙,丙\n";
             writeFile(p, csv);
         },
         -1, 70000, ""},
        {"a 40,000-character cell", "long.csv",
         [&](auto&, auto& p) { writeFile(p, "h,h\n一," + longText + ",y\n"); }, 0, 0,
         "第 2 行第 2 列的文字有 40000 个字符，超过单元格的上限 32767 个字符"},
        {"an .xlsx cell of 100 MB in a zip of 100 KB", "bomb.xlsx",
         [](auto& d, auto& p) { xlsxWithOneHugeCell(d, p, 100, false); }, 0, 0, "第 3 行第 2 列的文字超过单元格的上限"},
        {"an .xlsx shared string of 100 MB in a zip of 100 KB", "bomb-shared.xlsx",
         [](auto& d, auto& p) { xlsxWithOneHugeCell(d, p, 100, true); }, 0, 0, "第 3 行第 2 列的文字超过单元格的上限"},
        {"an .ods cell of 100 MB in a zip of 100 KB", "bomb.ods",
         [](auto& d, auto& p) { odsWithOneHugeCell(d, p, 100); }, 0, 0, "第 3 行第 2 列的文字超过单元格的上限"},
        {"control characters", "ctl.xlsx", [](auto&, auto& p) { writeXlsx(p, {{"h"}, {"一", "a\x01\x1f" "b", "y"}}); },
         -1, 1, ""},
    };
    // Every case empties the bank first. A failure must still leave the seeded rows, and a success
    // leaves exactly c.imported rows, since the three seeded ones were removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BankFixture bank;
        seed(bank);
        const Dump before = dump(*bank.db);
        const std::string path = bank.dir.file(c.fileName);
        c.make(bank.dir, path);
        ImportOptions options;
        options.emptyFirst = true;
        const ImportReport report = importQuestions(*bank.db, path, options);
        if (c.failedRow >= 0) {
            EXPECT_FALSE(report.ok);
            EXPECT_EQ(report.failedRow, c.failedRow);
            EXPECT_NE(report.reason.find(c.reasonPart), std::string::npos) << report.reason;
            EXPECT_FALSE(report.reason.empty());
            EXPECT_EQ(dump(*bank.db), before);
        } else {
            ASSERT_TRUE(report.ok) << report.message();
            EXPECT_EQ(report.imported, c.imported);
            EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), c.imported);
        }
    }
}

// Text is a sheet only under a text file's name and with two fields in its first row:
// anything else read as one would import nothing, report success and, with the
// emptying, leave the bank empty.
TEST(ImportFailure, FilesThatAreNoWorkbookLeaveTheBankAsItWas) {
    const struct {
        const char* label;
        const char* fileName;
        std::string bytes;
        const char* reasonPart;
    } refused[] = {
        {"a README", "README.md", "# Bramel\n\nA drill tool, for exam banks.\n", "名称不以"},
        {"a 0-byte file named .xlsx", "e.xlsx", "", "空"},
        {"a 0-byte file named .csv", "e.csv", "", "空"},
        {"a one-line .json", "a.json", "{\"rows\": [1, 2]}", "名称不以"},
        {"a text without a name's extension", "notes", "纲要,题干\n一,q\n", "名称不以"},
        {"a .txt of one column", "list.txt", "纲要\n一\n二\n", "不到两列"},
        {"a .csv of blank lines", "blank.csv", "\n\n\n", "不到两列"},
        {"a .tsv split at commas only", "t.tsv", "纲要,题干\n一,q\n", "不到两列"},
    };
    // Each refused file is imported with the emptying on, and must fail with failedRow 0 and leave
    // the seeded bank unchanged.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        BankFixture bank;
        seed(bank);
        const Dump before = dump(*bank.db);
        writeFile(bank.dir.file(c.fileName), c.bytes);
        ImportOptions options;
        options.emptyFirst = true;
        const ImportReport report = importQuestions(*bank.db, bank.dir.file(c.fileName), options);
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.failedRow, 0);
        EXPECT_NE(report.reason.find("不是可识别的工作簿"), std::string::npos) << report.reason;
        EXPECT_NE(report.reason.find(c.reasonPart), std::string::npos) << report.reason;
        EXPECT_EQ(dump(*bank.db), before);
    }

    // Text under a text file's name is read, whatever the letter case; a workbook with
    // only its header row imports nothing and succeeds.
    const struct {
        const char* fileName;
        std::string bytes;
        int imported;
    } read[] = {
        {"q.CSV", "纲要,题干,答案\n一,q1,对\n一,q2,错\n", 2},
        {"q.txt", "纲要,题干,答案\n一,q1,对\n", 1},
        {"header.csv", "纲要,题干,答案\n", 0},
    };
    // Default options do no emptying, so the count is the three seeded rows plus the imported
    // ones.
    for (const auto& c : read) {
        SCOPED_TRACE(c.fileName);
        BankFixture bank;
        seed(bank);
        writeFile(bank.dir.file(c.fileName), c.bytes);
        const ImportReport report = importQuestions(*bank.db, bank.dir.file(c.fileName), {});
        ASSERT_TRUE(report.ok) << report.message();
        EXPECT_EQ(report.imported, c.imported);
        EXPECT_EQ(bank.db->scalar("select count(*) from t")->toInt(), 3 + c.imported);
    }
    // A .tsv is split at tabs: a comma stays in its cell.
    BankFixture bank;
    // Tab splitting keeps "甲,乙" whole in column A, and the single-letter answer B makes the
    // question type 0.
    writeFile(bank.dir.file("q.tsv"), "纲要\t题干\t答案\t解析\tA\tB\tC\n一\tq1\tB\t\t甲,乙\t乙\t丙\n");
    ASSERT_TRUE(importQuestions(*bank.db, bank.dir.file("q.tsv"), {}).ok);
    EXPECT_EQ(bank.db->scalar("select A || '|' || B || '|' || 题型 from t")->toText(), "甲,乙|乙|0");

    // A header-only .xlsx is imported into the same bank and must succeed with nothing imported.
    writeXlsx(bank.dir.file("header.xlsx"), {{"纲要", "题干", "答案"}});
    const ImportReport header = importQuestions(*bank.db, bank.dir.file("header.xlsx"), {});
    ASSERT_TRUE(header.ok) << header.message();
    EXPECT_EQ(header.imported, 0);
}

TEST(ImportFailure, LongAndControlTextsArriveUnchanged) {
    BankFixture bank;
    // A cell of exactly Excel's limit, counted in characters, not bytes.
    const std::string stem = std::string(32766, 'x') + "尾";
    handMadeXlsx(bank.dir, bank.dir.file("long.xlsx"), kOneSheet,
                 R"(<row r="2"><c r="A2" t="inlineStr"><is><t>一</t></is></c><c r="B2" t="inlineStr"><is><t>)" + stem +
                     "</t></is></c></row>",
                 "");
    // The literal is split after \x1f so that the hex escape does not take in the letter b.
    writeXlsx(bank.dir.file("ctl.xlsx"), {{"h"}, {"一", "a\x01\x1f" "b", "y"}});
    ASSERT_TRUE(importQuestions(*bank.db, bank.dir.file("long.xlsx"), {}).ok);
    ASSERT_TRUE(importQuestions(*bank.db, bank.dir.file("ctl.xlsx"), {}).ok);
    auto stems = bank.db->rows("select 题干 from t order by id");
    ASSERT_TRUE(stems);
    const std::string storedStem = (*stems)[0][0].toText();
    // The sizes are compared first and then the bytes, so the full 32767-character stem must
    // arrive unchanged.
    EXPECT_EQ(storedStem.size(), stem.size());
    EXPECT_TRUE(storedStem == stem);
    // The control characters 0x01 and 0x1f are kept as stored.
    EXPECT_EQ((*stems)[1][0].toText(), "a\x01\x1f" "b");
}

// A workbook refused for its size was never read: the message says so and blames no row.
TEST(ImportFailure, AWorkbookTooLargeIsRefusedWithoutARow) {
    BankFixture bank;
    seed(bank);
    const Dump before = dump(*bank.db);
    const std::string path = bank.dir.file("huge.csv");
    writeFile(path, "纲要,题干,答案\n");
    // truncate extends the file to 64 × 1048576 + 1 = 67108865 bytes, one byte past 64 MB.
    ASSERT_EQ(::truncate(path.c_str(), (64 << 20) + 1), 0);  // sparse: costs no disk
    ImportOptions options;
    options.emptyFirst = true;
    const ImportReport report = importQuestions(*bank.db, path, options);
    EXPECT_FALSE(report.ok);
    // The exact message names the size and no row, and the bank keeps its rows despite the
    // emptying.
    EXPECT_EQ(report.message(), "导入失败：文本文件超过 64 MB，不像是题库");
    EXPECT_EQ(dump(*bank.db), before);
}
