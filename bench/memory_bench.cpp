// The answer history at scale: 100,000 questions with 1,000,000 answers. Starting a
// 今日复习 drill against selecting the due questions in review order, and rebuilding
// every memory state against one ordered read of the history.
#include <QApplication>

#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "drill/DrillPanel.h"
#include "memory/AnswerHistory.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::bench;

namespace {

constexpr int kAnswersEach = 10;

// The 100,000-question bank with ten answers to each over the last year: gaps of a day
// to a few weeks, now and then two on one day.
std::string bankWithHistory() {
    // kDay is one day in milliseconds, the unit of `now` and of every answer moment.
    constexpr std::int64_t kDay = 86'400'000;
    return bankWithAnswers("history-1m.db", 17, [](std::mt19937& random, std::int64_t now) {
        std::vector<std::int64_t> moments;
        // The first answer falls 200 to 359 days back, since random() % 160 is 0 to 159.
        std::int64_t at = now - kDay * (200 + random() % 160);
        for (int n = 0; n < kAnswersEach; ++n) {
            // About one gap in eight (random() % 8 == 0) is an hour, which puts two answers on one
            // day. The others are 1 to 20 days.
            at += random() % 8 == 0 ? 3'600'000 : kDay * (1 + random() % 20);
            // Ten gaps of up to 20 days can pass `now`. For example, starting 200 days back, ten
            // 20-day gaps end exactly at `now`, and anything later is clamped to `now`.
            moments.push_back(std::min(at, now));
        }
        return moments;
    });
}

// The members are built in declaration order, not in the order of the initializer list. `context`
// is declared last, so the ini, prompter and errors it takes are already built.
struct Window {
    Window(Database& db, const std::string& iniPath) : ini(iniPath), context{db, ini, prompter, errors} {}
    IniFile ini;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    AppContext context;
};

void reviewStart(const std::string& bank) {
    auto db = openBank(bank);
    Window env(*db, outDir() + "/memory-bench.ini");
    TfrmMain w(env.context);
    w.show();
    DisplaySettings review;
    review.tmlx = 6;
    review.stfw = statements::kScopeReview;
    const std::string today = memory::dayText(memory::LocalCalendar().today());
    // The floor's query finds questions due by today and ranks them by days since the last answer
    // divided by 稳定性, highest first, with ties broken by id. The one parameter ?1 is used in both
    // places.
    sqlite3_stmt* due = prepare(db->handle(),
                                "select t.id from t join 记忆状态 m on m.题号=t.id where m.到期<=?1 "
                                "order by (julianday(?1)-julianday(date(m.上次,'localtime')))/m.稳定性 desc, t.id");
    int dueCount = 0;
    const auto start = compare(
        7,
        [&] {
            must(w.drillPanel()->startDrill(review));
            if (w.drillPanel()->TG->text().isEmpty()) throw std::runtime_error("no question shown");
        },
        [&] {
            // The date is bound again on each run and the statement reset afterwards, so the same
            // prepared statement can be stepped every time.
            sqlite3_bind_text(due, 1, today.c_str(), -1, SQLITE_TRANSIENT);
            dueCount = 0;
            while (sqlite3_step(due) == SQLITE_ROW) ++dueCount;
            sqlite3_reset(due);
        });
    sqlite3_finalize(due);
    // The drill's record count must equal the floor's row count, so both timed sides select the
    // same questions.
    if (w.drillPanel()->session().drillSet()->recordCount() != dueCount)
        throw std::runtime_error("the drill and the floor select different questions");
    report("review-start-1m", start.ours, start.floor);
}

void rebuild(const std::string& bank) {
    // The rebuild runs on its own copy, leaving the generated bank file as reviewStart used it.
    auto db = openBank(copyOf(bank, "memory-rebuild-bench.db"));
    sqlite3_stmt* read = prepare(db->handle(), statements::kAllAnswersInOrder);
    const auto rebuilt = compare(
        5, [&] { must(memory::rebuildMemory(*db)); },
        [&] {
            long long sum = 0;
            // Three columns of every row are added to the sum so that their values are actually
            // fetched. A zero sum means the history was empty.
            while (sqlite3_step(read) == SQLITE_ROW)
                sum += sqlite3_column_int64(read, 0) + sqlite3_column_bytes(read, 1) + sqlite3_column_int(read, 2);
            sqlite3_reset(read);
            if (sum == 0) throw std::runtime_error("no history");
        });
    sqlite3_finalize(read);
    report("memory-rebuild-1m", rebuilt.ours, rebuilt.floor);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    // The bank is generated once and shared by both measurements.
    const std::string bank = bankWithHistory();
    reviewStart(bank);
    rebuild(bank);
}
