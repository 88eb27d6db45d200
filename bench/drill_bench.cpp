// The drill on large banks: starting in random order, answering one question, opening
// the answer card; each against the bare SQLite work it cannot do without.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "drill/AnswerCard.h"
#include "drill/DrillPanel.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::bench;

namespace {


void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

void runOnce(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error("statement failed");
    sqlite3_reset(st);
}

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// The main window over `db`, as the program shows it.
struct Window {
    explicit Window(Database& db, const std::string& iniPath) : ini(iniPath), context{db, ini, prompter, errors} {}
    IniFile ini;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    AppContext context;
};

void drillStart(const std::string& bank100k) {
    auto db = openBank(copyOf(bank100k, "drill-start-bench.db"));
    Window env(*db, outDir() + "/drill-bench.ini");
    TfrmMain w(env.context);
    w.show();
    DisplaySettings random;
    random.tmlx = 6;
    random.randomTm = true;
    const auto start = compare(
        7,
        [&] {
            must(w.drillPanel()->startDrill(random));
            if (w.drillPanel()->TG->text().isEmpty()) throw std::runtime_error("no question shown");
        },
        [&] {
            exec(db->handle(), statements::kRandomOrder);
            sqlite3_stmt* ids = prepare(db->handle(), "select id from t order by randomid");
            long long sum = 0;
            while (sqlite3_step(ids) == SQLITE_ROW) sum += sqlite3_column_int64(ids, 0);
            sqlite3_finalize(ids);
            if (sum == 0) throw std::runtime_error("empty bank");
        });
    report("drill-start-100k-random", start.ours, start.floor);
}

void answer(const std::string& bank100k) {
    auto db = openBank(copyOf(bank100k, "answer-bench.db"));
    Window env(*db, outDir() + "/drill-bench.ini");
    // A settings file as the settings dialog leaves it: the stem size is read from it
    // for every question.
    must(env.ini.writeAll({{"Tmlx", "0"}, {"Stfw", "0"}, {"Skip", "1"}, {"RandomTm", "0"}, {"STmode", "0"},
                           {"BackColor", "32896"}, {"CorrectColor", "65280"}, {"ErrorColor", "255"},
                           {"CheckedColor", "16776960"}, {"TG_Fontname", "微软雅黑"}, {"TG_FontSize", "14"},
                           {"AA_FontSize", "12"}, {"DA_FontSize", "12"}, {"SR_FontSize", "12"}, {"JX_FontSize", "12"}}));
    TfrmMain w(env.context);
    w.show();
    DisplaySettings singles;  // single choice, in order, on to the next after a right answer
    singles.tmlx = 0;
    singles.rightFlashMs = 0;  // at once: the answer's writes are measured, not the flash
    DrillPanel* panel = w.drillPanel();
    must(panel->startDrill(singles));
    w.showDrillPanel(true);
    QApplication::processEvents();

    // The floor writes what an answer writes, in one transaction: the inputs, the
    // status, the history row and the memory state.
    sqlite3_stmt* begin = prepare(db->handle(), "begin immediate");
    sqlite3_stmt* commit = prepare(db->handle(), "commit");
    sqlite3_stmt* inputs = prepare(db->handle(), "update t set 输入=?,乱序方案=?,乱序输入=? where id=?");
    sqlite3_stmt* status = prepare(db->handle(), "update t set 答题状态=? where id=?");
    sqlite3_stmt* history = prepare(db->handle(), statements::kAppendAnswer);
    sqlite3_stmt* state = prepare(db->handle(), statements::kWriteMemory);
    std::int64_t id = 40001;  // single-choice questions far from those answered
    const auto one = compare(
        61,
        [&] {
            const int before = panel->session().drillSet()->recNo();
            panel->AClick(2);  // "B", the right answer
            if (panel->session().drillSet()->recNo() != before + 1) throw std::runtime_error("no advance");
        },
        [&] {
            id += 4;
            runOnce(begin);
            sqlite3_bind_text(inputs, 1, "B", -1, SQLITE_STATIC);
            sqlite3_bind_text(inputs, 2, "2413", -1, SQLITE_STATIC);
            sqlite3_bind_text(inputs, 3, "C", -1, SQLITE_STATIC);
            sqlite3_bind_int64(inputs, 4, id);
            runOnce(inputs);
            sqlite3_bind_int(status, 1, 0);
            sqlite3_bind_int64(status, 2, id);
            runOnce(status);
            sqlite3_bind_int64(history, 1, id);
            sqlite3_bind_text(history, 2, "2026-12-13T05:04:39.123Z", -1, SQLITE_STATIC);
            sqlite3_bind_int(history, 3, 3);
            sqlite3_bind_text(history, 4, "B", -1, SQLITE_STATIC);
            sqlite3_bind_int(history, 5, 1500);
            sqlite3_bind_int(history, 6, 0);
            runOnce(history);
            sqlite3_bind_int64(state, 1, id);
            sqlite3_bind_int(state, 2, 1);
            sqlite3_bind_double(state, 3, 2.3065);
            sqlite3_bind_double(state, 4, 2.118103970459016);
            sqlite3_bind_text(state, 5, "2026-12-13T05:04:39.123Z", -1, SQLITE_STATIC);
            sqlite3_bind_text(state, 6, "2026-12-15", -1, SQLITE_STATIC);
            sqlite3_bind_int(state, 7, 0);
            sqlite3_bind_int(state, 8, 1);
            runOnce(state);
            runOnce(commit);
        });
    for (sqlite3_stmt* st : {begin, commit, inputs, status, history, state}) sqlite3_finalize(st);
    report("answer-100k", one.ours, one.floor);
}

void card(const std::string& bank10k) {
    auto db = openBank(copyOf(bank10k, "card-bench.db"));
    exec(db->handle(), "update t set 答题状态=id%3 where id%3<2");
    DrillSession session(*db);
    DisplaySettings all;
    all.tmlx = 6;
    must(session.start(all));
    if (session.drillSet()->recordCount() != 10000) throw std::runtime_error("not 10,000 questions");

    // The set is the whole bank, so the floor reads every status in one pass over t.
    sqlite3_stmt* read = prepare(db->handle(), "select id,答题状态 from t");
    const auto open = compare(
        15,
        [&] {
            auto statuses = session.answerStatuses();
            if (!statuses) throw std::runtime_error(statuses.message());
            Tfrm_Card card(std::move(statuses.value()), [](int) {}, nullptr);
            PaintWatch watch;
            card.cells()->installEventFilter(&watch);
            card.show();
            QElapsedTimer waited;
            waited.start();
            while (!watch.painted && waited.elapsed() < 5000) QApplication::processEvents();
            if (!watch.painted) throw std::runtime_error("the card was never painted");
        },
        [&] {
            long long sum = 0;
            while (sqlite3_step(read) == SQLITE_ROW) sum += sqlite3_column_int64(read, 1);
            sqlite3_reset(read);
            if (sum == 0) throw std::runtime_error("no statuses");
        });
    sqlite3_finalize(read);
    report("card-10k", open.ours, open.floor);
}

}  // namespace

int main(int argc, char** argv) {
    // Without it the platform holds every repaint back by an idle timer of up to 5 ms,
    // which is no part of the card's work.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    const std::string bank100k = bankWith(100000);
    drillStart(bank100k);
    answer(bank100k);
    card(bankWith(10000));
}
