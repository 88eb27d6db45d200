// The question rules for documents, one rule per case: the paragraphs a teacher types
// and the question rows they must become, warnings and unreadable questions included.
#include <gtest/gtest.h>

#include <sstream>

#include "bank/DocumentQuestions.h"

using namespace bramel;

namespace {

// Paragraphs one per line; "# " makes a heading.
DocumentParagraphs paragraphs(const std::string& text) {
    // Blank lines stay as empty paragraphs, which the case on blank paragraphs needs; only a line
    // starting with "# " becomes a heading, with its text after the mark.
    DocumentParagraphs out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# ", 0) == 0) out.push_back({line.substr(2), 1});
        else out.push_back({line, 0});
    }
    return out;
}

// The four strings are compared with cells 0 to 3 of a question row, and the options with cells 4
// to 9.
struct Expected {
    std::string outline, stem, answer, explanation;
    std::vector<std::string> options = {};
    // Each expected string only has to occur inside the warning at the same position, so a
    // warning's full wording may change without breaking these cases.
    std::vector<std::string> warnings = {};  // each a piece of one warning, in order
};

struct Case {
    const char* name;
    std::string document;
    std::vector<Expected> questions;
    // An unreadable entry names a question the reader dropped; as with warnings, each expected
    // reason only has to occur inside the one at its position.
    std::vector<std::string> unreadable = {};  // reasons, in order
};

void expectRead(const Case& c, const DocumentQuestions& got) {
    // ASSERT rather than EXPECT, so a wrong count stops before the loop indexes past the shorter
    // list.
    ASSERT_EQ(got.questions.size(), c.questions.size());
    for (size_t i = 0; i < c.questions.size(); ++i) {
        SCOPED_TRACE("question " + std::to_string(i + 1));
        const auto& q = got.questions[i];
        const auto& e = c.questions[i];
        EXPECT_EQ(q.cells[0], e.outline);
        EXPECT_EQ(q.cells[1], e.stem);
        EXPECT_EQ(q.cells[2], e.answer);
        EXPECT_EQ(q.cells[3], e.explanation);
        // All six option cells are checked, so a stray seventh-column option or an option left
        // over from a previous question fails as a non-empty cell.
        for (size_t k = 0; k < 6; ++k) EXPECT_EQ(q.cells[4 + k], k < e.options.size() ? e.options[k] : "") << "option " << k;
        // When the counts differ, the first actual warning is printed, which is usually the
        // unexpected one.
        ASSERT_EQ(q.warnings.size(), e.warnings.size()) << (q.warnings.empty() ? "" : q.warnings[0]);
        for (size_t w = 0; w < e.warnings.size(); ++w) EXPECT_NE(q.warnings[w].find(e.warnings[w]), std::string::npos) << q.warnings[w];
    }
    ASSERT_EQ(got.unreadable.size(), c.unreadable.size());
    for (size_t i = 0; i < c.unreadable.size(); ++i)
        EXPECT_NE(got.unreadable[i].reason.find(c.unreadable[i]), std::string::npos) << got.unreadable[i].reason;
}

// A paragraph at a time, as a Word document's paragraphs reach the rules while the rest
// is still being read.
DocumentQuestions readOneByOne(const DocumentParagraphs& all) {
    // The reader gets the same file name as readDocumentQuestions, and questions before any
    // chapter take it as their outline, which is why the expected outline is "文件名".
    DocumentQuestionReader reader("文件名");
    // Each call hands over a single paragraph and nothing is inspected until finish, so answers
    // gathered at the end must still reach questions read many calls earlier.
    for (const DocumentParagraph& p : all) reader.read({p});
    return reader.finish();
}

// The paragraphs read all at once and one by one must give the same questions.
void expectQuestions(const Case& c) {
    SCOPED_TRACE(c.name);
    // Both ways of reading must meet the same expectation, so a rule that depends on seeing
    // paragraphs after the current one fails on the one-by-one pass.
    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne ? "one paragraph at a time" : "all at once");
        const DocumentParagraphs all = paragraphs(c.document);
        expectRead(c, oneByOne ? readOneByOne(all) : readDocumentQuestions(all, "文件名"));
    }
}

TEST(DocumentQuestions, EachRuleAlone) {
    // Each case's name goes into the trace so a failure names the rule; the cases feed only one
    // rule each, with every other line kept plain.
    const std::vector<Case> cases = {
        {"every way of numbering a question",
         "1. 甲\n答案：x\n2、乙\n答案：x\n3．丙\n答案：x\n（4）丁\n答案：x\n(5)戊\n答案：x\n6)己\n答案：x\n第7题 庚\n答案：x",
         {{"文件名", "甲", "x", ""}, {"文件名", "乙", "x", ""}, {"文件名", "丙", "x", ""}, {"文件名", "丁", "x", ""},
          {"文件名", "戊", "x", ""}, {"文件名", "己", "x", ""}, {"文件名", "庚", "x", ""}}},
        {"full-width digits number a question as ASCII ones do",
         "2. 地球是圆的。（√）\n３．全角\nA. 甲 B. 乙\n答案：B\n１２、乙\n答案：x\n（３）丁\n答案：x\n第３题 庚\n答案：x",
         {{"文件名", "地球是圆的。（ ）", "√", ""}, {"文件名", "全角", "B", "", {"甲", "乙"}}, {"文件名", "乙", "x", ""},
          {"文件名", "丁", "x", ""}, {"文件名", "庚", "x", ""}}},
        {"an automatic number as rendered, tab and all", "1.\t首都？\nA.\t北京\nB.\t上海\n答案：A",
         {{"文件名", "首都？", "A", "", {"北京", "上海"}}}},
        {"every way of marking an option, the mark never kept", "1. q\nA.一\nB、二\nC．三\nD:四\nE）五\n(F)六\n答案：A",
         {{"文件名", "q", "A", "", {"一", "二", "三", "四", "五", "六"}}}},
        {"options on one line, split at blanks, tabs and ideographic spaces",
         "1. 哪座城市？\nA.北京  B.上海\tC.广州　D.深圳\n答案：D",
         {{"文件名", "哪座城市？", "D", "", {"北京", "上海", "广州", "深圳"}}}},
        {"a letter inside an option's text starts no option", "1. q\nA.维生素 C. 缺乏  B.钙\n答案：B",
         {{"文件名", "q", "B", "", {"维生素 C. 缺乏", "钙"}}}},
        {"every answer mark", "1. a\n【答案】B\n2. b\n正确答案：C\n3. c\n参考答案:D\n4. d\n答案 : 对",
         {{"文件名", "a", "B", ""}, {"文件名", "b", "C", ""}, {"文件名", "c", "D", ""}, {"文件名", "d", "对", ""}}},
        {"an essay's answer after 答：", "1. 什么是计算机？\n答：一种机器。\n2. 简述\n答 : 甲\n乙\n3.\n答题要求：写全\n答案：丙",
         {{"文件名", "什么是计算机？", "一种机器。", ""}, {"文件名", "简述", "甲\n乙", ""}, {"文件名", "答题要求：写全", "丙", ""}}},
        {"answers in the stem's last bracket pair",
         "1. 首都是（ B ）。\nA.上海\nB.北京\n2. 直辖市有(A, c)\nA.京\nB.冀\nC.沪\n3. 地球是圆的。（√）\n"
         "4. 长度(单位：米)是多少？\n5. 括号（A）在前，答案行在后（B）\n答案：A",
         {{"文件名", "首都是（ ）。", "B", "", {"上海", "北京"}},
          {"文件名", "直辖市有（ ）", "AC", "", {"京", "冀", "沪"}},
          {"文件名", "地球是圆的。（ ）", "√", ""},
          {"文件名", "长度(单位：米)是多少？", "", "", {}, {"没有找到答案"}},
          {"文件名", "括号（A）在前，答案行在后（B）", "A", ""}}},
        {"an answer mark ending a stem line, when only letters or a judgement word follow",
         "某题 答案：错\n1. 首都是？ 答案：B\nA.上海 B.北京\n2. 直辖市有\n哪些？　参考答案： a c\nA.京 B.冀 C.沪\n3. 地球是圆的 【答案】√\n"
         "4. 首都是（ A ） 答案：B\n5. 行末 答案：C\n答案：D\n6. 小红的答案：B\n7. 他说 答案：B，对吗\n8. 简述 答案：一种机器",
         {{"文件名", "某题", "错", "", {}, {"没有题号"}},
          {"文件名", "首都是？", "B", "", {"上海", "北京"}},
          {"文件名", "直辖市有\n哪些？", "AC", "", {"京", "冀", "沪"}},
          {"文件名", "地球是圆的", "√", ""},
          {"文件名", "首都是（ A ）", "B", ""},
          {"文件名", "行末", "D", ""},
          {"文件名", "小红的答案：B", "", "", {}, {"没有找到答案"}},
          {"文件名", "他说 答案：B，对吗", "", "", {}, {"没有找到答案"}},
          {"文件名", "简述 答案：一种机器", "", "", {}, {"没有找到答案"}}}},
        {"an answer mark ending an option's line",
         "1. 首都是？\nA.北京 B.上海 答案：A\n2. 城市\nA.京\nB.沪 【答案】b\nC.穗\n解析：沪是上海\n3. 选项里说\nA.小明的答案：B\nB.别的 答案：B，对吗\n答案：A",
         {{"文件名", "首都是？", "A", "", {"北京", "上海"}}, {"文件名", "城市", "B", "沪是上海", {"京", "沪", "穗"}},
          {"文件名", "选项里说", "A", "", {"小明的答案：B", "别的 答案：B，对吗"}}}},
        {"an explanation runs to the next question, an essay answer over its lines",
         "1. q\n答案：对\n解析：一\n二\n2. 简述\n答案：甲\n乙\n【解析】丙",
         {{"文件名", "q", "对", "一\n二"}, {"文件名", "简述", "甲\n乙", "丙"}}},
        {"answer and explanation on one line, and explanation before answer",
         "1. q\nA.x\nB.y\n【答案】B【解析】因为 y\n2. r\n答案解析：见书\n答案：错",
         {{"文件名", "q", "B", "因为 y", {"x", "y"}}, {"文件名", "r", "错", "见书"}}},
        {"chapters from headings and from lines; the file's name before them",
         "1. a\n答案：x\n# 总论\n2. b\n答案：x\n第二章 细则\n3. c\n答案：x\n第3节\n4. d\n答案：x\n第一部分 综合\n5. e\n答案：x\n"
         "第１２章 全角\n6. f\n答案：x",
         {{"文件名", "a", "x", ""}, {"总论", "b", "x", ""}, {"第二章 细则", "c", "x", ""}, {"第3节", "d", "x", ""},
          {"第一部分 综合", "e", "x", ""}, {"第１２章 全角", "f", "x", ""}}},
        {"a section line ends the question before it and is nobody's text",
         "第一章 总论\n一、单项选择题\n1. 首都？\nA. 北京 B. 上海\n答案：A\n解析：北京是首都。\n二、判断题\n2. 圆的。（√）\n"
         "（三）简答题（每题 5 分）\n3. 简述\n答：甲\n四．名词解释\n4. 乙\n答案：丙\n多选题\n5. 丁\n答案：对\n"
         "六、 案例分析题：共 20 分\n6. 戊\n答案：己",
         {{"第一章 总论", "首都？", "A", "北京是首都。", {"北京", "上海"}}, {"第一章 总论", "圆的。（ ）", "√", ""},
          {"第一章 总论", "简述", "甲", ""}, {"第一章 总论", "乙", "丙", ""}, {"第一章 总论", "丁", "对", ""},
          {"第一章 总论", "戊", "己", ""}}},
        {"points of an answer and stems that name a kind are no section lines",
         "1. 简述学习方法\n答：\n一、要有目标\n（二）要有计划\n三、判断题要细心\n2.\n判断题：说法对吗？\n答案：对",
         {{"文件名", "简述学习方法", "一、要有目标\n（二）要有计划\n三、判断题要细心", ""}, {"文件名", "判断题：说法对吗？", "对", ""}}},
        {"options marked in lower case, in order after a stem",
         "1. 首都是？\na. 北京\nb. 上海\n答案：A\n2. 城市\na.京  b.沪  c.穗\n答案：BC\n3. 单独的\nb. 不是选项\ne.g. 也不是\n答案：对",
         {{"文件名", "首都是？", "A", "", {"北京", "上海"}}, {"文件名", "城市", "BC", "", {"京", "沪", "穗"}},
          {"文件名", "单独的\nb. 不是选项\ne.g. 也不是", "对", ""}}},
        {"points of a stem in lower case stay in it when stem text, capital options or an essay's answer follow",
         "1. 下列说法：\na. 甲\nb. 乙\n其中正确的是（ ）\nA. 只有a B. 只有b\n答案：A\n2. 又如：\na. 丙\nb. 丁\nA. 都对\nB. 都错\n答案：B\n"
         "3. 简述：\na. 内存\nb. 外存\n答：都是存储器",
         {{"文件名", "下列说法：\na. 甲\nb. 乙\n其中正确的是（ ）", "A", "", {"只有a", "只有b"}},
          {"文件名", "又如：\na. 丙\nb. 丁", "B", "", {"都对", "都错"}},
          {"文件名", "简述：\na. 内存\nb. 外存", "都是存储器", ""}}},
        {"answers gathered at the end, as a printed paper has them",
         "1. 首都？\nA. 北京\nB. 上海\n2. 圆的。（ ）\n3. 简述\n______\n______\n答案与解析\n一、单选题\n1.答案：A\n解析：北京是首都。\n"
         "二、判断题\n2.答案：对\n三、问答题\n3.答案：一种机器，\n能计算。",
         {{"文件名", "首都？", "A", "北京是首都。", {"北京", "上海"}}, {"文件名", "圆的。（ ）", "对", ""},
          {"文件名", "简述", "一种机器，\n能计算。", ""}}},
        {"every way of writing gathered answers",
         "1. a\n2. b\n3. c\n4. d\n5. e\n6. f\n7. g\n8. h\n参考答案：\n1-3 ABC\n4.√ 5、× 6．BD\n7. 答案：对【解析】因为\n8. 要点一",
         {{"文件名", "a", "A", ""}, {"文件名", "b", "B", ""}, {"文件名", "c", "C", ""}, {"文件名", "d", "√", ""},
          {"文件名", "e", "×", ""}, {"文件名", "f", "BD", ""}, {"文件名", "g", "对", "因为"}, {"文件名", "h", "要点一", ""}}},
        {"an answer on the line after its mark",
         "1. 首都？\nA.北京 B.上海\n答案：\nA\n2. 简述\n参考答案：\n一种机器，\n能计算。\n3. 圆的？\n【答案】\n对\n解析：看图",
         {{"文件名", "首都？", "A", "", {"北京", "上海"}}, {"文件名", "简述", "一种机器，\n能计算。", ""},
          {"文件名", "圆的？", "对", "看图"}}},
        {"gathered answers for numbers that start again in each section, and questions after them",
         "一、单选题\n1. a\nA.x B.y\n2. b\nA.x B.y\n二、判断题\n1. c\n2. d\n【参考答案】\n一、单选题\n1.A 2.B\n二、判断题\n"
         "1.对 2.错 9.对\n三、简答题\n1. 简述\n答：要点",
         {{"文件名", "a", "A", "", {"x", "y"}}, {"文件名", "b", "B", "", {"x", "y"}}, {"文件名", "c", "对", ""},
          {"文件名", "d", "错", ""}, {"文件名", "简述", "要点", "", {}, {"参考答案里的第 9 题找不到对应的题目"}}}},
        {"a question's own answer stands over a gathered one; with every question answered none is gathered",
         "1. a\n答案：A\n2. b\n参考答案\n1.B 2.对\n3. 丙\n答案：错\n参考答案：",
         {{"文件名", "a", "A", "", {}, {"与题目自带的不同"}}, {"文件名", "b", "对", ""}, {"文件名", "丙", "错", ""}}},
        {"a stem over several lines; blank paragraphs change nothing", "1.\n下列说法\n\n正确的是\nA.甲\n\nB.乙\n答案：A",
         {{"文件名", "下列说法\n正确的是", "A", "", {"甲", "乙"}}}},
    };
    // Every case runs twice through expectQuestions, once all at once and once paragraph by
    // paragraph.
    for (const Case& c : cases) expectQuestions(c);
}

TEST(DocumentQuestions, WarnsWhereTheReadingIsAGuess) {
    // Here the reading still yields the question, and the guess is reported as a warning attached
    // to it, never as an unreadable entry.
    const std::vector<Case> cases = {
        {"no answer anywhere", "1. q\nA.x\nB.y", {{"文件名", "q", "", "", {"x", "y"}, {"没有找到答案"}}}},
        {"a stem without a number", "1. a\nA.x\n答案：A\n忘了题号的题\nA.x\nB.y\n答案：B",
         {{"文件名", "a", "A", "", {"x"}}, {"文件名", "忘了题号的题", "B", "", {"x", "y"}, {"没有题号"}}}},
        {"a letter twice: options kept in the order written", "1. q\nA.x\nB.y\nB.z\n答案：C",
         {{"文件名", "q", "C", "", {"x", "y", "z"}, {"B 重复"}}}},
        {"letters out of order: options by their letters", "1. q\nA.x\nC.z\nB.y\n答案：C",
         {{"文件名", "q", "C", "", {"x", "y", "z"}, {"顺序不对：A、C、B"}}}},
        {"a title belongs to no question; the section line after it is not told of", "期末复习\n一、单项选择题\n1. q\n答案：对",
         {{"文件名", "q", "对", "", {}, {"“期末复习”不属于任何题目"}}}},
        {"text after a choice answer is told of on the next question", "1. q\nA.x\nB.y\n答案：A\n（本题 2 分）\n2. r\n答案：对",
         {{"文件名", "q", "A", "", {"x", "y"}}, {"文件名", "r", "对", "", {}, {"不属于任何题目"}}}},
    };
    for (const Case& c : cases) expectQuestions(c);
}

TEST(DocumentQuestions, ListsWhatItCannotRead) {
    // A dropped question is listed with its reason while the questions after it are still read, as
    // the second question in each case shows.
    const std::vector<Case> cases = {
        {"a seventh option", "1. q\nA.1\nB.2\nC.3\nD.4\nE.5\nF.6\nG.7\n答案：G\n2. r\n答案：对",
         {{"文件名", "r", "对", ""}}, {"选项超过 6 个（出现了 G）"}},
        {"a number with nothing after it", "1.\n2. r\n答案：对", {{"文件名", "r", "对", ""}}, {"题号后面没有题干"}},
        {"options straight after an answer", "1. q\nA.x\n答案：A\nA.y\nB.z\n答案：B",
         {{"文件名", "q", "A", "", {"x"}}}, {"没有题干"}},
        {"a letter past F where no options were is stem text", "1. 谁说的？\nG.W. 说的\n答案：总统",
         {{"文件名", "谁说的？\nG.W. 说的", "总统", ""}}},
    };
    for (const Case& c : cases) expectQuestions(c);
    // Paragraphs count from 1, so after "前言" at 1 the seven-option question starts at 2, and the
    // entry keeps only that question's first line.
    const DocumentParagraphs all = paragraphs("前言\n5. q\nA.1\nB.2\nC.3\nD.4\nE.5\nF.6\nG.7");
    // Both ways of reading must report the same place and text for the dropped question.
    for (const auto& got : {readDocumentQuestions(all, "f"), readOneByOne(all)}) {
        ASSERT_EQ(got.unreadable.size(), 1u);
        EXPECT_EQ(got.unreadable[0].paragraph, 2);
        EXPECT_EQ(got.unreadable[0].text, "5. q");
    }
}

}  // namespace
