// Opening the statistics window on a 100,000-question bank until its first frame is
// painted, grid rows and chart included, against the floor: the same count view read to
// its end straight through SQLite.
#include <QApplication>
#include <QEvent>
#include <QTableView>

#include <sqlite3.h>

#include <stdexcept>

#include "BenchSupport.h"
#include "PaintSeen.h"
#include "bank/CountBarChart.h"
#include "bank/StatisticsWindow.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::bench;

namespace {

// Reads every column of every row of `sql`; returns the rows.
int readAll(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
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
    auto opened = Database::open(copyOf(bankWith(100000), "stats-bench.db"));
    if (!opened) throw std::runtime_error(opened.message());
    Database& db = *opened.value();
    IniFile ini(outDir() + "/stats-bench.ini");
    ScriptedPrompter prompter;
    ErrorDisplay errors(prompter);
    AppContext context{db, ini, prompter, errors};
    {
        // The first window of a process loads fonts and styles once; that is start-up's.
        Tfrm_tj warm(context, nullptr);
        warm.show();
        QApplication::processEvents();
    }

    const auto m = compare(
        15,
        [&] {
            Tfrm_tj window(context, nullptr);
            PaintSeen rows, chart;
            window.DBGridEh1->viewport()->installEventFilter(&rows);
            window.chart_tj->installEventFilter(&chart);
            window.show();
            for (int i = 0; i < 100 && !(rows.painted && chart.painted); ++i) QApplication::processEvents();
            if (!rows.painted || !chart.painted || window.DBGridEh1->model()->rowCount() != 4)
                throw std::runtime_error("the window did not show the counts");
        },
        [&] {
            if (readAll(db.handle(), statements::countQuery(0)) != 4) throw std::runtime_error("unexpected floor");
        });
    report("stats-100k", m.ours, m.floor);
    if (!prompter.errors.isEmpty()) throw std::runtime_error(prompter.errors.join("\n").toStdString());
}
