/*
 * Runs read_sheet.py under the test Python and parses what it prints. The first line holds the
 * sheet names and each later line one row; cells are split by tabs, and each cell arrives in hex.
 */
#include "support/SheetReadBack.h"

#include <cstdio>
#include <sstream>

#include "base/AtomicFile.h"
#include "support/TempDir.h"

namespace bramel::test {
namespace {

// Two hex digits make one byte, e.g. "4162" gives "Ab"; an odd last digit is ignored.
std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    if (line.empty()) return cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(unhex(cell));
    // getline yields no field after a final tab, so this adds it: "61\t" gives "a" and an empty
    // cell.
    if (line.back() == '\t') cells.emplace_back();
    return cells;
}

}  // namespace

ReadBack readBack(const std::string& path) {
    TempDir dir;
    const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
    const int rc = runCommand(std::string(BRAMEL_PYTHON " '" BRAMEL_SOURCE_DIR "/tests/support/read_sheet.py' '") + path +
                              "' >'" + out + "' 2>'" + err + "'");
    ReadBack result;
    // On a non-zero exit only failure is set, from the reader's stderr.
    if (rc != 0) {
        result.failure = readWholeFile(err).value_or("the reader failed");
        return result;
    }
    std::stringstream lines(readWholeFile(out).value_or(""));
    std::string line;
    std::getline(lines, line);
    result.sheetNames = cellsOf(line);
    while (std::getline(lines, line)) result.rows.push_back(cellsOf(line));
    return result;
}

}  // namespace bramel::test
