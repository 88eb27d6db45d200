#include "bank/Importer.h"

#include <new>

#include "bank/ImportRules.h"
#include "bank/QuestionSource.h"

namespace bramel {
namespace {

constexpr int kProgressEvery = 100;

ImportReport failure(int row, std::string reason) { return ImportReport::failed(row, std::move(reason)); }

// The texts are bound without copies: they are the reader's cells and `q`'s answer,
// both alive until the step.
Status insert(Statement& statement, const ImportedQuestion& q) {
    statement.reset();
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
    return s ? statement.run() : s;
}

ImportReport importRows(Database& db, const std::string& path, const ImportOptions& options, int& row);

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
        if (!unreadableQuestions.empty()) done += "\n跳过了 " + std::to_string(unreadableQuestions.size()) + " 道无法识别的题目";
        return done;
    }
    if (failedRow < 0) return "导入失败：" + reason;
    return "在导入到第" + std::to_string(failedRow) + (inDocument ? "段" : "行") + "时发生错误，请检查!！\n" + reason;
}

ImportReport importQuestions(Database& db, const std::string& path, const ImportOptions& options) {
    // Whatever runs out of memory (the readers keep within their ceilings, but the
    // machine may have less) ends the import like any other failure: the transaction
    // is rolled back as the stack unwinds, so the bank is as it was.
    int row = 0;
    try {
        return importRows(db, path, options, row);
    } catch (const std::bad_alloc&) {
        return failure(row, "内存不足，导入已取消，题库没有改变");
    }
}

namespace {

// The import itself; `row` follows the sheet row being read, for a failure that
// arrives as an exception.
ImportReport importRows(Database& db, const std::string& path, const ImportOptions& options, int& row) {
    // Read the file before anything is written: a file that is no workbook empties nothing.
    auto source = QuestionSource::open(path);
    // A workbook refused for its size was never read: no sheet row to name.
    if (!source && source.status().kind() == Status::Kind::TooLarge) return ImportReport::failed(-1, source.message());
    if (!source) return ImportReport::unreadable(source.message());
    const auto failure = [&](int sheetRow, std::string reason) {
        ImportReport report = ImportReport::failed(sheetRow > 1 ? (*source)->placeOf(sheetRow) : sheetRow, std::move(reason));
        report.inDocument = (*source)->isDocument() && sheetRow > 1;
        return report;
    };
    // When the bank cannot be written (disk full, read-only, held by another program),
    // no row is to blame.
    const auto bankFailure = [&](const Status& s, int sheetRow, const std::string& what) {
        if (s.cannotWrite()) return failure(-1, s.message() + "，题库没有改变");
        return failure(sheetRow, what + s.message());
    };
    if (!(*source)->unreadable().empty() && !options.skipUnreadable) {
        ImportReport report = failure(-1, "文档中有 " + std::to_string((*source)->unreadable().size()) +
                                              " 道无法识别的题目，什么也没有导入：\n" + (*source)->unreadableList());
        report.unreadableQuestions = (*source)->unreadable();
        return report;
    }

    // The emptying, every row and the option counts stand or fall together.
    auto transaction = Transaction::begin(db);
    if (!transaction) return bankFailure(transaction.status(), -1, "题库无法写入：");
    if (options.emptyFirst) {
        if (Status s = db.execute(statements::kEmptyBank); !s) return bankFailure(s, -1, "无法清空题库：");
    }
    // The option counts run before the new rows arrive, and each new row carries the
    // count they would give it: the bank ends as if they had run last, without every
    // new multiple-choice row being rewritten four times.
    for (const char* count : statements::kOptionCounts) {
        if (Status s = db.execute(count); !s) return bankFailure(s, -1, "无法更新全选数量：");
    }
    auto statement = Statement::prepare(db, statements::importRow());
    if (!statement) return bankFailure(statement.status(), -1, "题库无法写入：");

    ImportSheet sheet((*source)->sheet(), options.rightWord, options.wrongWord);
    while (sheet.next()) {
        row = sheet.row();
        auto question = sheet.question();
        if (!question) return failure(sheet.row(), question.message());
        if (Status s = insert(*statement, *question); !s) return bankFailure(s, sheet.row(), "题库拒绝写入这一行：");
        if (options.progress && sheet.rowsRead() % kProgressEvery == 0) options.progress(sheet.rowsRead());
    }
    const int imported = sheet.rowsRead();
    if (options.progress && imported % kProgressEvery != 0) options.progress(imported);

    if (Status s = (*transaction)->commit(); !s) return bankFailure(s, sheet.row(), "题库无法保存导入的记录：");

    ImportReport report;
    report.ok = true;
    report.imported = imported;
    report.unreadableQuestions = (*source)->unreadable();
    return report;
}

}  // namespace

}  // namespace bramel
