#include "memory/AnswerHistory.h"

#include <sqlite3.h>

#include <array>
#include <thread>

#include "base/BatchQueue.h"
#include "base/VectorState.h"

namespace bramel::memory {
namespace {

bool isGrade(int grade) { return grade >= kForgot && grade <= 4; }

// The model with the default weights, made once: its constants cost exp and pow.
const Fsrs6& defaultModel() {
    static const Fsrs6 model;
    return model;
}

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
    const Fsrs6& model = defaultModel();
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

// One answer of the history as read, in time order within its question.
struct ReadAnswer {
    std::int64_t questionId;
    std::int64_t day;  // local
    int grade;
    char time[24];     // its UTC text, always 24 bytes long when its day could be read
};

// The history goes from the thread that reads it to the one that replays and writes
// it a batch at a time, a few batches at most waiting.
using AnswerQueue = BatchQueue<std::vector<ReadAnswer>>;
constexpr size_t kAnswersPerBatch = 1024;
constexpr size_t kMostBatches = 16;

// Reads the whole history on `source` in replay order into `out`, with each answer's
// local day.
Status readHistory(Database& source, AnswerQueue& out) {
    auto read = Statement::prepare(source, statements::kAllAnswersInOrder);
    if (!read) return read.status();
    LocalCalendar calendar;
    std::vector<ReadAnswer> batch;
    batch.reserve(kAnswersPerBatch);
    // The hot loop of a large history: raw calls, no per-row Result.
    sqlite3_stmt* raw = read->raw();
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        const std::string_view time(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(raw, 1)));
        const auto day = calendar.dayOf(time);
        const auto grade = static_cast<int>(sqlite3_column_int64(raw, 2));
        // A row another program wrote with no moment or grade we know is passed over.
        if (!day || !isGrade(grade)) continue;
        ReadAnswer& answer = batch.emplace_back();
        answer.questionId = sqlite3_column_int64(raw, 0);
        answer.day = *day;
        answer.grade = grade;
        time.copy(answer.time, sizeof answer.time);
        if (batch.size() == kAnswersPerBatch) {
            if (!out.push(std::move(batch))) return Status::Ok();  // the writer failed and says why
            batch = {};
            batch.reserve(kAnswersPerBatch);
        }
    }
    if (rc != SQLITE_DONE) return source.lastFailure();
    if (!batch.empty()) out.push(std::move(batch));
    return Status::Ok();
}

// A replayed state waiting to be written.
struct ReplayedState {
    std::int64_t id = 0;
    QuestionMemory memory;
    std::string due;
};

// Binds `state` for kWriteMemory's parameters from `first` on (bindMemory's order).
void bindState(sqlite3_stmt* st, int first, const ReplayedState& state) {
    const QuestionMemory& m = state.memory;
    sqlite3_bind_int64(st, first, state.id);
    sqlite3_bind_int(st, first + 1, m.answers);
    sqlite3_bind_double(st, first + 2, m.state.stability);
    sqlite3_bind_double(st, first + 3, m.state.difficulty);
    sqlite3_bind_text(st, first + 4, m.lastTime.data(), static_cast<int>(m.lastTime.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, first + 5, state.due.data(), static_cast<int>(state.due.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, first + 6, m.everForgot ? 1 : 0);
    sqlite3_bind_int(st, first + 7, m.sinceForgot);
}

// States are written many to a statement: run once per state, the statement cost more
// than the row it wrote.
constexpr int kStatesPerWrite = 64;

// Replays each question's answers as they come from `in` and writes its state.
Status replayAndWrite(Database& db, AnswerQueue& in, double retention) {
    auto many = Statement::prepare(db, statements::writeMemoryRows(kStatesPerWrite));
    if (!many) return many.status();
    auto one = Statement::prepare(db, statements::kWriteMemory);
    if (!one) return one.status();
    const auto run = [&](sqlite3_stmt* st) -> Status {
        const int done = sqlite3_step(st);
        sqlite3_reset(st);
        return done == SQLITE_DONE ? Status::Ok() : db.lastFailure();
    };

    const Fsrs6& model = defaultModel();
    clearUpperVectorState();
    std::int64_t current = 0;
    QuestionMemory memory;
    std::array<ReplayedState, kStatesPerWrite> pending;
    int waiting = 0;
    const auto settle = [&]() -> Status {
        if (memory.answers == 0) return Status::Ok();
        memory.settle(model, retention);
        ReplayedState& state = pending[static_cast<size_t>(waiting++)];
        state.id = current;
        state.memory = memory;  // into the buffers the last round left
        state.due = dayText(memory.dueDay);
        if (waiting < kStatesPerWrite) return Status::Ok();
        waiting = 0;
        for (int i = 0; i < kStatesPerWrite; ++i) bindState(many->raw(), 1 + 8 * i, pending[static_cast<size_t>(i)]);
        return run(many->raw());
    };
    std::vector<ReadAnswer> batch;
    while (in.pop(batch)) {
        for (const ReadAnswer& answer : batch) {
            if (answer.questionId != current) {
                if (Status s = settle(); !s) return s;
                current = answer.questionId;
                memory.answers = 0;  // keeps lastTime's buffer for the next question
                memory.everForgot = false;
                memory.sinceForgot = 0;
            }
            memory.fold(model, answer.grade, std::string_view(answer.time, sizeof answer.time), answer.day);
        }
    }
    if (Status s = settle(); !s) return s;
    for (int i = 0; i < waiting; ++i) {
        bindState(one->raw(), 1, pending[static_cast<size_t>(i)]);
        if (Status s = run(one->raw()); !s) return s;
    }
    return Status::Ok();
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
        memory.add(defaultModel(), answer.grade, time, calendar.dayOf(time).value_or(0), retention);
    } else if (kept->has_value()) {
        // An answer dated before the last one (the clock was put back) takes its place
        // in time order, as a rebuild would put it.
        auto replayed = replayQuestion(db, answer.questionId, calendar, retention);
        if (!replayed) return replayed.status();
        memory = std::move(*replayed);
    } else {
        memory.add(defaultModel(), answer.grade, time, calendar.dayOf(time).value_or(0), retention);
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

    // The history is read on a second connection and thread while this one replays it
    // and writes the states. That read begins after this transaction took the write
    // lock, so it sees the history as this transaction holds it.
    auto reader = db.openReader();
    if (!reader) return reader.status();
    AnswerQueue answers(kMostBatches);
    Status read = Status::Ok();
    Status written = Status::Ok();
    {
        std::jthread reading([&] {
            read = readHistory(**reader, answers);
            answers.close();
        });
        written = replayAndWrite(db, answers, retention);
        if (!written) answers.stop();
    }
    reader->reset();
    if (!written) return written;
    if (!read) return read;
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
