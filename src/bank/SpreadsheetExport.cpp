/*
 * Writes one of the five exports as a single sheet. `exportSheet` settles the file name and
 * refuses a forbidden target. `writeSheet` then prepares the chosen bound statement and writes a
 * header of column names. After that it writes each result row as text, with the grid's flag
 * columns shown as 是 or 否, reporting progress as it goes. Only failures from `writeSheet` get the
 * `kExportFailed` prefix.
 */
#include "bank/SpreadsheetExport.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "formats/ini/IniFile.h"
#include "formats/sheet/SheetWriter.h"
#include "store/ExportTarget.h"

namespace bramel {
namespace {

// `progress` is called every 500 rows.
constexpr int kProgressStep = 500;

BoundStatement selectionOf(const ExportRequest& request) {
    switch (request.kind) {
    case ExportKind::Grid: return statements::exportGrid(request.gridFilter);
    case ExportKind::Template: return {statements::kExportTemplate, {}};
    case ExportKind::FalseJudgements: return statements::exportFalseJudgements(request.wrongWord);
    case ExportKind::TrueJudgements: return statements::exportTrueJudgements(request.rightWord);
    case ExportKind::AllOptionsChoice: return {statements::kExportAllOptionsChoice, {}};
    }
    // Reached only for a value outside the enum, giving an empty statement.
    return {};
}

// The grid shows its two flag columns as boxes; a text cell says what the box says.
bool isGridFlag(const std::string& column) { return column == "收藏" || column == "标记"; }
constexpr const char* kFlagSet = "是";
constexpr const char* kFlagClear = "否";

Result<int> writeSheet(Database& db, const ExportRequest& request, const std::string& path) {
    const BoundStatement selection = selectionOf(request);
    // Counting costs a pass over the rows: only for whoever shows progress.
    int expected = 0;
    if (request.progress) {
        // The count runs the same selection with the same parameters, wrapped by `countOf`.
        auto total = db.scalar(statements::countOf(selection).sql, selection.params);
        if (!total) return total.status();
        expected = static_cast<int>(total->toInt());
    }
    auto st = Statement::prepare(db, selection.sql);
    if (!st) return st.status();
    if (Status s = st->bind(selection.params); !s) return s;

    auto writer = sheetWriterFor(path, request.kind == ExportKind::Grid ? kGridSheet : kExportSheet);
    if (!writer) return writer.status();
    SheetWriter& sheet = *writer.value();

    const int columns = st->columnCount();
    std::vector<std::string> header;
    std::vector<int> flags;
    for (int c = 0; c < columns; ++c) {
        header.push_back(st->columnName(c));
        // Flag columns are converted only in the grid export; the other exports write their
        // columns as the statement gives them.
        if (request.kind == ExportKind::Grid && isGridFlag(header.back())) flags.push_back(c);
    }
    // One vector of cells is reused throughout: the header first, then each row overwrites every
    // cell.
    std::vector<std::string_view> cells(header.begin(), header.end());
    if (Status s = sheet.addRow(cells); !s) return s;

    if (request.progress) request.progress(0, expected);
    int written = 0;
    for (;;) {
        auto more = st->step();
        if (!more) return more.status();
        if (!more.value()) break;
        for (int c = 0; c < columns; ++c) cells[static_cast<size_t>(c)] = st->columnText(c);
        // A non-zero flag is written as 是 and zero as 否, replacing the text just read for that
        // column.
        for (int c : flags) cells[static_cast<size_t>(c)] = st->columnInt(c) ? kFlagSet : kFlagClear;
        if (Status s = sheet.addRow(cells); !s) return s;
        // The total never falls below rows done: with 1000 counted and 1500 written, the call is
        // (1500, 1500).
        if (++written % kProgressStep == 0 && request.progress) request.progress(written, std::max(expected, written));
    }
    st->reset();  // a finished statement must not hold the bank's read snapshot
    if (Status s = sheet.save(); !s) return s;
    // The last call always has done equal to total, even when `written` is not a multiple of 500.
    if (request.progress) request.progress(written, written);
    return written;
}

}  // namespace

std::string exportFileName(ExportKind kind, const std::string& chosen, ChosenType type) {
    const size_t slash = chosen.rfind('/');
    const size_t dot = chosen.rfind('.');
    // A dot counts only after the last slash and not as its first character. So "dir/.hidden" and
    // "a.b/c" have no extension, while "dir/x.csv" has one.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension) {
        if (type == ChosenType::Xlsx) return chosen + ".xlsx";
        // For example, "out" with no chosen type becomes "out.xls" for the grid export and stays
        // "out" for the others.
        if (type == ChosenType::Xls || kind == ExportKind::Grid) return chosen + ".xls";
        return chosen;
    }
    if (kind != ExportKind::Grid || isXlsxName(chosen) || isXlsName(chosen)) return chosen;
    // For example, "grid.csv" in the grid export becomes "grid.xls".
    return chosen.substr(0, dot) + ".xls";
}

Result<int> exportSheet(Database& db, const ExportRequest& request) {
    const std::string path = exportFileName(request.kind, request.fileName, request.chosenType);
    // Not an error of the export but a refusal, said as it is.
    if (Status s = checkExportTarget(path, db.path(), kSettingsFileName); !s) return s;
    auto written = writeSheet(db, request, path);
    if (!written) return Status::Error(kExportFailed + written.message());
    return written;
}

}  // namespace bramel
