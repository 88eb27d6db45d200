// The import of large workbooks and of our own Word export by bramel-cli, against the
// floor of the same file work done bare (inflating the xlsx parts or document.xml, or
// reading the .xls file's bytes) plus inserting the same rows with one prepared statement
// in one transaction. Beside the Word figure: python-docx merely reading the paragraphs.
#include <sqlite3.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "BenchSupport.h"
#include "base/AtomicFile.h"
#include "store/Database.h"
#include "wordexport/DocxExport.h"

using namespace bramel;
using namespace bramel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 9;  // the machine is shared: more runs steady the medians
// Ten header cells, E and F included, although question() supplies only eight data columns.
const char* const kHeader[] = {"纲要", "题干", "答案", "解析", "A", "B", "C", "D", "E", "F"};

// Sheet columns 1..8 of question i: outline, stem, answer, explanation, four options.
std::array<std::string, 8> question(int i) {
    // i%6 picks the answer: single letters for 0..3, several letters for 4 and 5. insertRows
    // derives the type from that length.
    static const char* const answers[] = {"A", "B", "C", "D", "ABD", "AC"};
    const std::string n = std::to_string(i);
    // The chapter changes every 5000 rows, so i=12000 is in 第3章. Only rows with i%3==0 have an
    // explanation; i=3 has one and i=4 leaves the cell empty.
    return {"第" + std::to_string(i / 5000 + 1) + "章",
            "第" + n + "题：下列关于计算机存储器的说法中，正确的是哪一项？",
            answers[i % 6],
            i % 3 ? "" : "解析：存储器用来存放程序和数据（" + n + "）。",
            "内存断电后数据不丢失 " + n, "硬盘属于外存储器 " + n, "光盘只能读不能写 " + n, "缓存比内存慢 " + n};
}

void writeXlsx(const std::string& path, int rows) {
    // The workbook is written to .tmp and renamed only after workbook_close succeeds, so an
    // existing file is a complete one and is reused.
    if (fs::exists(path)) return;
    lxw_workbook* wb = workbook_new((path + ".tmp").c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // Row 0 holds the header and question i goes to row i+1. Empty strings are not written, so
    // those cells stay blank.
    for (int c = 0; c < 10; ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), kHeader[c], nullptr);
    for (int i = 0; i < rows; ++i) {
        const auto q = question(i);
        for (size_t c = 0; c < q.size(); ++c)
            if (!q[c].empty())
                worksheet_write_string(ws, static_cast<lxw_row_t>(i + 1), static_cast<lxw_col_t>(c), q[c].c_str(), nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("libxlsxwriter failed");
    fs::rename(path + ".tmp", path);
}

// No C library writes .xls, so Python's xlwt writes the same rows.
void writeXls(const std::string& path, int rows) {
    if (fs::exists(path)) return;
    const std::string script = path + ".py";
    FILE* f = std::fopen(script.c_str(), "w");
    // Inside the format string, %% becomes the script's own %, %d receives the row count and %s
    // the single-quoted temporary path, so the Python code mirrors question() row for row.
    std::fprintf(f, R"PY(import xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("题库")
for c, h in enumerate(["纲要", "题干", "答案", "解析", "A", "B", "C", "D", "E", "F"]): ws.write(0, c, h)
answers = ["A", "B", "C", "D", "ABD", "AC"]
for i in range(%d):
    n = str(i)
    row = ["第%%d章" %% (i // 5000 + 1), "第" + n + "题：下列关于计算机存储器的说法中，正确的是哪一项？", answers[i %% 6],
           "" if i %% 3 else "解析：存储器用来存放程序和数据（" + n + "）。",
           "内存断电后数据不丢失 " + n, "硬盘属于外存储器 " + n, "光盘只能读不能写 " + n, "缓存比内存慢 " + n]
    for c, v in enumerate(row):
        if v: ws.write(i + 1, c, v)
wb.save(%s)
)PY",
                 rows, ("'" + path + ".tmp'").c_str());
    std::fclose(f);
    // A nonzero exit throws before the rename, so no partial workbook takes the final name.
    if (std::system(("/usr/bin/python3 '" + script + "'").c_str()) != 0) throw std::runtime_error("xlwt failed");
    fs::rename(path + ".tmp", path);
    fs::remove(script);
}

std::string cliPath() {
    // /proc/self/exe resolves to this benchmark's executable. The tool is looked for one folder
    // above the folder holding it: build/bench/x gives build/bramel-cli.
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bramel-cli").string();
}

// An empty bank as the app creates it, copied into place before every run.
class FreshBank {
public:
    explicit FreshBank(const std::string& folder) : folder_(folder) {
        fs::create_directories(folder);
        template_ = folder + "/empty.db";
        // The template is made once, by opening a missing path through Database::open; the handle
        // closes at the end of the block.
        if (!fs::exists(template_)) {
            auto db = Database::open(template_);
            if (!db) throw std::runtime_error(db.message());
        }
    }
    std::string reset() const { return resetTo(template_); }
    // The bank of the folder made a copy of `bank`.
    std::string resetTo(const std::string& bank) const {
        const std::string path = folder_ + "/" + kBankFileName;
        // Removes the bank and its sidecars, so copy_file can create the target and no old WAL is
        // paired with the new copy.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
        fs::copy_file(bank, path);
        return path;
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_, template_;
};

// The shell changes into the bank's folder, so the tool works on the bank file there. Any option,
// such as --update, comes before the quoted workbook, stdout is discarded and a nonzero exit
// throws.
void runCli(const FreshBank& bank, const std::string& workbook, const std::string& option = "") {
    const std::string command =
        "cd '" + bank.folder() + "' && '" + cliPath() + "' import " + option + " '" + workbook + "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("bramel-cli import failed");
}

// The floor's insert: one prepared statement, one transaction, the rows made up front.
void insertRows(const std::string& bankPath, const std::vector<std::array<std::string, 8>>& rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(bankPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // FULL synchronous keeps the floor's commit as durable as an import's.
    sqlite3_exec(db, "pragma synchronous=FULL", nullptr, nullptr, nullptr);
    // begin immediate takes the write lock before the first insert.
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into t (纲要,题型,题干,解析,答案,A,B,C,D,E,F) values (?,?,?,?,?,?,?,?,?,?,?)", -1, &st,
                       nullptr);
    for (const auto& q : rows) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, q[0].data(), static_cast<int>(q[0].size()), SQLITE_STATIC);
        // A one-character answer such as "B" is stored as type 0, a longer one such as "ABD" as
        // type 1.
        sqlite3_bind_int(st, 2, q[2].size() == 1 ? 0 : 1);
        // The column list puts 题干, 解析, 答案 in parameters 3, 4 and 5, which is why the array indices
        // 1, 3 and 2 appear here out of order.
        sqlite3_bind_text(st, 3, q[1].data(), static_cast<int>(q[1].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, q[3].data(), static_cast<int>(q[3].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 5, q[2].data(), static_cast<int>(q[2].size()), SQLITE_STATIC);
        for (int k = 0; k < 4; ++k)
            sqlite3_bind_text(st, 6 + k, q[4 + k].data(), static_cast<int>(q[4 + k].size()), SQLITE_STATIC);
        // E and F are bound as empty text, matching the sheet's empty columns.
        sqlite3_bind_text(st, 10, "", 0, SQLITE_STATIC);
        sqlite3_bind_text(st, 11, "", 0, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error("commit failed");
    sqlite3_close(db);
}

// The whole part is inflated into memory so the floor pays the full decompression; the size only
// proves something was read.
size_t inflate(zip_t* archive, const char* name) {
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file) throw std::runtime_error(std::string("no part ") + name);
    std::vector<char> buffer(1 << 16);
    std::string all;
    for (zip_int64_t n; (n = zip_fread(file, buffer.data(), buffer.size())) > 0;) all.append(buffer.data(), size_t(n));
    zip_fclose(file);
    return all.size();
}

// The floor's insert for the document: the source bank's questions as stored, one
// prepared statement, one transaction.
void insertQuestions(const std::string& bankPath, const std::vector<std::vector<Value>>& rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(bankPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "pragma synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // The column order matches the source query in main, so row[k] binds to parameter k+1.
    sqlite3_prepare_v2(db, "insert into t (纲要,题型,题干,答案,解析,A,B,C,D,E,F) values (?,?,?,?,?,?,?,?,?,?,?)", -1, &st,
                       nullptr);
    std::vector<std::string> texts(11);
    for (const auto& row : rows) {
        sqlite3_reset(st);
        for (int k = 0; k < 11; ++k) {
            if (k == 1) {
                // Column 1 is 题型 and is bound as an integer; every other column is bound as text.
                sqlite3_bind_int64(st, 2, row[1].toInt());
                continue;
            }
            // The strings are reused on the next row; SQLITE_TRANSIENT has SQLite copy each one,
            // so overwriting them later cannot change a bound value.
            texts[static_cast<size_t>(k)] = row[static_cast<size_t>(k)].toText();
            const std::string& text = texts[static_cast<size_t>(k)];
            sqlite3_bind_text(st, k + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error("commit failed");
    sqlite3_close(db);
}

size_t readBytes(const std::string& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes) throw std::runtime_error("cannot read " + path);
    return bytes->size();
}

size_t count(const std::string& bankPath) {
    auto db = Database::open(bankPath);
    // A bank that fails to open counts as 0 rows, which then fails the caller's row check.
    return db ? static_cast<size_t>((*db)->scalar("select count(*) from t")->toInt()) : 0;
}

// Median of each, run in turns, each run on a fresh empty bank.
Medians compareOnFreshBanks(const FreshBank& bank, size_t expectedRows, const std::function<void()>& ours,
                            const std::function<void(const std::string&)>& floor) {
    std::vector<double> a, b;
    for (int i = 0; i < kRuns; ++i) {
        // Ours runs on a fresh empty bank and its row count is checked outside the timing. The
        // bank is then reset again, so the floor also starts empty.
        bank.reset();
        a.push_back(timeMs(ours));
        if (count(bank.folder() + "/" + kBankFileName) != expectedRows) throw std::runtime_error("import lost rows");
        const std::string path = bank.reset();
        b.push_back(timeMs([&] { floor(path); }));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = outDir();
    // Benchmarks named on the command line run alone; with none named, all run.
    const std::vector<std::string> named(argv + 1, argv + argc);
    const auto wanted = [&](const std::string& name) {
        return named.empty() || std::find(named.begin(), named.end(), name) != named.end();
    };

    if (wanted("import-xlsx-100k")) {
        constexpr int kRows = 100000;
        const std::string workbook = out + "/import-100k.xlsx";
        writeXlsx(workbook, kRows);
        // The rows are built before timing, so the floor measures only the file work and the
        // insert.
        std::vector<std::array<std::string, 8>> rows;
        for (int i = 0; i < kRows; ++i) rows.push_back(question(i));
        FreshBank bank(out + "/import-xlsx");
        const auto m = compareOnFreshBanks(
            bank, kRows, [&] { runCli(bank, workbook); },
            [&](const std::string& path) {
                int error = 0;
                zip_t* archive = zip_open(workbook.c_str(), ZIP_RDONLY, &error);
                // Both parts are inflated in every run, and their sizes only need to sum to more
                // than zero.
                if (inflate(archive, "xl/worksheets/sheet1.xml") + inflate(archive, "xl/sharedStrings.xml") == 0)
                    throw std::runtime_error("empty parts");
                zip_discard(archive);
                insertRows(path, rows);
            });
        report("import-xlsx-100k", m.ours, m.floor);
    }

    if (wanted("import-update-100k")) {
        // The learner's bank: the same 100,000 questions, answered and flagged, 1,000 of
        // them changed since (their answers), so an update has both to find and to write.
        constexpr int kRows = 100000;
        const std::string workbook = out + "/import-100k.xlsx";
        writeXlsx(workbook, kRows);
        FreshBank bank(out + "/import-update");
        const std::string learned = out + "/import-update/learned.db";
        // The learned bank is built once. Every 7th id is flagged (收藏=1, status 0, input set to
        // the answer), and every 100th id has its answer changed to F: 1,000 of 100,000 rows.
        if (!fs::exists(learned)) {
            bank.reset();
            runCli(bank, workbook);
            auto db = openBank(bank.folder() + "/" + kBankFileName);
            for (const char* sql : {"update t set 收藏=1,答题状态=0,输入=答案 where id%7=0",
                                    "update t set 答案='F' where id%100=0"})
                if (Status s = db->execute(sql); !s) throw std::runtime_error(s.message());
            // Closes the bank before its file is copied; the copy is renamed into place only once
            // whole.
            db.reset();
            fs::copy_file(bank.folder() + "/" + kBankFileName, learned + ".tmp");
            fs::rename(learned + ".tmp", learned);
        }
        std::vector<double> a, b;
        // The comparison here is a plain import of the same workbook into an empty bank. The ratio
        // weighs an update against a fresh import, and the count check confirms the update added
        // no rows.
        for (int i = 0; i < kRuns; ++i) {
            bank.resetTo(learned);
            a.push_back(timeMs([&] { runCli(bank, workbook, "--update"); }));
            if (count(bank.folder() + "/" + kBankFileName) != kRows) throw std::runtime_error("update added rows");
            bank.reset();
            b.push_back(timeMs([&] { runCli(bank, workbook); }));
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        report("import-update-100k", a[a.size() / 2], b[b.size() / 2]);
    }

    if (wanted("import-xls-60k")) {
        constexpr int kRows = 60000;
        const std::string workbook = out + "/import-60k.xls";
        writeXls(workbook, kRows);
        std::vector<std::array<std::string, 8>> rows;
        for (int i = 0; i < kRows; ++i) rows.push_back(question(i));
        FreshBank bank(out + "/import-xls");
        const auto m = compareOnFreshBanks(
            bank, kRows, [&] { runCli(bank, workbook); },
            [&](const std::string& path) {
                if (readBytes(workbook) == 0) throw std::runtime_error("empty file");
                insertRows(path, rows);
            });
        report("import-xls-60k", m.ours, m.floor);
    }

    if (wanted("import-docx-10k")) {
        constexpr int kQuestions = 10000;
        const std::string source = bankWith(kQuestions);
        const std::string document = out + "/import-docx-10k.docx";
        auto sourceBank = openBank(source);
        // The document is exported once and kept. The export must report all 10,000 questions
        // written.
        if (!std::filesystem::exists(document)) {
            const auto written = exportToDocx(*sourceBank, WordExportSettings{}, "对", "错", document);
            if (!written || *written != kQuestions) throw std::runtime_error("the Word export failed");
        }
        // The source rows are read once, in id order, and the floor inserts them as stored.
        auto rows = sourceBank->rows("select 纲要, 题型, 题干, 答案, 解析, A, B, C, D, E, F from t order by id");
        if (!rows) throw std::runtime_error(rows.message());
        FreshBank bank(out + "/import-docx");
        const auto m = compareOnFreshBanks(
            bank, kQuestions, [&] { runCli(bank, document); },
            [&](const std::string& path) {
                int error = 0;
                zip_t* archive = zip_open(document.c_str(), ZIP_RDONLY, &error);
                if (inflate(archive, "word/document.xml") == 0) throw std::runtime_error("empty document");
                zip_discard(archive);
                insertQuestions(path, *rows);
            });
        report("import-docx-10k", m.ours, m.floor);
        const std::string python = "/usr/bin/python3 -c \"import docx, sys; "
                                   "n = sum(1 for p in docx.Document(sys.argv[1]).paragraphs if p.text)\" '" +
                                   document + "'";
        // The median of 3 runs includes the interpreter's start-up. It is printed apart from the
        // report line and not compared against a floor.
        const double pythonDocx = medianMs(3, [&] {
            if (std::system(python.c_str()) != 0) throw std::runtime_error("python-docx failed");
        });
        std::printf("bench import-docx-10k python-docx-paragraphs %.1f ms\n", pythonDocx);
    }
}
