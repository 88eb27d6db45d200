// The import template of large banks written as workbooks, against the floor of the
// bare work: the same rows read with one prepared statement and their cell bytes
// written to a file (.xls), or the same sheet's XML deflated into a zip with libzip
// (.xlsx). Both floors flush their file to disk, as every export does.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>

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

void appendEscaped(std::string& out, std::string_view text) {
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += ch;
        }
    }
}

void floorXlsx(Database& db, const std::string& path) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet><sheetData>";
    int open = -1;
    readTemplate(db, [&](int row, int column, std::string_view text) {
        if (row != open) {
            if (open >= 0) xml += "</row>";
            xml += "<row r=\"" + std::to_string(row + 1) + "\">";
            open = row;
        }
        xml += "<c r=\"";
        xml += static_cast<char>('A' + column);
        xml += std::to_string(row + 1) + "\" t=\"inlineStr\"><is><t>";
        appendEscaped(xml, text);
        xml += "</t></is></c>";
    });
    xml += "</row></sheetData></worksheet>";
    fs::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t* source = zip_source_buffer(archive, xml.data(), xml.size(), 0);
    if (!archive || !source || zip_file_add(archive, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE) < 0 ||
        zip_close(archive) != 0)
        throw std::runtime_error("libzip failed");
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
        const auto m = compare(
            kRuns, [&] { ours(*db, path, questions); },
            [&] { xlsx ? floorXlsx(*db, floorPath) : floorXls(*db, floorPath); });
        report(name, m.ours, m.floor);
    }
}
