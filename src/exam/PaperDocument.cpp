/*
 * Turns a drawn Paper into a Word document through the WordOperations interface. writePaper types
 * a centred title line with full marks, time, pass mark and question count, then writeQuestions
 * and writeAnswers. Both walk the paper as runs of same-typed questions, one section each.
 * writeAnswers starts on a new page and gives every answer in the letters the paper shows. Each
 * heading sets the heading font and sectionHeading switches back to the question font, which the
 * following text relies on. exportPaper checks the target, creates the docx writer on a second
 * thread while drawPaper runs, joins, and writes only when both steps succeeded.
 */
#include "exam/PaperDocument.h"

#include <array>
#include <optional>
#include <thread>

#include "drill/DrillRules.h"
#include "exam/PaperDraw.h"
#include "settings/DisplaySettings.h"
#include "store/ExportTarget.h"
#include "wordexport/DocxWord.h"
#include "wordexport/OptionLayout.h"

namespace bramel {
namespace {

// Indexed by section modulo 4, so a fifth run of questions would be numbered "一" again.
constexpr std::array<const char*, 4> kSectionNumbers = {"一", "二", "三", "四"};
// Blank underscore lines typed under each 问答 question for the written answer.
constexpr int kEssayLines = 5;
// The width of the text on an A4 page with the document's margins, in points.
constexpr int kTextWidthPoints = 415;

// Where a question's options stand on the paper.
drill::OptionOrder orderOf(const PaperQuestion& q) {
    // An empty scheme gives the default OptionOrder, which keeps the stored order.
    return q.scheme.empty() ? drill::OptionOrder() : drill::OptionOrder(q.scheme);
}

// Row r gets the stored option that the order places at row r, so the texts come out in the order
// the paper shows them.
OptionTexts shownOptions(const PaperQuestion& q) {
    const drill::OptionOrder order = orderOf(q);
    OptionTexts out;
    for (int row = 0; row < 6; ++row)
        out[static_cast<size_t>(row)] = q.options[static_cast<size_t>(order.optionAt(row))];
    // Rows past a question's options stay empty, as the layout expects of absent ones.
    const int count = drill::optionCount(q.options[3], q.options[4], q.options[5]);
    // Rows from the option count on are cleared whatever the order put there, e.g. a count of 4
    // empties rows 4 and 5.
    for (int row = count; row < 6; ++row) out[static_cast<size_t>(row)].clear();
    return out;
}

// A line of underscores as wide as the text at `fontSize` points (an underscore is
// half a character wide).
std::string answerLine(int fontSize) {
    // For a 12-point font: 415 * 2 / 12 = 69, minus 2 gives 67 underscores. std::max(1, …) keeps a
    // zero size from dividing by zero, and the floor of 10 covers large fonts (100 points gives 6,
    // raised to 10).
    const int width = kTextWidthPoints * 2 / std::max(1, fontSize) - 2;
    return std::string(static_cast<size_t>(std::max(10, width)), '_');
}

// Leaves bold off and the question font and size in force; every caller types question text right
// after it.
void sectionHeading(WordOperations& word, const WordExportSettings& look, const std::string& text) {
    word.setFontSize(static_cast<float>(look.headingFontSize));
    word.setFontName(look.headingFontName);
    word.setBold(true);
    word.TypeText(text);
    word.setBold(false);
    word.TypeParagraph();
    word.setFontSize(static_cast<float>(look.questionFontSize));
    word.setFontName(look.questionFontName);
}

// The number is the question's index in the whole paper plus one, so numbering runs on across
// sections.
void number(WordOperations& word, const WordExportSettings& look, size_t index) {
    word.setBold(look.idBold);
    word.TypeText(std::to_string(index + 1) + ".");
    word.setBold(false);
}

// Runs of questions of one type, in paper order: [first, end) of each.
template <typename Each>
void forEachSection(const Paper& paper, Each each) {
    int section = 0;
    // Each pass scans `end` forward while the type matches the first question of the run. A type
    // that appears again after another type would start a new section with the next number.
    for (size_t first = 0; first < paper.questions.size();) {
        size_t end = first;
        while (end < paper.questions.size() && paper.questions[end].type == paper.questions[first].type) ++end;
        each(section++, first, end);
        first = end;
    }
}

void writeQuestions(WordOperations& word, const Paper& paper, const ExamSettings& exam,
                    const WordExportSettings& look) {
    forEachSection(paper, [&](int section, size_t first, size_t end) {
        const int type = paper.questions[first].type;
        // The heading's per-question points come from the exam settings for the type, not from the
        // questions; an unknown type shows 0.
        const int points = type >= 0 && type < 4 ? exam.points[static_cast<size_t>(type)] : 0;
        sectionHeading(word, look, paperSectionTitle(section, type, static_cast<int>(end - first), points));
        for (size_t i = first; i < end; ++i) {
            const PaperQuestion& q = paper.questions[i];
            // Tab stops are cleared before each question, so its number and stem start without any
            // left over from earlier paragraphs.
            word.clearTabStops();
            number(word, look, i);
            word.TypeText(q.stem);
            word.TypeParagraph();
            // Only choice questions get option rows on paper; a true/false question shows just its
            // stem.
            if (q.type == drill::kSingleChoice || q.type == drill::kMultipleChoice) writeOptions(word, shownOptions(q), look.layout);
            if (q.type == drill::kEssay)
                for (int line = 0; line < kEssayLines; ++line) {
                    word.TypeText(answerLine(look.questionFontSize));
                    word.TypeParagraph();
                }
        }
    });
}

void writeAnswers(WordOperations& word, const Paper& paper, const WordExportSettings& look) {
    word.clearTabStops();
    // The answers start on a new page, under a centred heading four points larger than the section
    // headings.
    word.setPageBreakBefore();
    word.setFontSize(static_cast<float>(look.headingFontSize + 4));
    word.setFontName(look.headingFontName);
    word.setAlignment(ParagraphAlignment::Centred);
    word.TypeText("答案与解析");
    word.TypeParagraph();
    word.setAlignment(ParagraphAlignment::Left);
    forEachSection(paper, [&](int section, size_t first, size_t end) {
        const int type = paper.questions[first].type;
        const bool known = type >= 0 && type < 4;
        sectionHeading(word, look, std::string(kSectionNumbers[static_cast<size_t>(section) % 4]) + "、" +
                                       (known ? kTypeNames[static_cast<size_t>(type)] : "") + "题");
        for (size_t i = first; i < end; ++i) {
            const PaperQuestion& q = paper.questions[i];
            number(word, look, i);
            // The stored answer goes through the same OptionOrder as the options, so its letters
            // match the rows printed above.
            word.TypeText("答案：" + orderOf(q).shownLetters(q.answer));
            if (!q.explanation.empty()) word.TypeText("\r解析：" + q.explanation);
            word.TypeParagraph();
        }
    });
}

}  // namespace

// For section 0, type 0, 20 questions at 2 points this gives "一、单选题（每题 2 分，共 40 分）". An unknown
// type leaves the type name out, giving "一、题…".
std::string paperSectionTitle(int section, int type, int count, int points) {
    const bool known = type >= 0 && type < 4;
    return std::string(kSectionNumbers[static_cast<size_t>(section) % 4]) + "、" +
           (known ? kTypeNames[static_cast<size_t>(type)] : "") + "题（每题 " + std::to_string(points) + " 分，共 " +
           std::to_string(points * count) + " 分）";
}

void writePaper(WordOperations& word, const Paper& paper, const ExamSettings& exam, const WordExportSettings& look) {
    word.setFontName(look.headingFontName);
    word.setFontSize(static_cast<float>(look.headingFontSize + 6));
    word.setAlignment(ParagraphAlignment::Centred);
    word.setBold(true);
    word.TypeText("模拟考试");
    word.setBold(false);
    word.TypeParagraph();
    word.setFontSize(static_cast<float>(look.questionFontSize));
    word.setFontName(look.questionFontName);
    int full = 0;
    // Each question's points are cast to int before summing, so a question worth 1.5 adds 1 to the
    // full marks shown.
    for (const PaperQuestion& q : paper.questions) full += static_cast<int>(q.points);
    // A limit of zero minutes or less is shown as 不限时间.
    const std::string time = exam.minutes > 0 ? "时间 " + std::to_string(exam.minutes) + " 分钟" : "不限时间";
    word.TypeText("满分 " + std::to_string(full) + " 分　" + time + "　及格 " + std::to_string(exam.passMark) +
                  " 分　共 " + std::to_string(paper.questions.size()) + " 题");
    word.TypeParagraph();
    word.TypeText("姓名：____________　　得分：____________");
    word.TypeParagraph();
    word.setAlignment(ParagraphAlignment::Left);
    writeQuestions(word, paper, exam, look);
    writeAnswers(word, paper, look);
}

namespace {

// A writer that failed to be created returns its status before anything is typed; otherwise the
// result is the status of saving.
Status writePaperInto(Result<std::unique_ptr<docx::DocxWriter>> document, const Paper& paper,
                      const ExamSettings& exam, const WordExportSettings& look) {
    if (!document) return document.status();
    DocxWord word(**document);
    writePaper(word, paper, exam, look);
    return word.save();
}

}  // namespace

Status writePaperDocx(const Paper& paper, const ExamSettings& exam, const WordExportSettings& look,
                      const std::string& path) {
    return writePaperInto(docx::DocxWriter::create(path), paper, exam, look);
}

Result<Paper> exportPaper(Database& db, const ExamSettings& exam, const IniFile& options, std::uint64_t seed,
                          const std::string& path) {
    // The check comes before the thread is started, so a refused path leaves no document begun.
    if (Status s = checkExportTarget(path, db.path(), kSettingsFileName); !s) return s;
    // A paper takes a few milliseconds, and making the document's file and fixed parts is
    // a good share of them: done on a second thread while the paper is drawn. A paper
    // that cannot be drawn drops the document, which has no name yet.
    std::optional<Result<std::unique_ptr<docx::DocxWriter>>> document;
    // The lambda captures `document` and `path` by reference. The join below comes before any
    // return or any read of `document`, so the thread never outlives them.
    std::thread making([&document, &path] { document.emplace(docx::DocxWriter::create(path)); });
    auto paper = drawPaper(db, exam, seed, readDisplaySettings(options));
    making.join();
    // A failed draw returns its status; the writer made on the thread is dropped without being
    // saved.
    if (!paper) return paper;
    // Drawing reads the display settings from `options`, and writing reads the Word export
    // settings from the same file.
    if (Status s = writePaperInto(std::move(*document), *paper, exam, readWordExportSettings(options)); !s) return s;
    return paper;
}

}  // namespace bramel
