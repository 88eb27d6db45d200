// The statistics window's page 进度 on 100,000 questions with 1,000,000 answers over the
// last 60 days: from building the page until its first frame is painted (the last 30
// days), against the floor: its per-day query run to its end straight through SQLite.
// A second line times the page until all of it is shown (the standing, the most missed
// and the reviews due, which follow the first frame), against the same floor.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>
#include <string>

#include "BenchSupport.h"
#include "PaintSeen.h"
#include "bank/DayChart.h"
#include "bank/ProgressWidget.h"
#include "memory/AnswerHistory.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::bench;

namespace {

constexpr int kAnswersEach = 10;
constexpr int kHistoryDays = 60;

// The 100,000-question bank with ten answers to each at random moments of the last 60
// days.
std::string bankWithRecentHistory() {
    constexpr std::int64_t kSpan = std::int64_t{kHistoryDays} * 86'400'000;
    return bankWithAnswers("progress-1m.db", 60, [](std::mt19937& random, std::int64_t now) {
        std::vector<std::int64_t> moments(kAnswersEach);
        for (auto& m : moments) m = now - static_cast<std::int64_t>(random() % kSpan);
        std::sort(moments.begin(), moments.end());
        return moments;
    });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    auto db = openBank(bankWithRecentHistory());
    IniFile ini(outDir() + "/progress-bench.ini");
    ScriptedPrompter prompter;
    ErrorDisplay errors(prompter);
    AppContext context{*db, ini, prompter, errors};
    {
        // The first window of a process loads fonts and styles once; that is start-up's.
        ProgressWidget warm(context, memory::kDefaultMasterCount);
        warm.show();
        QApplication::processEvents();
    }

    const std::string days = dayRanges(memory::LocalCalendar().today());
    sqlite3_stmt* perDay = prepare(db->handle(), statements::kAnswersPerDay);
    std::int64_t floorAnswers = 0;
    std::int64_t pageAnswers = 0;
    // Both times of one page come from one showing of it, so compare() does not fit.
    std::vector<double> firstFrames, wholePages, floors;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer started;
        started.start();
        {
            ProgressWidget page(context, memory::kDefaultMasterCount);
            page.resize(740, 560);
            PaintSeen chart;
            page.chart_days->installEventFilter(&chart);
            page.load();
            page.show();
            for (int i = 0; i < 100 && !chart.painted; ++i) QApplication::processEvents();
            if (!chart.painted || page.report().answered.empty()) throw std::runtime_error("the days were not shown");
            firstFrames.push_back(started.nsecsElapsed() / 1e6);
            pageAnswers = 0;
            for (const DayAnswers& d : page.report().answered) pageAnswers += d.answers;
            for (int i = 0; i < 1000 && !page.complete(); ++i) QApplication::processEvents();
            PaintSeen missed;  // the filled table's frame
            page.grid_missed->viewport()->installEventFilter(&missed);
            page.grid_missed->viewport()->update();
            for (int i = 0; i < 100 && !missed.painted; ++i) QApplication::processEvents();
            if (!page.complete() || !missed.painted || page.grid_missed->rowCount() != kMostMissedShown)
                throw std::runtime_error("the page did not show the history");
            wholePages.push_back(started.nsecsElapsed() / 1e6);
        }
        floors.push_back(timeMs([&] {
            sqlite3_bind_text(perDay, 1, days.c_str(), -1, SQLITE_TRANSIENT);
            floorAnswers = 0;
            while (sqlite3_step(perDay) == SQLITE_ROW) floorAnswers += sqlite3_column_int64(perDay, 0);
            sqlite3_reset(perDay);
        }));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    sqlite3_finalize(perDay);
    if (floorAnswers == 0 || floorAnswers != pageAnswers)
        throw std::runtime_error("the page and the floor count different answers");
    report("progress-1m", median(firstFrames), median(floors));
    report("progress-1m-whole-page", median(wholePages), median(floors));

    if (!prompter.errors.isEmpty()) throw std::runtime_error(prompter.errors.join("\n").toStdString());
}
