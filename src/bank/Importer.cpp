#include "bank/Importer.h"

#include <algorithm>
#include <new>

#include "bank/BankMatch.h"

namespace bramel {
namespace {

constexpr int kProgressEvery = 100;
// Questions read between two looks at the clock of a reading that writes as it reads.
constexpr int kReadStretch = 4096;

ImportReport failure(int row, std::string reason) { return ImportReport::failed(row, std::move(reason)); }

// When the bank cannot be written (disk full, read-only, held by another program), no
// question is to blame.
ImportReport bankFailure(const Status& s, std::string what) {
    if (s.cannotWrite()) return failure(-1, s.message() + "，题库没有改变");
    return failure(-1, std::move(what) + s.message());
}

// A failure at a question of `plan`: its paragraph for a document.
ImportReport failureAt(const ImportPlan& plan, int position, std::string reason) {
    ImportReport report = failure(position, std::move(reason));
    report.inDocument = plan.source && plan.source->isDocument();
    return report;
}

// The texts are bound without copies: they are the source's texts and `q`'s answer,
// both alive until the step. Every parameter is bound anew each time.
Status bindQuestion(Statement& statement, const ImportedQuestion& q) {
    statement.rewind();
    int index = 0;
    auto text = [&](std::string_view t) { return statement.bindText(++index, t); };
    auto value = [&](const Value& v) { return statement.bind(++index, v); };
    Status s = text(q.outline);
    if (s) s = value(q.type);
    if (s) s = text(q.stem);
    if (s) s = text(q.explanation);
    if (s) s = text(q.answer);
    for (const auto& option : q.options)
        if (s) s = option ? text(*option) : value(Value());
    if (s) s = value(q.allOptionsCount ? Value(*q.allOptionsCount) : Value());
    return s;
}

Status bindUpdate(Statement& statement, const ImportedQuestion& q, std::int64_t id) {
    statement.rewind();
    Status s = statement.bindText(1, q.outline);
    if (s) s = statement.bindText(2, q.explanation);
    if (s) s = statement.bindText(3, q.answer);
    for (size_t k = 0; k < q.options.size() && s; ++k)
        s = q.options[k] ? statement.bindText(4 + static_cast<int>(k), *q.options[k]) : statement.bind(4 + static_cast<int>(k), Value());
    if (s) s = statement.bind(10, q.allOptionsCount ? Value(*q.allOptionsCount) : Value());
    if (s) s = statement.bind(11, Value(id));
    return s;
}

ImportReport writePlan(Database& db, const ImportPlan& plan, const ImportOptions& options, int& row) {
    // The emptying, every row and the option counts stand or fall together.
    auto transaction = Transaction::begin(db);
    if (!transaction) return bankFailure(transaction.status(), "题库无法写入：");
    if (options.emptyFirst) {
        if (Status s = db.execute(statements::kEmptyBank); !s) return bankFailure(s, "无法清空题库：");
    }
    // The option counts run before the new rows arrive, and each new row carries the
    // count they would give it: the bank ends as if they had run last, without every
    // new multiple-choice row being rewritten four times.
    for (const char* count : statements::kOptionCounts) {
        if (Status s = db.execute(count); !s) return bankFailure(s, "无法更新全选数量：");
    }
    std::optional<BankMatch> match;
    if (options.updateExisting) {
        auto found = matchBank(db, plan);
        if (!found) return bankFailure(found.status(), "无法读取题库中的题目：");
        match = std::move(*found);
    }
    auto insert = Statement::prepare(db, statements::importRow());
    if (!insert) return bankFailure(insert.status(), "题库无法写入：");
    auto update = Statement::prepare(db, statements::kUpdateImported);
    if (!update) return bankFailure(update.status(), "题库无法写入：");

    const int total = static_cast<int>(plan.questions.size());
    for (int i = 0; i < total; ++i) {
        const ReadQuestion& read = plan.questions[static_cast<size_t>(i)];
        row = read.position;
        const std::int64_t id = match ? match->ids[static_cast<size_t>(i)] : 0;
        Status s;
        if (id == 0) s = bindQuestion(*insert, read.question);
        else if (match->changed[static_cast<size_t>(i)]) s = bindUpdate(*update, read.question, id);
        if (s && (id == 0 || match->changed[static_cast<size_t>(i)])) s = (id == 0 ? *insert : *update).run();
        if (!s) return s.cannotWrite() ? bankFailure(s, "") : failureAt(plan, row, "题库拒绝写入这一题：" + s.message());
        if (options.progress && (i + 1) % kProgressEvery == 0) options.progress(i + 1);
    }
    if (options.progress && total % kProgressEvery != 0) options.progress(total);

    if (Status s = (*transaction)->commit(); !s)
        return s.cannotWrite() ? bankFailure(s, "") : failureAt(plan, row, "题库无法保存导入的记录：" + s.message());

    ImportReport report;
    report.ok = true;
    report.wasUpdate = options.updateExisting;
    report.appended = match ? match->appended : total;
    report.updated = match ? match->updated : 0;
    report.unchanged = match ? match->unchanged : 0;
    report.imported = report.appended + report.updated;
    report.unreadableQuestions = plan.unreadable;
    return report;
}

// Reads the whole file for the import; `row` follows the question being read.
ImportReport readAll(const std::string& path, const std::string& bankPath, const ImportOptions& options,
                     ImportPlan& plan, int& row) {
    ImportReading::Options reading;
    reading.bankPath = bankPath;
    reading.rightWord = options.rightWord;
    reading.wrongWord = options.wrongWord;
    reading.warn = false;
    reading.stopAtUnreadable = true;
    auto reader = ImportReading::open(path, reading);
    // A workbook refused for its size was never read: no sheet row to name.
    if (!reader && reader.status().kind() == Status::Kind::TooLarge) return failure(-1, reader.message());
    if (!reader) return ImportReport::unreadable(reader.message());
    // Room for every question at once, as many as the sheet has rows at most (up to a
    // bound a real bank stays within): growing it step by step touched twice the memory
    // and moved every question again each time.
    constexpr std::size_t kMostReserved = std::size_t{1} << 18;
    plan.questions.reserve(std::min((*reader)->source().sheet().rowsHeld(), kMostReserved));
    while ((*reader)->readMore(plan, kReadStretch)) row = plan.questions.empty() ? row : plan.questions.back().position;
    if ((*reader)->stopped()) return failureAt(plan, plan.unreadable.back().paragraph, plan.unreadable.back().reason);
    if (!plan.unreadable.empty() && !options.skipUnreadable) {
        ImportReport report = failure(-1, "文档中有 " + std::to_string(plan.unreadable.size()) +
                                              " 道无法识别的题目，什么也没有导入：\n" + (*reader)->source().unreadableList());
        report.unreadableQuestions = plan.unreadable;
        return report;
    }
    ImportReport report;
    report.ok = true;
    return report;
}

}  // namespace

ImportReport ImportReport::failed(int row, std::string reason) {
    ImportReport report;
    report.failedRow = row;
    report.reason = std::move(reason);
    return report;
}

ImportReport ImportReport::unreadable(const std::string& why) { return failed(0, "无法读取文件：" + why); }

std::string ImportReport::message() const {
    if (ok) {
        std::string done = "已成功导入 " + std::to_string(imported) + " 条记录！";
        if (wasUpdate)
            done += "（新增 " + std::to_string(appended) + " 条，更新 " + std::to_string(updated) + " 条，" +
                    std::to_string(unchanged) + " 条未变）";
        if (!unreadableQuestions.empty()) done += "\n跳过了 " + std::to_string(unreadableQuestions.size()) + " 道无法识别的题目";
        return done;
    }
    if (failedRow < 0) return "导入失败：" + reason;
    return "在导入到第" + std::to_string(failedRow) + (inDocument ? "段" : "行") + "时发生错误，请检查!！\n" + reason;
}

ImportReport applyImport(Database& db, const ImportPlan& plan, const ImportOptions& options) {
    int row = 0;
    try {
        return writePlan(db, plan, options, row);
    } catch (const std::bad_alloc&) {
        return failure(row, "内存不足，导入已取消，题库没有改变");
    }
}

ImportReport importQuestions(Database& db, const std::string& path, const ImportOptions& options) {
    // Whatever runs out of memory (the readers keep within their ceilings, but the
    // machine may have less) ends the import like any other failure: the transaction
    // is rolled back as the stack unwinds, so the bank is as it was.
    int row = 0;
    try {
        // Read the file before anything is written: a file that is no workbook empties nothing.
        ImportPlan plan;
        if (ImportReport read = readAll(path, db.path(), options, plan, row); !read.ok) return read;
        return writePlan(db, plan, options, row);
    } catch (const std::bad_alloc&) {
        return failure(row, "内存不足，导入已取消，题库没有改变");
    }
}

}  // namespace bramel
