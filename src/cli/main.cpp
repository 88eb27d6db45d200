// bramel-cli: the bank's commands without a window, on qbk.db and bramel.ini of the
// working folder.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bank/CountStatistics.h"
#include "bank/ImportCheck.h"
#include "bank/Importer.h"
#include "bank/ProgressStatistics.h"
#include "bank/SpreadsheetExport.h"
#include "exam/PaperDocument.h"
#include "exam/PaperDraw.h"
#include "formats/ini/IniFile.h"
#include "memory/AnswerHistory.h"
#include "settings/DisplaySettings.h"
#include "store/Database.h"
#include "wordexport/DocxExport.h"

namespace {

// Process exit codes: 0 for success, 1 for a command that ran and failed, and 2 for a command line
// that could not be used, which is what usage() returns.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Prints "bramel-cli: <problem>" only when a problem is given, then the whole help text, all of it
// on standard error.
int usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "bramel-cli: " << problem << "\n";
    std::cerr << "用法: bramel-cli import [--replace | --update] [--skip-bad] 文件\n"
                 "      bramel-cli import --check [--skip-bad] 文件\n"
                 "  把工作簿（.xls、.xlsx、.ods 或 CSV）或文档（.docx、.odt、.doc、.txt）中的题目\n"
                 "  导入当前文件夹的题库 qbk.db。\n"
                 "  --replace  导入前删除现存所有记录（导入失败时题库保持原样）。\n"
                 "  --update   更新已有题目：题型和题干（去掉首尾空白）与题库中的题目相同的行更新那道题的\n"
                 "             纲要、选项、答案和解析，保留它的收藏、标记和做题记录；其余的行追加。\n"
                 "  --check    只检查：逐行列出题型、答案和选项数，以及可能有误的行，什么也不写。\n"
                 "  --skip-bad 文档中有无法识别的题目时跳过它们，导入其余的题目（否则什么也不导入）。\n"
                 "      bramel-cli stats [方式]\n"
                 "  按方式统计题库的题目数量，输出以制表符分隔的表格，首行为列名。\n"
                 "  方式: 0 或 题型（默认）、1 或 纲要、2 或 题型-纲要、3 或 纲要-题型。\n"
                 "      bramel-cli stats --progress | --missed\n"
                 "  --progress 逐日列出前 30 天（含今天）的答题数、正确数（评分 2 或 3）和正确率，\n"
                 "             以及今后 30 天（含今天，今天含已过期的）每天到期复习的题数。\n"
                 "  --missed   列出答错次数最多的 20 道题：题号、答错次数、上次答题日期和题干。\n"
                 "      bramel-cli export-word 文件\n"
                 "  按 bramel.ini 的导出范围和选项排列把题目写成 Word 文档（.docx）。\n"
                 "      bramel-cli export 种类 文件\n"
                 "  把当前文件夹题库中的题目导出为工作簿；文件名以 .xlsx 结尾时为 .xlsx，否则为 .xls。\n"
                 "  种类: grid（题库管理表格的全部行）、template（导入模板）、wrong-judgement（仅选项错误判断题）、\n"
                 "        right-judgement（仅选项正确判断题）、all-choice（全选多选题）。\n"
                 "      bramel-cli memory [--rebuild] [--due]\n"
                 "  逐题列出有答题历史的题目的记忆状态，以制表符分隔，首行为列名。\n"
                 "  --rebuild  先按答题历史和 bramel.ini 的 Retention 重算全部记忆状态。\n"
                 "  --due      只列今天及以前到期的题目，按复习顺序（最易遗忘的在前）。\n"
                 "      bramel-cli exam-paper [--seed 种子] 文件\n"
                 "  按 bramel.ini 的 Exam 设置抽一份模拟试卷，写成 Word 文档（.docx），答案与解析在最后；\n"
                 "  输出所用的种子，同一种子在同一题库上抽出同一份试卷。\n";
    return kExitUsage;
}

// False for a missing path, a folder or any other non-regular file, so import refuses these before
// any bank is opened.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The working folder's bank, for the commands that only read it: opened read-only, so a
// folder without one gets none made and a bank on read-only media can still be read.
// Null once the reason is on standard error.
std::unique_ptr<bramel::Database> openExistingBank() {
    auto db = bramel::Database::open(bramel::kBankFileName, bramel::Database::Access::ReadOnly);
    if (!db) {
        std::cerr << db.message() << "\n";
        return nullptr;
    }
    return std::move(*db);
}

// The way past a document's unreadable questions, after the failure that lists them.
std::string skipBadHint(const bramel::ImportReport& report) {
    return report.unreadableQuestions.empty() ? "" : "加 --skip-bad 可跳过这些题目，导入其余的题目";
}

// One line per row the import would read, its warnings below it, then the totals; a
// row the import would fail at gives its message instead, as the import would.
int runCheck(const std::string& file, const bramel::DisplaySettings& settings, bool skipBad) {
    // The check reads the right and wrong words from the settings, exactly as a real import would.
    const bramel::ImportCheck check = bramel::checkImport(file, settings.rightWord, settings.wrongWord, skipBad);
    for (const bramel::CheckedRow& row : check.rows) {
        // Copied so line breaks can be replaced: "a\r\nb" becomes "a↵b", and each lone "\r" or
        // "\n" becomes one ↵.
        std::string answer = row.answer;
        // An essay answer may span lines; each row stays on one.
        for (size_t at; (at = answer.find_first_of("\r\n")) != std::string::npos;)
            answer.replace(at, answer.compare(at, 2, "\r\n") == 0 ? 2 : 1, "↵");
        // Rows from a document are numbered by paragraph (段) and rows from a workbook by row (行);
        // the type name is kTypeNames indexed by the enum's value.
        std::cout << "第" << row.row << (check.fromDocument ? "段" : "行") << "\t" << bramel::kTypeNames[static_cast<size_t>(row.type)] << "\t答案："
                  << answer << "\t" << row.optionCount << " 个选项\n";
        for (const std::string& warning : row.warnings) std::cout << "\t警告：" << warning << "\n";
    }
    // On success the questions that would be skipped are listed next, and then one summary line
    // with the counts.
    if (!check.outcome.ok) {
        // Flushed first so the listed rows come before the error when both streams go to the same
        // terminal.
        std::cout.flush();
        std::cerr << check.outcome.message() << skipBadHint(check.outcome) << "\n";
        return kExitFailed;
    }
    for (const bramel::UnreadableQuestion& q : check.unreadable)
        std::cout << "第" << q.paragraph << "段\t无法识别，将跳过：" << q.text << "\t" << q.reason << "\n";
    std::cout << check.outcome.imported << " 条可导入，" << check.warningCount << " 条警告";
    if (!check.unreadable.empty()) std::cout << "，跳过 " << check.unreadable.size() << " 道无法识别的题目";
    std::cout << "\n";
    return kExitOk;
}

int runImport(const std::vector<std::string>& args) {
    bool replace = false;
    bool update = false;
    bool checkOnly = false;
    bool skipBad = false;
    std::string file;
    // Any argument starting with '-' that is not a known option is refused, except a lone "-". The
    // first other argument is the file, and a second one is refused.
    for (const auto& arg : args) {
        if (arg == "--replace") replace = true;
        else if (arg == "--update") update = true;
        else if (arg == "--check") checkOnly = true;
        else if (arg == "--skip-bad") skipBad = true;
        else if (!arg.empty() && arg[0] == '-' && arg != "-") return usage("未知的选项 " + arg);
        else if (file.empty()) file = arg;
        else return usage("只能导入一个文件");
    }
    if (file.empty()) return usage("缺少要导入的文件");
    // Conflicting options are refused before the file is looked at, so "--check --update x" gets
    // the option message even when x does not exist.
    if (checkOnly && (replace || update)) return usage(std::string("--check 什么也不写，不能与 ") + (replace ? "--replace" : "--update") + " 同用");
    if (replace && update) return usage("--replace 与 --update 不能同用");
    if (!isRegularFile(file)) return usage("找不到文件 " + file);
    // Before the bank is opened: a check neither needs nor creates one.
    if (checkOnly) return runCheck(file, bramel::readDisplaySettings(bramel::IniFile(bramel::kSettingsFileName)), skipBad);

    // Opened with the default access, unlike the read-only opening used by the commands that only
    // read.
    auto db = bramel::Database::open(bramel::kBankFileName);
    if (!db) {
        std::cerr << db.message() << "\n";
        return kExitFailed;
    }
    const bramel::IniFile ini(bramel::kSettingsFileName);
    const bramel::DisplaySettings settings = bramel::readDisplaySettings(ini);

    bramel::ImportOptions options;
    options.emptyFirst = replace;
    options.updateExisting = update;
    options.rightWord = settings.rightWord;
    options.wrongWord = settings.wrongWord;
    options.skipUnreadable = skipBad;
    // Counts are shown only when standard error is a terminal. "\r" rewrites the same line, and
    // the blank write afterwards clears it, so redirected output carries no counters.
    const bool showProgress = ::isatty(STDERR_FILENO);
    if (showProgress) options.progress = [](int n) { std::fprintf(stderr, "\r%d", n); };

    const bramel::ImportReport report = bramel::importQuestions(**db, file, options);
    if (showProgress) std::fprintf(stderr, "\r          \r");
    if (!report.ok) {
        std::cerr << report.message() << skipBadHint(report) << "\n";
        return kExitFailed;
    }
    std::cout << report.message() << "\n";
    return kExitOk;
}

// A cell on one line of the table: tabs and line breaks inside it become spaces.
std::string tableCell(std::string text) {
    // "a\tb\nc" becomes "a b c", so a cell cannot break the tab-separated layout or the
    // one-row-per-line rule.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// The answer history's figures: the per-day table (--progress) or the most missed
// questions (--missed), tab-separated under a header line.
int runProgress(const std::string& what) {
    const auto db = openExistingBank();
    if (!db) return kExitFailed;
    const bramel::DisplaySettings settings = bramel::readDisplaySettings(bramel::IniFile(bramel::kSettingsFileName));
    // masterCount from the settings is passed along with the bank when loading the figures.
    auto report = bramel::loadProgress(*db, settings.masterCount);
    if (!report) {
        std::cerr << report.message() << "\n";
        return kExitFailed;
    }
    const auto line = [](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) std::cout << (i ? "\t" : "") << tableCell(cells[i]);
        std::cout << "\n";
    };
    // Any other argument here means --missed, because runStats calls this only for these two.
    if (what == "--progress") {
        line({bramel::kProgressDayColumns.begin(), bramel::kProgressDayColumns.end()});
        for (const auto& row : bramel::progressDayTable(*report)) line(row);
    } else {
        line({"题号", "答错", "上次", "题干"});
        for (const auto& q : report->mostMissed) line({std::to_string(q.id), std::to_string(q.misses), q.lastDate, q.stem});
    }
    // A write failure that shows up at the flush turns the exit code into 1, even though the
    // figures were computed.
    return std::cout.flush() ? kExitOk : kExitFailed;
}

int runStats(const std::vector<std::string>& args) {
    // More than one argument is refused before anything else; no argument means mode 0, counting
    // by 题型.
    if (args.size() > 1) return usage("只能给出一种统计方式");
    if (!args.empty() && (args[0] == "--progress" || args[0] == "--missed")) return runProgress(args[0]);
    const int mode = args.empty() ? 0 : bramel::countModeNamed(args[0]);
    // countModeNamed gives a negative number for a name it does not know.
    if (mode < 0) return usage("未知的统计方式 " + args[0]);
    const auto db = openExistingBank();
    if (!db) return kExitFailed;
    auto table = bramel::countQuestions(*db, mode);
    if (!table) {
        std::cerr << table.message() << "\n";
        return kExitFailed;
    }
    // Prints any row of cells and takes a function that turns each cell into text: the plain name
    // for the header and Value::toText for the data rows.
    const auto line = [](const auto& cells, const auto& text) {
        for (size_t i = 0; i < cells.size(); ++i) std::cout << (i ? "\t" : "") << tableCell(text(cells[i]));
        std::cout << "\n";
    };
    line(table->columns, [](const std::string& name) { return name; });
    for (const auto& row : table->rows) line(row, [](const bramel::Value& v) { return v.toText(); });
    return std::cout.flush() ? kExitOk : kExitFailed;
}

int runExportWord(const std::vector<std::string>& args) {
    // Exactly one non-empty argument is accepted, and it names the file; an argument starting with
    // '-', even a lone "-", is refused below.
    if (args.size() != 1 || args[0].empty()) return usage(args.empty() ? "缺少要写入的文件" : "只能写入一个文件");
    if (args[0][0] == '-') return usage("未知的选项 " + args[0]);
    const std::string& file = args[0];
    const auto db = openExistingBank();
    if (!db) return kExitFailed;
    const bramel::IniFile ini(bramel::kSettingsFileName);
    const bramel::DisplaySettings words = bramel::readDisplaySettings(ini);
    const bool showProgress = ::isatty(STDERR_FILENO);
    bramel::WordExportProgress progress;
    if (showProgress) progress = [](int n, int total) { std::fprintf(stderr, "\r%d/%d", n, total); };

    const auto written = bramel::exportToDocx(*db, bramel::readWordExportSettings(ini), words.rightWord,
                                              words.wrongWord, file, progress);
    if (showProgress) std::fprintf(stderr, "\r                      \r");
    if (!written) {
        std::cerr << written.message() << "\n";
        return kExitFailed;
    }
    std::cout << "已导出 " << *written << " 道题到 " << file << "\n";
    return kExitOk;
}

int runExport(const std::vector<std::string>& args) {
    // Maps each command-line kind name to its ExportKind; names are compared exactly, so any other
    // spelling is unknown.
    static const struct {
        const char* name;
        bramel::ExportKind kind;
    } kinds[] = {{"grid", bramel::ExportKind::Grid},
                 {"template", bramel::ExportKind::Template},
                 {"wrong-judgement", bramel::ExportKind::FalseJudgements},
                 {"right-judgement", bramel::ExportKind::TrueJudgements},
                 {"all-choice", bramel::ExportKind::AllOptionsChoice}};
    // The message depends on the count: nothing given, only the kind given, or more than two
    // arguments.
    if (args.size() != 2) return usage(args.empty() ? "缺少导出的种类和文件" : args.size() == 1 ? "缺少导出的文件" : "参数太多");
    bramel::ExportRequest request;
    const auto* found = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return args[0] == k.name; });
    if (found == std::end(kinds)) return usage("未知的导出种类 " + args[0]);
    request.kind = found->kind;
    request.fileName = args[1];
    // An empty name, or one ending in '/' and so naming a folder, is refused before the bank is
    // opened.
    if (request.fileName.empty() || request.fileName.back() == '/') return usage("缺少导出的文件名");

    const auto db = openExistingBank();
    if (!db) return kExitFailed;
    const bramel::IniFile ini(bramel::kSettingsFileName);
    const bramel::DisplaySettings settings = bramel::readDisplaySettings(ini);
    request.rightWord = settings.rightWord;
    request.wrongWord = settings.wrongWord;
    const bool showProgress = ::isatty(STDERR_FILENO);
    if (showProgress) request.progress = [](int done, int total) { std::fprintf(stderr, "\r%d/%d", done, total); };

    const auto written = bramel::exportSheet(*db, request);
    if (showProgress) std::fprintf(stderr, "\r                      \r");
    if (!written) {
        std::cerr << written.message() << "\n";
        return kExitFailed;
    }
    std::cout << bramel::kExported << "\n";
    return kExitOk;
}

// Stability and difficulty with six decimals, whatever the locale.
std::string sixDecimals(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

int runMemory(const std::vector<std::string>& args) {
    bool rebuild = false;
    bool dueOnly = false;
    for (const auto& arg : args) {
        if (arg == "--rebuild") rebuild = true;
        else if (arg == "--due") dueOnly = true;
        else return usage("未知的选项 " + arg);
    }
    auto db = openExistingBank();
    if (!db) return kExitFailed;
    const bramel::DisplaySettings settings = bramel::readDisplaySettings(bramel::IniFile(bramel::kSettingsFileName));
    // The read-only handle is released before the bank is opened again to be written, and the list
    // below then reads from the writable handle with the rebuilt states.
    if (rebuild) {
        // The bank is there (the read-only opening said so): now opened to be written.
        db.reset();
        auto writable = bramel::Database::open(bramel::kBankFileName);
        if (!writable) {
            std::cerr << writable.message() << "\n";
            return kExitFailed;
        }
        db = std::move(*writable);
        if (bramel::Status s = bramel::memory::rebuildMemory(*db, settings.retention); !s) {
            std::cerr << s.message() << "\n";
            return kExitFailed;
        }
    }
    auto lines = bramel::memory::listMemory(*db, dueOnly);
    if (!lines) {
        std::cerr << lines.message() << "\n";
        return kExitFailed;
    }
    // The header names the eight fields printed for each line below, in the same order; 错题本 is
    // judged against masterCount.
    std::cout << "题号\t次数\t稳定性\t难度\t上次\t到期\t错题本\t连对\n";
    for (const auto& line : *lines) {
        const bramel::memory::QuestionMemory& m = line.memory;
        std::cout << line.questionId << "\t" << m.answers << "\t" << sixDecimals(m.state.stability) << "\t"
                  << sixDecimals(m.state.difficulty) << "\t" << line.lastDate << "\t" << line.dueDate << "\t"
                  << (m.inWrongBook(settings.masterCount) ? "是" : "否") << "\t" << m.sinceForgot << "\n";
    }
    return std::cout.flush() ? kExitOk : kExitFailed;
}

int runExamPaper(const std::vector<std::string>& args) {
    std::string file;
    std::optional<std::uint64_t> seed;
    // Options and the file may come in any order. "--seed" always takes the next argument as its
    // value, even one starting with '-', and that value is then checked as a number.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seed") {
            if (i + 1 == args.size()) return usage("--seed 后缺少种子");
            const std::string& text = args[++i];
            std::uint64_t value = 0;
            // from_chars into an unsigned type takes digits only: "12x" stops before the x and
            // fails the end check, "-5" fails outright, and a value above the int64_t maximum is
            // refused.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
                value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return usage("种子应为非负整数：" + text);
            seed = value;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage("未知的选项 " + args[i]);
        } else if (file.empty()) {
            file = args[i];
        } else {
            return usage("只能写入一个文件");
        }
    }
    if (file.empty()) return usage("缺少要写入的文件");
    const auto db = openExistingBank();
    if (!db) return kExitFailed;
    // Without --seed a new seed is drawn; it is printed at the end so that --seed with it draws
    // the same paper from the same bank.
    const std::uint64_t used = seed.value_or(bramel::newPaperSeed());
    const auto paper = bramel::exportPaper(*db, bramel::readExamSettings(bramel::kSettingsFileName),
                                           bramel::IniFile(bramel::kSettingsFileName), used, file);
    if (!paper) {
        std::cerr << paper.message() << "\n";
        return kExitFailed;
    }
    std::cout << "已把 " << paper->questions.size() << " 道题的试卷写到 " << file << "\n种子 " << used << "\n";
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program's own name, is left out, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Without any arguments only the help text is shown, with exit code 2.
    if (args.empty()) return usage("");
    if (args[0] == "import") return runImport({args.begin() + 1, args.end()});
    if (args[0] == "stats") return runStats({args.begin() + 1, args.end()});
    if (args[0] == "export-word") return runExportWord({args.begin() + 1, args.end()});
    if (args[0] == "export") return runExport({args.begin() + 1, args.end()});
    if (args[0] == "memory") return runMemory({args.begin() + 1, args.end()});
    if (args[0] == "exam-paper") return runExamPaper({args.begin() + 1, args.end()});
    // Command names are compared exactly; anything else gets the help text with the unknown name.
    return usage("未知的命令 " + args[0]);
}
