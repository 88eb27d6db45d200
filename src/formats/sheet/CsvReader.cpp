/*
 * Decodes CSV bytes and splits them into a SheetGrid, which is wrapped as a one-sheet workbook.
 * Text after a byte-order mark is read as UTF-8, text that validates as UTF-8 is used as is, and
 * anything else is converted from GBK. A single pass then walks the text, and endField stores each
 * non-empty field at the current row and column. The first error, whether from decoding, a
 * too-long field or grid.room(), ends the loop and is returned instead of a workbook.
 */
#include "formats/sheet/CsvReader.h"

#include "base/Gbk.h"
#include "formats/sheet/CellText.h"

namespace bramel {

Result<std::unique_ptr<WorkbookReader>> readCsv(const std::string& bytes, const std::string& sheetName,
                                                char separator, int* firstRowFields) {
    std::string_view text = bytes;
    std::string converted;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.remove_prefix(3);
        if (!celltext::isValidUtf8(text)) return Status::Error("文件以 UTF-8 标记开头，但其中有不是 UTF-8 的字节");
    } else if (celltext::isValidUtf8(bytes)) {
    } else if (auto gbkText = gbk::toUtf8(bytes)) {
        converted = std::move(*gbkText);
        text = converted;
    } else {
        return Status::Error("文本既不是 UTF-8 也不是 GBK 编码，无法读取");
    }

    SheetGrid grid;
    int row = 1, column = 1;
    std::string field;
    bool quoted = false, fieldStarted = false;
    Status problem;
    auto endField = [&] {
        // Empty fields, and fields past SheetGrid::kColumns, are not stored but still advance the
        // column.
        if (!field.empty() && column <= SheetGrid::kColumns) {
            if (celltext::tooLongForCell(field) && problem)
                problem = Status::Error(celltext::tooLongMessage(
                    row, column, field.size() > celltext::kMaxCellBytes ? field.size() : celltext::characterCount(field)));
            grid.set(row, column, grid.add(field));
            if (problem) problem = grid.room();
        }
        field.clear();
        ++column;
        fieldStarted = false;
    };
    for (size_t i = 0; i < text.size() && problem; ++i) {
        const char c = text[i];
        // A field past what any cell may hold is refused when it ends; only its
        // excess is not kept.
        if (field.size() > celltext::kMaxCellBytes) field.resize(celltext::kMaxCellBytes + 1);
        // Inside quotes a doubled quote is one literal quote; a quote opens quoting only at a
        // field's start and is kept as text anywhere else.
        if (quoted) {
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else quoted = false;
        } else if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == separator) {
            endField();
        } else if (c == '\n' || c == '\r') {
            endField();
            if (row == 1 && firstRowFields) *firstRowFields = column - 1;
            // CR LF counts as one line break; a lone CR also ends a line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++row;
            column = 1;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The field in progress counts, empty or not.
    if (row == 1 && firstRowFields) *firstRowFields = column;
    if (problem && (fieldStarted || !field.empty())) endField();
    if (!problem) return problem;
    return std::unique_ptr<WorkbookReader>(new GridWorkbook(sheetName, std::move(grid)));
}

}  // namespace bramel
