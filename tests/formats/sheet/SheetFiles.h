#pragma once
// Small workbooks made by the tests themselves: .xlsx through libxlsxwriter, anything
// else through a Python script (openpyxl, xlwt, zipfile), see support/PythonScript.h.
#include <xlsxwriter.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/PythonScript.h"
#include "support/TempDir.h"

namespace bramel::test {

using SheetRows = std::vector<std::vector<std::string>>;

// One sheet of texts, row 1 first; empty texts leave the cell empty.
inline void writeXlsx(const std::string& path, const SheetRows& rows) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), rows[r][c].c_str(),
                                       nullptr);
    if (workbook_close(workbook) != LXW_NO_ERROR) throw std::runtime_error("libxlsxwriter failed on " + path);
}

}  // namespace bramel::test
