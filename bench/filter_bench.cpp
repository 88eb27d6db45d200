// One change of the bank window's filter text on a 100,000-question bank, until the
// grid has painted its first screen and the count under 题干, against the floor: the
// count of the filtered rows plus the first 50 of them, straight through SQLite.
#include <QApplication>
#include <QEvent>

#include <sqlite3.h>

#include <stdexcept>

#include "BenchSupport.h"
#include "PaintSeen.h"
#include "bank/BankGridModel.h"
#include "bank/BankWindow.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::bench;

namespace {

// Runs `sql` with the filter text bound and reads every column of every row; returns the rows.
int readAll(sqlite3* db, const std::string& sql, const std::string& text) {
    sqlite3_stmt* st = prepare(db, sql);
    sqlite3_bind_text(st, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
    }
    sqlite3_finalize(st);
    if (bytes == 0) throw std::runtime_error("nothing read");
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto opened = Database::open(copyOf(bankWith(100000), "filter-bench.db"));
    if (!opened) throw std::runtime_error(opened.message());
    Database& db = *opened.value();
    IniFile ini(outDir() + "/filter-bench.ini");
    ScriptedPrompter prompter;
    ErrorDisplay errors(prompter);
    AppContext context{db, ini, prompter, errors};
    DisplaySettings settings;
    Tfrm_grid window(context, settings, nullptr);
    window.show();
    QApplication::processEvents();
    PaintSeen gridPainted;
    window.GridMain->viewport()->installEventFilter(&gridPainted);

    // Each turn changes the text, so every turn filters anew. Both texts match every
    // question: the most ids to collect against the cheapest floor.
    const std::string texts[] = {"练习", "题库练"};
    int turn = 0;
    const std::string grid = statements::gridFiltered("x").sql;
    const auto m = compare(
        15,
        [&] {
            gridPainted.painted = false;
            window.edt1->setText(QString::fromStdString(texts[turn % 2]));
            // What a change of the text leaves to paint is painted as the event loop would.
            QApplication::processEvents();
            if (!gridPainted.painted || window.lbl_count->text() != "100000")
                throw std::runtime_error("the grid did not show the filtered rows");
        },
        [&] {
            const std::string& text = texts[turn++ % 2];
            if (readAll(db.handle(), "select count(*) from (" + grid + ")", text) != 1 ||
                readAll(db.handle(), grid + " limit 50", text) != 50)
                throw std::runtime_error("unexpected floor");
        });
    report("filter-100k", m.ours, m.floor);
    if (!prompter.errors.isEmpty()) throw std::runtime_error(prompter.errors.join("\n").toStdString());
}
