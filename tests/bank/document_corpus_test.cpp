// Whole documents as teachers hand them in, read through the import's own rules: a
// list with automatic numbering as LibreOffice Writer saves it (.docx and .odt, made
// with `soffice --convert-to` from documents/libreoffice-numbered.html), Word files
// typed by hand with answers in brackets or options on one line, and a GBK text file.
#include <gtest/gtest.h>

#include "bank/ImportRules.h"
#include "bank/QuestionSource.h"
#include "base/Gbk.h"
#include "formats/sheet/SheetFiles.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// "paragraph|type|outline|stem|answer|A/B/C/D|warnings" per question.
std::vector<std::string> questionsIn(const std::string& path) {
    // The path's extension chooses how the file is read, and every file in these tests must come
    // out as a document source, so a Word, OpenDocument or text file that opened as a plain sheet
    // fails here before any question is compared.
    auto source = QuestionSource::open(path);
    if (!source) return {"cannot open: " + source.message()};
    EXPECT_TRUE((*source)->isDocument());
    // The two words given here are what judgement answers become: in the expected lines "√" in a
    // bracket reads as 对 and "×" as 错.
    ImportSheet sheet((*source)->sheet(), "对", "错");
    std::vector<std::string> out;
    // A question that fails to build ends the read with a single "fails:" line, so the comparison
    // with the expected list prints the reason instead of a partial list.
    while (sheet.next()) {
        const auto q = sheet.question();
        if (!q) return {"fails: " + q.message()};
        std::string options;
        // Only the first four options are compared, and missing ones stay empty, so a judgement or
        // essay question reads "///" and a two-option question reads "甲/乙//".
        for (size_t k = 0; k < 4; ++k) options += (k ? "/" : "") + std::string(q->options[k].value_or(""));
        // The first field is the question's paragraph counted from 1 in the source document; the
        // last field is only the number of warnings, not their text.
        out.push_back(std::to_string((*source)->placeOf(sheet.row())) + "|" + std::to_string(q->type) + "|" +
                      std::string(q->outline) + "|" + std::string(q->stem) + "|" + q->answer + "|" + options + "|" +
                      std::to_string((*source)->documentWarnings(sheet.row()).size()));
    }
    return out;
}

// Both the .docx and the .odt conversion must give these exact lines, so a paragraph lost or added
// by either format shifts every paragraph number after it.
const std::vector<std::string> kLibreOfficeNumbered = {
    "2|0|第一章 计算机基础|计算机的核心部件是什么？|A|CPU/显示器/键盘/鼠标|0",
    "9|1|第一章 计算机基础|下列属于输入设备的有哪些？|ACD|键盘/打印机/鼠标/扫描仪|0",
    "15|2|第一章 计算机基础|内存断电后数据会丢失。|对|///|0",
    "18|3|网络基础|简述 TCP 与 UDP 的区别。|TCP 面向连接，UDP 无连接。|///|0",
};

TEST(DocumentCorpus, AutomaticNumberingAsLibreOfficeSavesIt) {
    for (const char* file : {"libreoffice-numbered.docx", "libreoffice-numbered.odt"}) {
        SCOPED_TRACE(file);
        // BRAMEL_SOURCE_DIR is joined to the literal at compile time; these documents are read
        // from the source tree, not from a temporary directory.
        EXPECT_EQ(questionsIn(std::string(BRAMEL_SOURCE_DIR "/tests/bank/documents/") + file), kLibreOfficeNumbered);
    }
}

TEST(DocumentCorpus, TypedByHand) {
    TempDir dir;
    // Sections by kind, a full-width question number and an essay's "答：" as a teacher types them.
    writeFile(dir.file("sections.txt"), "一、单项选择题\n1. 中国的首都是？\nA. 北京 B. 上海 C. 广州 D. 深圳\n答案：A\n"
                                        "解析：北京是首都。\n二、判断题\n2. 地球是圆的。（√）\n３．全角题号的题目？\n"
                                        "A. 甲 B. 乙\n答案：B\n三、简答题\n4. 什么是计算机？\n答：一种机器。\n");
    // The script runs inside dir, so the three Word files land beside sections.txt; sections.docx
    // gets that file's lines one paragraph each, so both must read alike.
    runPython(dir, R"PY(
import docx
d = docx.Document()
for text in ["2024 年春季期中复习题", "一、选择题", "1．我国的首都是（　B　）。", "A．上海", "B．北京", "C．广州", "D．深圳",
             "2．下列属于哺乳动物的是（ AC ）", "A．鲸　　B．鲨鱼　　C．蝙蝠　　D．企鹅",
             "二、判断题", "3．太阳从西边升起。（ × ）", "4．水在 0℃ 时会结冰。（√）"]:
    d.add_paragraph(text)
d.save("brackets.docx")
d = docx.Document()
d.add_heading("第一单元", 1)
for text in ["1、中国最长的河流是哪一条？", "A.长江  B.黄河  C.珠江  D.淮河", "【答案】A", "【解析】长江全长约 6300 公里。",
             "2、下列城市中，位于北半球的有哪些？", "A.北京\tB.悉尼\tC.伦敦\tD.开普敦", "答案：AC"]:
    d.add_paragraph(text)
d.save("one-line.docx")
d = docx.Document()
for text in open("sections.txt", encoding="utf-8").read().splitlines():
    d.add_paragraph(text)
d.save("sections.docx")
)PY");
    // GBK bytes with CRLF line ends, while the expected lines are UTF-8 without CR, so reading has
    // to convert the encoding and drop each CR.
    writeFile(dir.file("语文.txt"), *gbk::fromUtf8("第一章 语文\r\n1. “床前明月光”的作者是谁？\r\nA. 李白\r\nB. 杜甫\r\n"
                                                  "答案：A\r\n2. 《红楼梦》的作者是曹雪芹。\r\n答案：对\r\n"));
    const std::vector<std::string> sections = {
        "2|0|sections|中国的首都是？|A|北京/上海/广州/深圳|0", "7|2|sections|地球是圆的。（ ）|对|///|0",
        "8|0|sections|全角题号的题目？|B|甲/乙//|0", "12|3|sections|什么是计算机？|一种机器。|///|0"};
    const struct {
        const char* file;
        std::vector<std::string> questions;
    } cases[] = {
        {"brackets.docx",
         {"3|0|brackets|我国的首都是（ ）。|B|上海/北京/广州/深圳|1", "8|1|brackets|下列属于哺乳动物的是（ ）|AC|鲸/鲨鱼/蝙蝠/企鹅|0",
          "11|2|brackets|太阳从西边升起。（ ）|错|///|0", "12|2|brackets|水在 0℃ 时会结冰。（ ）|对|///|0"}},
        {"one-line.docx",
         {"2|0|第一单元|中国最长的河流是哪一条？|A|长江/黄河/珠江/淮河|0",
          "6|1|第一单元|下列城市中，位于北半球的有哪些？|AC|北京/悉尼/伦敦/开普敦|0"}},
        {"sections.txt", sections},
        {"sections.docx", sections},
        {"语文.txt", {"2|0|第一章 语文|“床前明月光”的作者是谁？|A|李白/杜甫//|0", "6|2|第一章 语文|《红楼梦》的作者是曹雪芹。|对|///|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(questionsIn(dir.file(c.file)), c.questions);
    }
}

// A paper printed with its answers gathered at the end, the key's sections restarting
// nothing: the answers reach their questions, and "×" "√" their meaning.
TEST(DocumentCorpus, AnswersGatheredAtTheEnd) {
    TempDir dir;
    runPython(dir, R"PY(
import docx
d = docx.Document()
d.add_heading("期末试卷", 1)
for text in ["姓名：________", "一、单项选择题（每小题 2 分）", "1．CPU 的中文名称是（    ）。", "A．中央处理器    B．内存储器",
             "C．硬盘          D．显示器", "2．1 GB 等于（    ）MB。", "A．100   B．512   C．1000   D．1024",
             "二、判断题", "3．RAM 断电后数据不丢失。（    ）", "4．操作系统是系统软件。（    ）", "三、简答题",
             "5．简述操作系统的功能。", "________________", "参考答案", "一、单项选择题", "1-2 AD", "二、判断题", "3．×  4．√",
             "解析：操作系统管理硬件。", "三、简答题", "5．答案：处理机管理、存储管理，", "设备管理和文件管理。"]:
    d.add_paragraph(text)
d.save("paper.docx")
)PY");
    EXPECT_EQ(questionsIn(dir.file("paper.docx")),
              (std::vector<std::string>{"4|0|期末试卷|CPU 的中文名称是（    ）。|A|中央处理器/内存储器/硬盘/显示器|1",
                                        "7|0|期末试卷|1 GB 等于（    ）MB。|D|100/512/1000/1024|0",
                                        "10|2|期末试卷|RAM 断电后数据不丢失。（    ）|错|///|0",
                                        "11|2|期末试卷|操作系统是系统软件。（    ）|对|///|0",
                                        "13|3|期末试卷|简述操作系统的功能。|处理机管理、存储管理，\n设备管理和文件管理。|///|0"}));
}

}  // namespace
