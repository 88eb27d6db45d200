// Documents read into paragraphs: list numbers as the word processor shows them,
// headings, breaks, tabs and table cells, in .docx, .odt and every text encoding; a .doc
// without LibreOffice is refused with what to do instead.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Gbk.h"
#include "formats/document/DocumentReader.h"
#include "formats/document/ListNumbering.h"
#include "formats/sheet/SheetFiles.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// "text|level" per paragraph, for readable failures.
std::vector<std::string> shown(const DocumentParagraphs& paragraphs) {
    // Joins each paragraph's text and outline level with |; 0 means body text.
    std::vector<std::string> out;
    for (const auto& p : paragraphs) out.push_back(p.text + "|" + std::to_string(p.outlineLevel));
    return out;
}

TEST(ListNumbering, FormatsNumbersAsWordProcessorsShowThem) {
    const struct {
        long n;
        NumberFormat format;
        const char* text;
    } cases[] = {
        {7, NumberFormat::Decimal, "7"},          {7, NumberFormat::DecimalZero, "07"},
        {12, NumberFormat::FullWidth, "１２"},      {3, NumberFormat::Circled, "③"},
        {1, NumberFormat::UpperLetter, "A"},      {27, NumberFormat::UpperLetter, "AA"},
        {2, NumberFormat::LowerLetter, "b"},      {4, NumberFormat::UpperRoman, "IV"},
        {14, NumberFormat::LowerRoman, "xiv"},    {1, NumberFormat::ChineseCounting, "一"},
        {10, NumberFormat::ChineseCounting, "十"}, {11, NumberFormat::ChineseCounting, "十一"},
        {20, NumberFormat::ChineseCounting, "二十"}, {101, NumberFormat::ChineseCounting, "一百零一"},
        {110, NumberFormat::ChineseCounting, "一百一十"}, {3, NumberFormat::ChineseLegal, "叁"},
        {2, NumberFormat::HeavenlyStems, "乙"},    {5, NumberFormat::Bullet, ""},
    };
    // Letters go on past Z as in spreadsheet columns (27 is AA). Chinese counting drops the 一
    // before 十 for 10, writes 零 for a gap as in 101, but keeps 一十 after 百 as in 110. A bullet
    // formats no number at all.
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.n, c.format), c.text) << c.n;
}

TEST(ListNumbering, LevelsCountOnAndDeeperOnesStartAgain) {
    ListCounters::Levels levels;
    // Each level holds a format, a pattern in which %n stands for level n's number, a start value,
    // and a fourth field left empty here.
    levels[0] = {NumberFormat::ChineseCounting, "%1、", 1, ""};
    levels[1] = {NumberFormat::Decimal, "（%2）", 1, ""};
    levels[2] = {NumberFormat::Decimal, "%2.%3", 1, ""};
    ListCounters counters;
    std::vector<std::string> got;
    // Each call advances its level's counter and starts deeper levels again. The %2.%3 pattern
    // takes level 1's current count (2) and level 2's (1), giving 2.1. Going back to level 0 gives
    // 二、, after which level 1 restarts at (1).
    for (int level : {0, 1, 1, 2, 0, 1}) got.push_back(counters.next("x", levels, level));
    EXPECT_EQ(got, (std::vector<std::string>{"一、", "（1）", "（2）", "2.1", "二、", "（1）"}));
    // restart takes list x back to its start values, so level 0 reads 一、 again.
    counters.restart("x");
    EXPECT_EQ(counters.next("x", levels, 0), "一、");
}

// A .docx as LibreOffice Writer saves a list with automatic numbering: numbering on
// each paragraph, a heading style named "heading 1", a numbering instance that starts
// again at 5, a table, breaks and tabs.
constexpr const char* kMakeDocx = R"PY(
import zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
def p(text, num=None, lvl=0, style=None, outline=None):
    ppr = ''
    if style: ppr += f'<w:pStyle w:val="{style}"/>'
    if num: ppr += f'<w:numPr><w:ilvl w:val="{lvl}"/><w:numId w:val="{num}"/></w:numPr>'
    if outline is not None: ppr += f'<w:outlineLvl w:val="{outline}"/>'
    return f'<w:p><w:pPr>{ppr}<w:rPr/></w:pPr><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'
def lvl(i, fmt, text, start=1):
    return f'<w:lvl w:ilvl="{i}"><w:start w:val="{start}"/><w:numFmt w:val="{fmt}"/><w:suff w:val="tab"/><w:lvlText w:val="{text}"/></w:lvl>'
numbering = f'''<w:numbering {W}>
<w:abstractNum w:abstractNumId="1">{lvl(0, "decimal", "%1.")}{lvl(1, "upperLetter", "%2.")}</w:abstractNum>
<w:abstractNum w:abstractNumId="2">{lvl(0, "chineseCounting", "%1、")}{lvl(1, "decimal", "（%2）")}</w:abstractNum>
<w:abstractNum w:abstractNumId="3">{lvl(0, "bullet", "•")}</w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="2"/></w:num>
<w:num w:numId="3"><w:abstractNumId w:val="3"/></w:num>
<w:num w:numId="4"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride></w:num>
</w:numbering>'''
styles = f'''<w:styles {W}>
<w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading"><w:name w:val="Heading"/><w:basedOn w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Heading"/></w:style>
<w:style w:type="paragraph" w:styleId="Chapter"><w:name w:val="Chapter"/><w:basedOn w:val="Heading1"/></w:style>
</w:styles>'''
body = ''.join([
    p('第一章 总论', style='Heading1'),
    p('首都？', num=1), p('北京', num=1, lvl=1), p('上海', num=1, lvl=1), p('答案：A'),
    p('直辖市？', num=1), p('天津', num=1, lvl=1),
    p('单选题', num=2), p('甲', num=2, lvl=1), p('乙', num=2, lvl=1), p('判断题', num=2),
    p('附录', style='Chapter'), p('大纲二级', outline=1), p('正文级', outline=9), p('要点', num=3),
    p('续题', num=4),
    '<w:p><w:r><w:t>甲</w:t><w:br/><w:t>乙</w:t><w:tab/><w:t>丙</w:t><w:br w:type="page"/><w:t>丁</w:t></w:r></w:p>',
    '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>格一</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>格二</w:t></w:r></w:p><w:p><w:r><w:t>格二下</w:t></w:r></w:p></w:tc></w:tr></w:tbl>',
    '<w:p><w:r><w:t>留下</w:t></w:r><w:del><w:r><w:delText>删掉</w:delText></w:r></w:del></w:p>',
])
document = f'<w:document {W}><w:body>{body}<w:sectPr/></w:body></w:document>'
with zipfile.ZipFile('numbered.docx', 'w') as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr('word/document.xml', document)
    z.writestr('word/numbering.xml', numbering)
    z.writestr('word/styles.xml', styles)
)PY";

TEST(DocumentReader, DocxListNumbersHeadingsBreaksAndTables) {
    TempDir dir;
    // The script writes numbered.docx into the temporary directory, where the reader then looks
    // for it.
    runPython(dir, kMakeDocx);
    ASSERT_EQ(documentKind(dir.file("numbered.docx")), DocumentKind::Docx);
    const auto read = readDocument(dir.file("numbered.docx"));
    ASSERT_TRUE(read) << read.message();
    // Numbered paragraphs get their pattern's text and a tab, from w:suff. A plain paragraph
    // leaves the count alone (2. follows 答案：A), while level 1 starts again at A. The heading 1
    // style gives level 1, which Chapter inherits through basedOn; outlineLvl 1 gives level 2, and
    // 9 gives body text. The bullet adds nothing, and numId 4 counts on its own from 5. A line
    // break becomes \n and a page break nothing; each cell paragraph stands alone, and deleted
    // text is dropped.
    EXPECT_EQ(shown(*read), (std::vector<std::string>{
                                "第一章 总论|1", "1.\t首都？|0", "A.\t北京|0", "B.\t上海|0", "答案：A|0",
                                "2.\t直辖市？|0", "A.\t天津|0", "一、\t单选题|0", "（1）\t甲|0", "（2）\t乙|0",
                                "二、\t判断题|0", "附录|1", "大纲二级|2", "正文级|0", "要点|0", "5.\t续题|0",
                                "甲\n乙\t丙丁|0", "格一|0", "格二|0", "格二下|0", "留下|0"}));
}

// An .odt with two list styles: L1 numbers 1. and then A. in a nested list, and L2 wraps Chinese
// numbers in （）. A later list continues L1's count after a plain paragraph, followed by spaces, a
// tab, a line break, a note and a table.
constexpr const char* kMakeOdt = R"PY(
import zipfile
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"')
styles = f'''<office:automatic-styles>
<text:list-style style:name="L1">
 <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1"/>
 <text:list-level-style-number text:level="2" style:num-suffix="." style:num-format="A"/>
</text:list-style>
<text:list-style style:name="L2">
 <text:list-level-style-number text:level="1" style:num-prefix="（" style:num-suffix="）" style:num-format="一, 二, 三, ..."/>
</text:list-style></office:automatic-styles>'''
def item(text, nested=''):
    return f'<text:list-item><text:p>{text}</text:p>{nested}</text:list-item>'
options = '<text:list>' + item('北京') + item('上海') + '</text:list>'
body = ''.join([
    '<text:h text:outline-level="2">第一节</text:h>',
    '<text:list text:style-name="L1">' + item('首都？', options) + '</text:list>',
    '<text:p>答案：A</text:p>',
    '<text:list text:style-name="L1" text:continue-numbering="true">' + item('省会？') + '</text:list>',
    '<text:list text:style-name="L2">' + item('甲') + item('乙') + '</text:list>',
    '<text:p>a<text:s text:c="2"/>b<text:tab/>c<text:line-break/>d<text:span>e</text:span>'
    '<text:note><text:note-body><text:p>注</text:p></text:note-body></text:note></text:p>',
    '<table:table><table:table-row><table:table-cell><text:p>格一</text:p></table:table-cell>'
    '<table:table-cell><text:p>格二</text:p></table:table-cell></table:table-row></table:table>',
])
content = f'<office:document-content {NS}>{styles}<office:body><office:text>{body}</office:text></office:body></office:document-content>'
with zipfile.ZipFile('lists.odt', 'w') as z:
    z.writestr('mimetype', 'application/vnd.oasis.opendocument.text')
    z.writestr('content.xml', content)
)PY";

TEST(DocumentReader, OdtListsHeadingsAndTables) {
    TempDir dir;
    runPython(dir, kMakeOdt);
    ASSERT_EQ(documentKind(dir.file("lists.odt")), DocumentKind::Odt);
    const auto read = readDocument(dir.file("lists.odt"));
    ASSERT_TRUE(read) << read.message();
    // The nested list without a style takes L1's second level. continue-numbering carries the
    // count on to 2., and text:s with c=2 gives two spaces. The note's body is left out, and the
    // heading at outline-level 2 gets level 2.
    EXPECT_EQ(shown(*read), (std::vector<std::string>{"第一节|2", "1.\t首都？|0", "A.\t北京|0", "B.\t上海|0", "答案：A|0",
                                                      "2.\t省会？|0", "（一）\t甲|0", "（二）\t乙|0", "a  b\tc\nde|0",
                                                      "格一|0", "格二|0"}));
}

TEST(DocumentReader, TextInEveryEncodingItIsHandedIn) {
    // Mixes \r\n, \n and a final \r, so each kind of line end must split paragraphs, and a
    // trailing one makes no empty paragraph.
    const std::string utf8 = "第一章\r\n1. 题目\n答案：对\r";
    const std::string gbk = *gbk::fromUtf8(utf8);
    auto utf16 = [&](bool big) {
        // The byte order mark comes first, then each UTF-16 unit: high byte first for big-endian,
        // low byte first for little-endian. Every character here fits in one unit.
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        const std::u16string units = u"第一章\r\n1. 题目\n答案：对\r";
        for (char16_t u : units) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"utf-8", utf8}, {"utf-8 with BOM", "\xEF\xBB\xBF" + utf8}, {"gbk", gbk},
                 {"utf-16le", utf16(false)}, {"utf-16be", utf16(true)}};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The upper-case .TXT suffix is still read as text.
        writeFile(dir.file("bank.TXT"), c.bytes);
        const auto read = readDocument(dir.file("bank.TXT"));
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(shown(*read), (std::vector<std::string>{"第一章|0", "1. 题目|0", "答案：对|0"}));
    }
    // These bytes must be refused, with 编码 in the message.
    writeFile(dir.file("bad.txt"), "\x81\x20\xFF");
    const auto bad = readDocument(dir.file("bad.txt"));
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.message().find("编码"), std::string::npos) << bad.message();
    // The same UTF-8 text under a .md name is not taken as a document, so the kind follows the
    // name rather than the content.
    writeFile(dir.file("notes.md"), utf8);
    EXPECT_EQ(documentKind(dir.file("notes.md")), DocumentKind::NotADocument);
}

// A compound file is a .doc by its name; without soffice on PATH it is refused with
// what to do, and with it (where installed) it reads like the .docx it was saved from.
TEST(DocumentReader, DocGoesThroughLibreOfficeOrIsRefused) {
    TempDir dir;
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    // The compound-file header bytes, padded with zeros; together with the .doc name, this is
    // taken as a Doc.
    writeFile(dir.file("old.doc"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1024, '\0'));
    ASSERT_EQ(documentKind(dir.file("old.doc")), DocumentKind::Doc);
    ::setenv("PATH", dir.path().c_str(), 1);
    // PATH now names only the temporary directory, where there is no soffice. It is restored on
    // the next line, before any assertion can end the test with PATH still changed.
    const auto refused = readDocument(dir.file("old.doc"));
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find(kSaveAsDocx), std::string::npos) << refused.message();

    // The conversion half needs soffice; without it, the test stops here as skipped rather than
    // failed.
    if (runCommand("command -v soffice >/dev/null") != 0) GTEST_SKIP() << "soffice is not installed";
    // python-docx writes a level-1 heading and four paragraphs, one with a tab, for soffice to
    // turn into a .doc.
    runPython(dir, R"PY(
import docx
d = docx.Document()
d.add_heading("第一章 地理", level=1)
for text in ["1. 中国的首都是哪里？", "A.北京\tB.上海", "答案：A", "解析：北京。"]: d.add_paragraph(text)
d.save("typed.docx")
)PY");
    // A profile inside the temporary directory keeps the conversion from using or changing the
    // user's own LibreOffice profile.
    ASSERT_EQ(runCommand("cd '" + dir.path() + "' && soffice --headless -env:UserInstallation=file://" + dir.path() +
                         "/profile --convert-to doc typed.docx >/dev/null 2>&1"),
              0);
    const auto converted = readDocument(dir.file("typed.doc"));
    ASSERT_TRUE(converted) << converted.message();
    // The converted .doc must give the heading at level 1 and the same text, tab included, as the
    // .docx it came from.
    EXPECT_EQ(shown(*converted), (std::vector<std::string>{"第一章 地理|1", "1. 中国的首都是哪里？|0", "A.北京\tB.上海|0",
                                                           "答案：A|0", "解析：北京。|0"}));
}

}  // namespace
