// The exported .docx read back by python-docx, an independent reader: paragraph texts
// in order, alignment, tab stops, bold, sizes, both font names and the outline level;
// stored texts that XML cannot hold as they are; and no document on failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/AtomicFile.h"
#include "support/BankFixture.h"
#include "support/FileSizeLimit.h"
#include "support/PythonScript.h"
#include "wordexport/DocxExport.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// One line per paragraph: alignment (L or C), tab stops in points, outline level, then
// every run as its text followed by {Latin font/East Asian font size [b]}.
const char* const kDump = R"PY(
import sys, docx
from docx.oxml.ns import qn
from docx.enum.text import WD_ALIGN_PARAGRAPH
doc = docx.Document(sys.argv[1])
for p in doc.paragraphs:
    align = "C" if p.alignment == WD_ALIGN_PARAGRAPH.CENTER else ("L" if p.alignment in (None, WD_ALIGN_PARAGRAPH.LEFT) else "?")
    tabs = ",".join("%g" % t.position.pt for t in p.paragraph_format.tab_stops)
    level = p._p.pPr.find(qn("w:outlineLvl")) if p._p.pPr is not None else None
    level = "-" if level is None else str(int(level.get(qn("w:val"))) + 1)
    runs = []
    for r in p.runs:
        fonts = r._r.rPr.rFonts if r._r.rPr is not None else None
        east = fonts.get(qn("w:eastAsia")) if fonts is not None else None
        size = "%g" % r.font.size.pt if r.font.size else "-"
        runs.append("%s{%s/%s %s%s}" % (r.text, r.font.name, east, size, " b" if r.bold else ""))
    print("%s tabs=%s lvl=%s: %s" % (align, tabs, level, "".join(runs)))
)PY";

std::string readBack(const TempDir& dir, const std::string& docx) { return pythonReading(dir, kDump, docx); }

// Six copies of c: six("甲") is six characters long, so four such options total 24.
std::string six(const char* c) {
    std::string s;
    for (int i = 0; i < 6; ++i) s += c;
    return s;
}

}  // namespace

TEST(DocxExport, PythonDocxReadsTheLayoutBack) {
    BankFixture bank;
    // Smart layout (EveryLine 0) with thresholds 20/20/24. The first question's options total 8,
    // which is below 24, so they go on one line with stops at 40, 80 and 120. The second's total
    // 24, which is not below 24, so they are paired with a stop at 80.
    ASSERT_TRUE(bank.ini.writeAll({{"EveryLine", "0"}, {"OneOver", "20"}, {"AB_Lessthan", "20"}, {"All_Lessthan", "24"}}));
    bank.add({"第一章", 0, "选一个", {"北京", "上海", "广州", "深圳"}, "A", "首都"});
    bank.add({"第一章", 1, "选多个", {six("甲"), six("乙"), six("丙"), six("丁")}, "ABCD", ""});
    // Markup characters and a character beyond the BMP in the stem must come back exactly as
    // written.
    bank.add({"第二章", 2, "a<b & \"c\" 😀", {}, "对", ""});

    const std::string path = bank.dir.file("out.docx");
    // The result counts the questions written, here all three.
    const Result<int> written = exportToDocx(*bank.db, readWordExportSettings(bank.ini), "对", "错", path);
    ASSERT_TRUE(written) << written.message();
    EXPECT_EQ(*written, 3);

    // Question text is 宋体 at size 9, bold only on the number. Chapter headings are centred 黑体 12
    // at outline level 1, and numbering restarts at 1 under each chapter.
    const std::string q = "{宋体/宋体 9}";
    // The second question has no explanation, so it gets no 解析 line; the document ends with an
    // empty paragraph.
    const std::string expected =
        "C tabs= lvl=1: 第一章{黑体/黑体 12}\n"
        "L tabs= lvl=-: 1.{宋体/宋体 9 b}选一个" + q + "\n"
        "L tabs=40,80,120 lvl=-: A.北京\tB.上海\tC.广州\tD.深圳" + q + "\n"
        "L tabs= lvl=-: 答案：A" + q + "\n"
        "L tabs= lvl=-: 解析：首都" + q + "\n"
        "L tabs= lvl=-: 2.{宋体/宋体 9 b}选多个" + q + "\n"
        "L tabs=80 lvl=-: A." + six("甲") + "\tB." + six("乙") + q + "\n"
        "L tabs=80 lvl=-: C." + six("丙") + "\tD." + six("丁") + q + "\n"
        "L tabs= lvl=-: 答案：ABCD" + q + "\n"
        "C tabs= lvl=1: 第二章{黑体/黑体 12}\n"
        "L tabs= lvl=-: 1.{宋体/宋体 9 b}a<b & \"c\" 😀" + q + "\n"
        "L tabs= lvl=-: 答案：对" + q + "\n"
        "L tabs= lvl=-: \n";
    EXPECT_EQ(readBack(bank.dir, path), expected);
}

TEST(DocxExport, TextsXmlCannotHoldAsTheyAreStillMakeAReadableDocument) {
    BankFixture bank;
    // A control character, a byte that is no UTF-8, a line feed as workbooks store line
    // breaks, and a font name with a quote.
    bank.add({"章", 3, std::string("控制\x01字符\xff结束"), {}, "第一行\n第二行", ""});
    ASSERT_TRUE(bank.ini.writeString("ftmnr_fontname", "a\"b<"));
    const std::string path = bank.dir.file("odd.docx");
    const Result<int> written = exportToDocx(*bank.db, readWordExportSettings(bank.ini), "对", "错", path);
    ASSERT_TRUE(written) << written.message();
    // The font name comes back as written, quote and < included, in both the Latin and the East
    // Asian slot.
    const std::string q = "{a\"b</a\"b< 9}";
    // In the stem, \x01 is dropped and \xff becomes U+FFFD. The line feed in the answer splits it
    // into two paragraphs.
    EXPECT_EQ(readBack(bank.dir, path),
              "C tabs= lvl=1: 章{黑体/黑体 12}\n"
              "L tabs= lvl=-: 1.{a\"b</a\"b< 9 b}控制字符\xEF\xBF\xBD结束" + q + "\n"
              "L tabs= lvl=-: 答案：第一行" + q + "\n"
              "L tabs= lvl=-: 第二行" + q + "\n"
              "L tabs= lvl=-: \n");
}

TEST(DocxExport, AFailureLeavesNoDocumentAndAnEarlierFileAsItWas) {
    BankFixture bank;
    // Two hundred questions make the document outgrow the 2000-byte limit set below.
    for (int i = 0; i < 200; ++i) bank.add({"", 1, "题 " + std::to_string(i), {"a", "b", "c"}, "ABC", ""});
    const std::string path = bank.dir.file("out.docx");
    writeFile(path, "earlier");
    const auto filesBeside = [&] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(bank.dir.path())) ++n;
        return n;
    };
    // The entry count shows whether a failed export left any file beside the target.
    const size_t before = filesBeside();

    Result<int> written = 0;
    {
        FileSizeLimit full(2000);  // the document stops part-way, as on a full disk
        written = exportToDocx(*bank.db, {}, "对", "错", path);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(written.message(), "无法写入文件 " + path + "：文件太大");
    EXPECT_EQ(readWholeFile(path), "earlier");
    EXPECT_EQ(filesBeside(), before);

    // With a column of t dropped, an export with dtfw 7 fails, and neither fresh.docx nor any
    // other new file exists afterwards.
    ASSERT_TRUE(bank.db->execute("alter table t drop column 全选数量"));
    WordExportSettings allOptions;
    allOptions.dtfw = 7;
    const std::string fresh = bank.dir.file("fresh.docx");
    written = exportToDocx(*bank.db, allOptions, "对", "错", fresh);
    EXPECT_FALSE(written);
    EXPECT_FALSE(readWholeFile(fresh).has_value());
    EXPECT_EQ(filesBeside(), before);
}

TEST(DocxExport, TheDocumentIsNamedByTheTimeAndNeverReplacesAnEarlierExport) {
    TempDir dir;
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 2 is the third month and gives 03 in the
    // name.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 8;
    local.tm_min = 7;
    local.tm_sec = 9;
    // -1 lets mktime work out daylight saving itself.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    // The name is 题库- followed by the local time as YYYYMMDD-HHMMSS.
    EXPECT_EQ(exportFileName(when), "题库-20240305-080709.docx");
    EXPECT_EQ(newExportPath(dir.path(), when), dir.file("题库-20240305-080709.docx"));
    writeFile(dir.file("题库-20240305-080709.docx"), "x");
    writeFile(dir.file("题库-20240305-080709-2.docx"), "x");
    // With the bare name and -2 already taken, the next free suffix is -3.
    EXPECT_EQ(newExportPath(dir.path(), when), dir.file("题库-20240305-080709-3.docx"));

    // An existing folder passes and a missing one fails.
    EXPECT_TRUE(checkExportFolder(dir.path()));
    EXPECT_FALSE(checkExportFolder(dir.file("missing")));
}
