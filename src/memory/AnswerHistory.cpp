#include "memory/AnswerHistory.h"

#include <sqlite3.h>

#include "base/VectorState.h"

namespace bramel::memory {
namespace {

bool isGrade(int grade) { return grade >= kForgot && grade <= 4; }

// The kept state of question `id`; nothing when it has no history yet.
Result<std::optional<QuestionMemory>> readMemory(Database& db, std::int64_t id, LocalCalendar& calendar) {
    auto cached = db.cached(statements::kMemoryOfQuestion);
    if (!cached) return cached.status();
    Statement* st = *cached;
    if (Status s = st->bind(1, Value(id)); !s) return s;
    auto row = st->step();
    if (!row) return row.status();
    if (!row.value()) return std::optional<QuestionMemory>();
    QuestionMemory m;
    m.answers = static_cast<int>(st->columnInt(0));
    m.state = {st->column(1).toReal(), st->column(2).toReal()};
    m.lastTime = std::string(st->columnText(3));
    m.lastDay = calendar.dayOf(m.lastTime).value_or(0);
    m.everForgot = st->columnInt(5) != 0;
    m.sinceForgot = static_cast<int>(st->columnInt(6));
    st->reset();
    return std::optional<QuestionMemory>(std::move(m));
}

// Folds the answers of question `id` from its history.
Result<QuestionMemory> replayQuestion(Database& db, std::int64_t id, LocalCalendar& calendar, double retention) {
    auto st = Statement::prepare(db, statements::kAnswersOfQuestion);
    if (!st) return st.status();
    if (Status s = st->bind(1, Value(id)); !s) return s;
    const Fsrs6 model;
    QuestionMemory m;
    for (;;) {
        auto row = st->step();
        if (!row) return row.status();
        if (!row.value()) break;
        const std::string time(st->columnText(0));
        const auto day = calendar.dayOf(time);
        const auto grade = static_cast<int>(st->columnInt(1));
        // Passed over as a rebuild passes it over.
        if (day && isGrade(grade)) m.add(model, grade, time, *day, retention);
    }
    return m;
}

// Binds one state for kWriteMemory.
Status bindMemory(Statement& st, std::int64_t id, const QuestionMemory& m) {
    return st.bind({Value(id), Value(m.answers), Value(m.state.stability), Value(m.state.difficulty),
                    Value(m.lastTime), Value(dayText(m.dueDay)), Value(m.everForgot ? 1 : 0), Value(m.sinceForgot)});
}

Status writeMemory(Database& db, std::int64_t id, const QuestionMemory& m) {
    auto st = db.cached(statements::kWriteMemory);
    if (!st) return st.status();
    if (Status s = bindMemory(**st, id, m); !s) return s;
    return (*st)->run();
}

}  // namespace

Status recordAnswer(Database& db, const JudgedAnswer& answer, double retention) {
    if (!isGrade(answer.grade)) return Status::Error("评分 " + std::to_string(answer.grade) + " 不在 1 到 4 之间。");
    const std::string time = utcText(answer.at);
    const auto optional = [](const auto& v) { return v ? Value(*v) : Value(); };
    auto append = db.cached(statements::kAppendAnswer);
    if (!append) return append.status();
    if (Status s = (*append)->bind({Value(answer.questionId), Value(time), Value(answer.grade),
                                    optional(answer.input), optional(answer.millis), Value(answer.source)});
        !s)
        return s;
    if (Status s = (*append)->run(); !s) return s;

    LocalCalendar calendar;
    auto kept = readMemory(db, answer.questionId, calendar);
    if (!kept) return kept.status();
    QuestionMemory memory;
    if (kept->has_value() && (*kept)->lastTime <= time) {
        memory = std::move(**kept);
        memory.add(Fsrs6(), answer.grade, time, calendar.dayOf(time).value_or(0), retention);
    } else if (kept->has_value()) {
        // An answer dated before the last one (the clock was put back) takes its place
        // in time order, as a rebuild would put it.
        auto replayed = replayQuestion(db, answer.questionId, calendar, retention);
        if (!replayed) return replayed.status();
        memory = std::move(*replayed);
    } else {
        memory.add(Fsrs6(), answer.grade, time, calendar.dayOf(time).value_or(0), retention);
    }
    return writeMemory(db, answer.questionId, memory);
}

Result<std::optional<QuestionMemory>> memoryOf(Database& db, std::int64_t id) {
    LocalCalendar calendar;
    return readMemory(db, id, calendar);
}

Status rebuildMemory(Database& db, double retention) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // Every state is written anew: the index on 到期 is made once at the end rather than
    // kept up a hundred thousand times over (which took longer than the replay itself).
    for (const char* sql : {statements::kClearMemory, statements::kDropDueIndex})
        if (Status s = db.execute(sql); !s) return s;
    auto read = Statement::prepare(db, statements::kAllAnswersInOrder);
    if (!read) return read.status();
    auto write = Statement::prepare(db, statements::kWriteMemory);
    if (!write) return write.status();

    const Fsrs6 model;
    LocalCalendar calendar;
    clearUpperVectorState();
    std::int64_t current = 0;
    QuestionMemory memory;
    // Raw binds in kWriteMemory's order (bindMemory's): they run once per question.
    sqlite3_stmt* out = write->raw();
    const auto flush = [&]() -> Status {
        if (memory.answers == 0) return Status::Ok();
        memory.settle(model, retention);
        const std::string due = dayText(memory.dueDay);
        sqlite3_bind_int64(out, 1, current);
        sqlite3_bind_int(out, 2, memory.answers);
        sqlite3_bind_double(out, 3, memory.state.stability);
        sqlite3_bind_double(out, 4, memory.state.difficulty);
        sqlite3_bind_text(out, 5, memory.lastTime.data(), static_cast<int>(memory.lastTime.size()), SQLITE_STATIC);
        sqlite3_bind_text(out, 6, due.data(), static_cast<int>(due.size()), SQLITE_STATIC);
        sqlite3_bind_int(out, 7, memory.everForgot ? 1 : 0);
        sqlite3_bind_int(out, 8, memory.sinceForgot);
        const int done = sqlite3_step(out);
        sqlite3_reset(out);
        return done == SQLITE_DONE ? Status::Ok() : db.lastFailure();
    };
    // The hot loop of a large history: raw calls, no per-row Result.
    sqlite3_stmt* raw = read->raw();
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(raw, 0);
        if (id != current) {
            if (Status s = flush(); !s) return s;
            current = id;
            memory.answers = 0;  // keeps lastTime's buffer for the next question
            memory.everForgot = false;
            memory.sinceForgot = 0;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        const std::string_view time(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(raw, 1)));
        const auto day = calendar.dayOf(time);
        const auto grade = static_cast<int>(sqlite3_column_int64(raw, 2));
        // A row another program wrote with no moment or grade we know is passed over.
        if (day && isGrade(grade)) memory.fold(model, grade, time, *day);
    }
    if (rc != SQLITE_DONE) return db.lastFailure();
    if (Status s = flush(); !s) return s;
    if (Status s = db.execute(statements::kCreateDueIndex); !s) return s;
    return tx.value()->commit();
}

Result<std::int64_t> answerCount(Database& db) {
    auto count = db.scalar(statements::kAnswerCount);
    if (!count) return count.status();
    return count->toInt();
}

Status clearAnswerHistory(Database& db) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    for (const char* sql : statements::kClearAnswerHistory)
        if (Status s = db.execute(sql); !s) return s;
    return tx.value()->commit();
}

Result<std::vector<MemoryLine>> listMemory(Database& db, bool dueOnly) {
    LocalCalendar calendar;
    auto st = Statement::prepare(db, dueOnly ? statements::kDueMemory : statements::kAllMemory);
    if (!st) return st.status();
    if (dueOnly)
        if (Status s = st->bind(1, Value(dayText(calendar.today()))); !s) return s;
    std::vector<MemoryLine> out;
    for (;;) {
        auto row = st->step();
        if (!row) return row.status();
        if (!row.value()) break;
        MemoryLine line;
        line.questionId = st->columnInt(0);
        QuestionMemory& m = line.memory;
        m.answers = static_cast<int>(st->columnInt(1));
        m.state = {st->column(2).toReal(), st->column(3).toReal()};
        m.lastTime = std::string(st->columnText(4));
        const auto lastDay = calendar.dayOf(m.lastTime);
        line.lastDate = lastDay ? dayText(*lastDay) : m.lastTime;
        line.dueDate = std::string(st->columnText(5));
        m.everForgot = st->columnInt(6) != 0;
        m.sinceForgot = static_cast<int>(st->columnInt(7));
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace bramel::memory
