#pragma once
// Workbooks we wrote, read back by independent readers through BRAMEL_PYTHON: xlrd for
// .xls, openpyxl for .xlsx (read_sheet.py beside this file).
#include <string>
#include <vector>

namespace bramel::test {

struct ReadBack {
    std::string failure;  // the reader's complaint; empty when it read the file
    std::vector<std::string> sheetNames;
    // The first sheet, trailing empty cells of each row dropped; a cell that is not
    // text reads "<not text> " + what it holds.
    std::vector<std::vector<std::string>> rows;
};

ReadBack readBack(const std::string& path);

}  // namespace bramel::test
