// The mock exam's paper. exam-draw-100k: drawing a 100-question paper (40 single, 30
// multiple, 20 true/false, 10 question-and-answer) from 100,000 questions, against the
// same picks made by SQLite itself, one random selection per type. exam-paper-100:
// what `bramel-cli exam-paper` does for such a paper from a bank of 1,000 questions
// (open the bank, draw, lay the document out and write it), against the Word export's
// writer making the same document from the same calls, written and flushed alike.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "exam/PaperDocument.h"
#include "exam/PaperDraw.h"
#include "wordexport/DocxWord.h"
#include "wordexport/RecordingWord.h"

using namespace bramel;
using namespace bramel::bench;

namespace {

constexpr int kRuns = 15;
// A paper takes a few milliseconds, most of them the document's flush to disk, whose
// time varies from one flush to the next: more runs give a steadier median.
constexpr int kPaperRuns = 41;

ExamSettings hundredQuestions() {
    ExamSettings s;
    s.counts = {40, 30, 20, 10};
    s.points = {1, 1, 1, 1};
    return s;
}

// Every selected row's fields touched once, as the paper reads them.
size_t randomSelections(sqlite3* db, const ExamSettings& settings) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select * from t where 题型=? order by random() limit ?", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    size_t bytes = 0;
    for (int type = 0; type < 4; ++type) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, type);
        sqlite3_bind_int(st, 2, settings.counts[static_cast<size_t>(type)]);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                sqlite3_column_text(st, c);
                bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
            }
    }
    sqlite3_finalize(st);
    return bytes;
}

void benchDraw() {
    const auto db = openBank(bankWith(100000));
    const ExamSettings settings = hundredQuestions();
    std::uint64_t seed = 1;
    const auto m = compare(
        kRuns,
        [&] {
            auto paper = drawPaper(*db, settings, seed++, DisplaySettings());
            if (!paper || paper->questions.size() != 100) throw std::runtime_error("no paper drawn");
        },
        [&] {
            if (randomSelections(db->handle(), settings) == 0) throw std::runtime_error("nothing selected");
        });
    report("exam-draw-100k", m.ours, m.floor);
}

// The recorded calls made again on a fresh writer.
void replay(const std::vector<std::string>& calls, WordOperations& word) {
    for (const std::string& call : calls) {
        const size_t space = call.find(' ');
        const std::string verb = call.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : call.substr(space + 1);
        if (verb == "size") word.setFontSize(std::stof(rest));
        else if (verb == "name") word.setFontName(rest);
        else if (verb == "bold") word.setBold(rest == "1");
        else if (verb == "align") word.setAlignment(static_cast<ParagraphAlignment>(std::stoi(rest)));
        else if (verb == "outline") word.setOutlineLevel(std::stoi(rest));
        else if (verb == "clear") word.clearTabStops();
        else if (verb == "tab") word.addTabStop(std::stof(rest));
        else if (verb == "text") word.TypeText(rest);
        else if (verb == "para") word.TypeParagraph();
        else if (verb == "page") word.setPageBreakBefore();
    }
}

void benchPaper() {
    const std::string folder = outDir();
    const std::string bank = bankWith(1000);
    const IniFile options(folder + "/exam-paper.ini");
    ExamSettings settings = hundredQuestions();
    const std::string path = folder + "/exam-paper.docx";

    RecordingWord recorded;
    {
        const auto db = openBank(bank);
        auto paper = drawPaper(*db, settings, 1, DisplaySettings());
        if (!paper) throw std::runtime_error(paper.message());
        writePaper(recorded, *paper, settings, readWordExportSettings(options));
    }
    std::uint64_t seed = 1;
    const auto m = compare(
        kPaperRuns,
        [&] {
            // As bramel-cli exam-paper opens it: read-only, the paper only reads the bank.
            auto db = Database::open(bank, Database::Access::ReadOnly);
            if (!db) throw std::runtime_error(db.message());
            if (!exportPaper(**db, settings, options, seed++, path)) throw std::runtime_error("no paper written");
        },
        [&] {
            auto document = docx::DocxWriter::create(folder + "/exam-paper-floor.docx");
            if (!document) throw std::runtime_error(document.message());
            DocxWord word(**document);
            replay(recorded.calls, word);
            if (!word.save()) throw std::runtime_error("no document written");
        });
    report("exam-paper-100", m.ours, m.floor);
}

}  // namespace

int main() {
    // The paper first: a few milliseconds are easily moved by what the 100,000-question
    // bank left in this process's memory.
    benchPaper();
    benchDraw();
}
