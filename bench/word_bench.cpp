// The Word export of 10,000 questions by bramel-cli, of all four types, their options
// in all three layouts, a new outline every 100 questions. The floor is the same data
// work done bare: the same rows read through one prepared statement, and the same
// document XML deflated into a zip by libzip and written to disk, flushed as ours is.
//
// word-300k-rss: the peak memory (resident set) of the same export of 300,000 such
// questions, in MB, as the kernel counts it for the command's process.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "base/AtomicFile.h"
#include "store/Database.h"
#include "store/Statements.h"

using namespace bramel;
using namespace bramel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kQuestions = 10000;
constexpr int kLargeBank = 300000;
constexpr int kRuns = 9;

std::string repeat(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

// Options of three shapes, for the thresholds 20, 20, 24 of the settings below: short
// ones share one line, middling ones go in pairs, a long one puts each on its own line.
std::array<std::string, 4> options(int i) {
    const std::string n = std::to_string(i % 10);
    switch (i % 3) {
    case 0: return {"甲" + n, "乙" + n, "丙" + n, "丁" + n};
    case 1: return {repeat("中", 5) + n, repeat("华", 5) + n, repeat("人", 5) + n, repeat("民", 5) + n};
    default: return {repeat("长", 20) + n, "短" + n, "中等长度" + n, "选项" + n};
    }
}

void makeBank(const std::string& folder, int questions) {
    fs::create_directories(folder);
    const std::string bank = folder + "/" + kBankFileName;
    if (fs::exists(bank)) return;
    const std::string temp = folder + "/building.db";
    fs::remove(temp);
    {
        auto db = Database::open(temp);
        if (!db) throw std::runtime_error(db.message());
        auto tx = Transaction::begin(**db);
        auto insert = Statement::prepare(
            **db, statements::insertRow({"纲要", "题型", "题干", "A", "B", "C", "D", "答案", "解析"}));
        if (!tx || !insert) throw std::runtime_error("cannot fill the bench bank");
        const char* answers[] = {"B", "ACD", "对", "参考答案：按步骤作答，写出每一步的理由。"};
        for (int i = 0; i < questions; ++i) {
            const int type = i % 4;
            const auto o = options(i / 4);
            const auto opt = [&](int k) { return type < 2 ? Value(o[static_cast<size_t>(k)]) : Value(); };
            insert->reset();
            insert->bind({Value("第" + std::to_string(i / 100 + 1) + "章 练习"), Value(type),
                          Value("第" + std::to_string(i + 1) + "题：下列关于题库练习的说法中，哪一项是正确的？"),
                          opt(0), opt(1), opt(2), opt(3), Value(answers[type]),
                          i % 2 ? Value() : Value("解析：第" + std::to_string(i + 1) + "题的说明。")});
            if (!insert->run()) throw std::runtime_error("cannot fill the bench bank");
        }
        if (!tx.value()->commit()) throw std::runtime_error("cannot fill the bench bank");
    }
    fs::rename(temp, bank);
    fs::remove(temp + "-wal");
    fs::remove(temp + "-shm");
    writeFileAtomically(folder + "/bramel.ini",
                        "[Option]\r\nEveryLine=0\r\nOneOver=20\r\nAB_Lessthan=20\r\nAll_Lessthan=24\r\n");
}

std::string cliPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bramel-cli").string();
}

// Peak resident memory of one export by the command, in MB.
double exportPeakMb(const std::string& folder) {
    const std::string cli = cliPath();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(cli.c_str(), "bramel-cli", "export-word", "out.docx", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("bramel-cli export-word failed on the large bank");
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes
}

void runCli(const std::string& folder) {
    const std::string command = "cd '" + folder + "' && '" + cliPath() + "' export-word out.docx >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("bramel-cli export-word failed");
}

std::string documentXml(const std::string& docx) {
    int error = 0;
    zip_t* archive = zip_open(docx.c_str(), ZIP_RDONLY, &error);
    if (!archive) throw std::runtime_error("no document to read");
    zip_stat_t stat;
    zip_stat(archive, "word/document.xml", 0, &stat);
    std::string xml(stat.size, '\0');
    zip_file_t* file = zip_fopen(archive, "word/document.xml", 0);
    if (!file || zip_fread(file, xml.data(), xml.size()) != static_cast<zip_int64_t>(xml.size()))
        throw std::runtime_error("cannot read the document part");
    zip_fclose(file);
    zip_discard(archive);
    return xml;
}

// Every row of the selection, the fields the export reads touched once.
size_t readRows(const std::string& bank) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(bank.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, statements::wordExport(0, "对", "错", {}).sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    size_t bytes = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(st, c);
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

void deflateTo(const std::string& path, const std::string& xml) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_source_keep(memory);
    const zip_int64_t index =
        zip_file_add(archive, "word/document.xml", zip_source_buffer(archive, xml.data(), xml.size(), 0), 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    if (zip_close(archive) < 0) throw std::runtime_error("zip failed");
    zip_stat_t stat;
    zip_source_stat(memory, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_open(memory);
    zip_source_read(memory, bytes.data(), bytes.size());
    zip_source_close(memory);
    zip_source_free(memory);
    zip_error_fini(&error);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        throw std::runtime_error("cannot write the floor's zip");
    ::close(fd);
}

}  // namespace

int main() {
    const std::string folder = outDir() + "/word-10k";
    makeBank(folder, kQuestions);
    runCli(folder);  // warms the caches and gives the floor its document
    const std::string xml = documentXml(folder + "/out.docx");
    const auto m = compare(
        kRuns, [&] { runCli(folder); },
        [&] {
            if (readRows(folder + "/" + kBankFileName) == 0) throw std::runtime_error("no rows");
            deflateTo(folder + "/floor.zip", xml);
        });
    report("word-10k", m.ours, m.floor);

    const std::string large = outDir() + "/word-300k";
    makeBank(large, kLargeBank);
    std::printf("bench word-300k-rss mb %.0f\n", exportPeakMb(large));
}
