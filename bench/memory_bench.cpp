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

constexpr int kQuestions = 100000;
constexpr int kAnswersEach = 10;

// The 100,000-question bank with ten answers to each over the last year: gaps of a day
// to a few weeks, now and then two on one day, mostly right. Made once, kept in bench/out.
std::string bankWithHistory() {
    const std::string path = outDir() + "/history-1m.db";
    if (std::filesystem::exists(path)) return path;
    const std::string temp = copyOf(bankWith(kQuestions), "history-1m.db.tmp");
    {
        auto db = openBank(temp);
        auto tx = Transaction::begin(*db);
        if (!tx) throw std::runtime_error(tx.message());
        sqlite3_stmt* append = prepare(db->handle(), statements::kAppendAnswer);
        std::mt19937 random(17);
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::milliseconds>(memory::Clock::now().time_since_epoch()).count();
        constexpr std::int64_t kDay = 86'400'000;
        for (int id = 1; id <= kQuestions; ++id) {
            std::int64_t at = now - kDay * (200 + random() % 160);
            for (int n = 0; n < kAnswersEach; ++n) {
                at += random() % 8 == 0 ? 3'600'000 : kDay * (1 + random() % 20);
                const int grade = random() % 5 == 0 ? 1 : random() % 6 == 0 ? 2 : 3;
                const std::string time =
                    memory::utcText(memory::Clock::time_point(std::chrono::milliseconds(std::min(at, now))));
                sqlite3_bind_int(append, 1, id);
                sqlite3_bind_text(append, 2, time.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(append, 3, grade);
                sqlite3_bind_text(append, 4, grade == 1 ? "C" : "B", -1, SQLITE_STATIC);
                sqlite3_bind_int(append, 5, 2000 + static_cast<int>(random() % 20000));
                sqlite3_bind_int(append, 6, 0);
                if (sqlite3_step(append) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db->handle()));
                sqlite3_reset(append);
            }
        }
        sqlite3_finalize(append);
        must(tx.value()->commit());
        must(memory::rebuildMemory(*db));
        must(db->execute("pragma wal_checkpoint(truncate)"));
    }
    std::filesystem::rename(temp, path);
    std::filesystem::remove(temp + "-wal");
    std::filesystem::remove(temp + "-shm");
    return path;
}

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
            sqlite3_bind_text(due, 1, today.c_str(), -1, SQLITE_TRANSIENT);
            dueCount = 0;
            while (sqlite3_step(due) == SQLITE_ROW) ++dueCount;
            sqlite3_reset(due);
        });
    sqlite3_finalize(due);
    if (w.drillPanel()->session().drillSet()->recordCount() != dueCount)
        throw std::runtime_error("the drill and the floor select different questions");
    report("review-start-1m", start.ours, start.floor);
}

void rebuild(const std::string& bank) {
    auto db = openBank(copyOf(bank, "memory-rebuild-bench.db"));
    sqlite3_stmt* read = prepare(db->handle(), statements::kAllAnswersInOrder);
    const auto rebuilt = compare(
        5, [&] { must(memory::rebuildMemory(*db)); },
        [&] {
            long long sum = 0;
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
    const std::string bank = bankWithHistory();
    reviewStart(bank);
    rebuild(bank);
}
