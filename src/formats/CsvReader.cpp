/*
 * Decodes the bytes to UTF-8, then splits the text in one pass into a SheetGrid wrapped as a
 * one-sheet workbook. Text after a UTF-8 BOM must be valid UTF-8; without a BOM, valid UTF-8 is
 * used as is and anything else is converted from GBK. Rows and columns count from 1, and
 * `firstRowFields`, when given, receives the number of fields on the first line.
 */
#include "formats/CsvReader.h"

#include "base/Gbk.h"
#include "formats/CellText.h"

namespace bramel {

Result<std::unique_ptr<WorkbookReader>> readCsv(const std::string& bytes, const std::string& sheetName,
                                                char separator, int* firstRowFields) {
    std::string text;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = bytes.substr(3);
        if (!celltext::isValidUtf8(text)) return Status::Error("文件以 UTF-8 标记开头，但其中有不是 UTF-8 的字节");
    } else if (celltext::isValidUtf8(bytes)) {
        text = bytes;
    } else if (auto converted = gbk::toUtf8(bytes)) {
        text = std::move(*converted);
    } else {
        return Status::Error("文本既不是 UTF-8 也不是 GBK 编码，无法读取");
    }

    SheetGrid grid;
    int row = 1, column = 1;
    std::string field;
    bool quoted = false, fieldStarted = false;
    auto endField = [&] {
        // Empty fields are not stored, and fields past SheetGrid::kColumns are dropped; both still
        // advance the column.
        if (!field.empty() && column <= SheetGrid::kColumns) grid.set(row, column, grid.add(field));
        field.clear();
        ++column;
        fieldStarted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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
            // endField has already moved `column` past the last field, so "a,b\n" reports 2.
            if (row == 1 && firstRowFields) *firstRowFields = column - 1;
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
    if (fieldStarted || !field.empty()) endField();
    return std::unique_ptr<WorkbookReader>(new GridWorkbook(sheetName, std::move(grid)));
}

}  // namespace bramel
