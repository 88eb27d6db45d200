/*
 * Reads the export's settings and types the selected questions through the word-processor
 * operations. exportQuestions optionally counts the scope for progress, then opens an ExportRows
 * cursor over the selection. For each row it writes a heading when the outline changes, then the
 * question via writeQuestion, which hands choice options to writeOptions. Rows are typed in the
 * order the statement returns them, and the format left by writeHeading is the one writeQuestion
 * types in.
 */
#include "wordexport/WordExport.h"

#include <array>
#include <strings.h>

#include "formats/ini/ChaptersText.h"
#include "store/Statements.h"

namespace bramel {
namespace {

// The fields the export reads, by name, in the order of `Column`.
constexpr std::array<const char*, 11> kFields = {"纲要", "题干", "题型", "答案", "解析",
                                                 "A",    "B",    "C",    "D",    "E", "F"};
// The enum must match kFields' order: OptionA is index 5, and the options A..F follow it at 5..10.
enum Column { Outline, Stem, Type, Answer, Explanation, OptionA };

constexpr int kProgressEvery = 256;

class ExportRows {
public:
    static Result<ExportRows> open(Database& db, const BoundStatement& selection) {
        auto statement = Statement::prepare(db, selection.sql);
        if (!statement) return statement.status();
        if (Status s = statement->bind(selection.params); !s) return s;
        ExportRows rows(std::move(*statement));
        // Each field is matched to a column ignoring letter case. When two columns match, the
        // later one wins, and a field with no column fails the whole open.
        for (size_t f = 0; f < kFields.size(); ++f) {
            for (int c = 0; c < rows.statement_.columnCount(); ++c)
                if (::strcasecmp(rows.statement_.columnName(c).c_str(), kFields[f]) == 0) rows.columns_[f] = c;
            if (rows.columns_[f] < 0) return Status::Error(std::string("题库缺少字段 ") + kFields[f]);
        }
        return rows;
    }
    Result<bool> next() { return statement_.step(); }
    // A NULL reads as empty text.
    std::string text(size_t field) const { return statement_.column(columns_[field]).toText(); }
    // A NULL, or text that is no number, reads as 0.
    std::int64_t integer(size_t field) const { return statement_.column(columns_[field]).toInt(); }

private:
    // Columns start at -1, the mark open checks for a field that was never found.
    explicit ExportRows(Statement statement) : statement_(std::move(statement)) { columns_.fill(-1); }
    Statement statement_;
    std::array<int, kFields.size()> columns_;
};

void writeHeading(WordOperations& word, const WordExportSettings& s, const std::string& outline) {
    word.setFontSize(static_cast<float>(s.headingFontSize));
    word.setFontName(s.headingFontName);
    word.setAlignment(ParagraphAlignment::Centred);
    // The heading's look is as before; in the outline it lets the navigator list the chapters.
    word.setOutlineLevel(1);
    word.TypeText(outline);
    word.TypeParagraph();
    // TypeParagraph leaves the new paragraph centred and in the outline, so the question font,
    // left alignment and body level are set back here.
    word.setFontSize(static_cast<float>(s.questionFontSize));
    word.setFontName(s.questionFontName);
    word.setAlignment(ParagraphAlignment::Left);
    word.setOutlineLevel(0);
}

void writeQuestion(WordOperations& word, const WordExportSettings& s, const ExportRows& row, int counter) {
    word.setBold(s.idBold);
    word.TypeText(std::to_string(counter) + ".");
    word.setBold(false);
    word.TypeText(row.text(Stem));
    word.TypeParagraph();
    // Types 0 and 1 get options; a NULL or non-numeric type reads as 0 and so gets them too.
    if (row.integer(Type) < 2) {
        OptionTexts options;
        for (size_t i = 0; i < options.size(); ++i) options[i] = row.text(OptionA + i);
        writeOptions(word, options, s.layout);
    }
    // Without this, the options' tab stops would carry into the answer paragraph.
    word.clearTabStops();
    word.TypeText("答案：" + row.text(Answer));
    const std::string explanation = row.text(Explanation);
    // The carriage return puts the explanation in a paragraph of its own.
    if (!explanation.empty()) word.TypeText("\r解析：" + explanation);
    word.TypeParagraph();
}

}  // namespace

WordExportSettings readWordExportSettings(const IniFile& ini) {
    WordExportSettings s;
    s.layout.everyLine = ini.readBool("EveryLine", true);
    s.idBold = ini.readBool("TG_id_bold", true);
    // With EveryLine set, the thresholds stay at their default of 0.
    if (!s.layout.everyLine) {
        s.layout.oneOver = ini.readInteger("OneOver", 0);
        s.layout.abLessthan = ini.readInteger("AB_Lessthan", 0);
        s.layout.allLessthan = ini.readInteger("All_Lessthan", 0);
    }
    s.layout.tab1 = ini.readInteger("tab1", 2);
    s.layout.tab2 = ini.readInteger("tab2", 10);
    s.layout.tab3 = ini.readInteger("tab3", 2);
    s.layout.tab4 = ini.readInteger("tab4", 10);
    s.dtfw = ini.readInteger("Dtfw", 0);
    s.chapters = readChapters(ini);
    s.headingFontSize = ini.readInteger("fGYMC_fontSize", 12);
    s.headingFontName = ini.readString("fGYMC_fontname", "黑体");
    s.questionFontSize = ini.readInteger("ftmnr_fontSize", 9);
    s.questionFontName = ini.readString("ftmnr_fontname", "宋体");
    return s;
}

Result<int> exportQuestions(Database& db, const WordExportSettings& settings, const std::string& rightWord,
                            const std::string& wrongWord, WordOperations& word, const WordExportProgress& progress) {
    int total = 0;
    if (progress) {
        const BoundStatement inScope = statements::wordExportCount(settings.dtfw, rightWord, wrongWord, settings.chapters);
        auto count = db.scalar(inScope.sql, inScope.params);
        if (!count) return count.status();
        // The count is made only when a callback is given; progress(0, total) then sets the range
        // before any row is read.
        total = static_cast<int>(count->toInt());
        progress(0, total);
    }
    auto rows = ExportRows::open(db, statements::wordExport(settings.dtfw, rightWord, wrongWord, settings.chapters));
    if (!rows) return rows.status();

    std::string previousOutline;
    int counter = 1;
    int written = 0;
    for (;;) {
        Result<bool> more = rows->next();
        if (!more) return more.status();
        if (!*more) break;
        // Compared exactly: an outline differing only in letter case is another chapter.
        const std::string outline = rows->text(Outline);
        // previousOutline starts empty, so a first row with an empty outline gets no heading.
        // Every other change of outline resets the number to 1.
        if (outline != previousOutline) {
            previousOutline = outline;
            counter = 1;
            writeHeading(word, settings, outline);
        }
        writeQuestion(word, settings, *rows, counter);
        ++counter;
        ++written;
        // With 600 rows, the callback gets 256 and 512 here, then 600 from the call after the
        // loop.
        if (progress && written % kProgressEvery == 0) progress(written, total);
    }
    if (progress) progress(written, total);
    return written;
}

}  // namespace bramel
