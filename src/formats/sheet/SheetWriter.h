#pragma once
// A workbook of one sheet of text cells, made for one file and written row by row,
// first row first. Every cell is a text cell, so a text that looks like a number or a
// formula (`007`, `=1+1`) reads back as typed. An empty text leaves its cell empty.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace bramel {

class SheetWriter {
public:
    // Excel's limit for one cell, counted in UTF-16 code units as Excel counts.
    static constexpr size_t kMaxCellChars = 32767;

    virtual ~SheetWriter() = default;
    // Appends the next row. Fails when the sheet is full or a text is not UTF-8 or
    // longer than kMaxCellChars; the message says which limit and where. A writer that
    // failed takes no more rows and saves nothing: it repeats the failure.
    virtual Status addRow(const std::vector<std::string_view>& cells) = 0;
    // Writes the workbook to a temporary file beside its path and renames it into
    // place; on failure the file at the path is as it was and no temporary is left.
    // A writer dropped without save() leaves nothing behind either.
    virtual Status save() = 0;
};

// The writer for the file `path`: .xlsx when the name ends in ".xlsx" (any case), else
// .xls. Fails when nothing can be written in the folder of `path`.
Result<std::unique_ptr<SheetWriter>> sheetWriterFor(const std::string& path, const std::string& sheetName);
// Whether the name ends in ".xlsx", or ".xls", in any case.
bool isXlsxName(const std::string& path);
bool isXlsName(const std::string& path);

// UTF-16 code units of `utf8`; SIZE_MAX when it is not UTF-8 (overlong forms and
// surrogates included).
size_t checkedUtf16Length(std::string_view utf8);
// Appends `utf8` as UTF-16 to `out`; false, with `out` partly filled, when `utf8` is
// not UTF-8.
bool toUtf16(std::string_view utf8, std::u16string& out);
// "A", "B", …, "Z", "AA", … for the 0-based column.
std::string columnLetters(size_t column);
// "第 3 行 B 列的文字" for the 0-based row and column: where a cell's failure lies.
std::string cellPlace(int row, size_t column);

}  // namespace bramel
