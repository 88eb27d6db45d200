// The import template of large banks written as workbooks, against the floor of the
// bare work: the same rows read with one prepared statement and their cell bytes
// written to a file (.xls), or the same rows read and the sheet's XML parts of our own
// file deflated into a zip with libzip (.xlsx). Both floors flush their file to disk,
// as every export does.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "bank/SpreadsheetExport.h"

using namespace bramel;
using namespace bramel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 7;
constexpr const char* kTemplate = "select 纲要,题干,答案,解析,A,B,C,D,E,F from t";

void writeDurably(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        throw std::runtime_error("cannot write " + path);
    ::close(fd);
}

// Calls `cell(row, column, text)` for every non-empty cell of the template, header first.
template <typename Cell>
int readTemplate(Database& db, Cell cell) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), kTemplate, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error("prepare");
    const int columns = sqlite3_column_count(st);
    for (int c = 0; c < columns; ++c) cell(0, c, std::string_view(sqlite3_column_name(st, c)));
    int row = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++row;
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            if (text) cell(row, c, std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(st, c))));
        }
    }
    sqlite3_finalize(st);
    return row;
}

void floorXls(Database& db, const std::string& path) {
    std::string bytes;
    readTemplate(db, [&](int, int, std::string_view text) { bytes += text; });
    writeDurably(path, bytes);
}

// The parts of `xlsx` that hold the sheet: its cells and their shared strings, if any.
std::vector<std::pair<std::string, std::string>> sheetParts(const std::string& xlsx) {
    int error = 0;
    zip_t* archive = zip_open(xlsx.c_str(), ZIP_RDONLY, &error);
    if (!archive) throw std::runtime_error("cannot open " + xlsx);
    std::vector<std::pair<std::string, std::string>> parts;
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
        zip_file_t* file = zip_fopen(archive, name, 0);
        if (!file && parts.empty()) throw std::runtime_error(std::string("no part ") + name);
        if (!file) continue;  // texts inline in the sheet
        std::string bytes;
        char buffer[1 << 16];
        for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
        zip_fclose(file);
        parts.emplace_back(name, std::move(bytes));
    }
    zip_discard(archive);
    return parts;
}

void floorXlsx(Database& db, const std::vector<std::pair<std::string, std::string>>& parts, const std::string& path) {
    size_t cells = 0;
    readTemplate(db, [&](int, int, std::string_view text) { cells += !text.empty(); });
    if (cells == 0) throw std::runtime_error("no rows");
    fs::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("libzip failed");
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        // zlib's default level, the one libxlsxwriter deflates with (libzip's own default is its best).
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) < 0)
            throw std::runtime_error("libzip failed");
    }
    if (zip_close(archive) != 0) throw std::runtime_error("libzip failed");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

void ours(Database& db, const std::string& path, int expected) {
    ExportRequest request;
    request.kind = ExportKind::Template;
    request.fileName = path;
    auto written = exportSheet(db, request);
    if (!written) throw std::runtime_error(written.message());
    if (*written != expected) throw std::runtime_error("export lost rows");
}

}  // namespace

int main() {
    const std::string out = outDir();
    for (const auto& [name, questions, file] : {std::tuple{"export-xls-60k", 60000, "export-60k.xls"},
                                                std::tuple{"export-xlsx-100k", 100000, "export-100k.xlsx"}}) {
        auto db = openBank(bankWith(questions));
        const std::string path = out + "/" + file;
        const std::string floorPath = path + ".floor";
        const bool xlsx = std::string(file).ends_with(".xlsx");
        // The floor of an .xlsx deflates the very sheet parts our file holds.
        std::vector<std::pair<std::string, std::string>> parts;
        if (xlsx) {
            ours(*db, path, questions);
            parts = sheetParts(path);
        }
        const auto m = compare(
            kRuns, [&] { ours(*db, path, questions); },
            [&] { xlsx ? floorXlsx(*db, parts, floorPath) : floorXls(*db, floorPath); });
        report(name, m.ours, m.floor);
    }
}
