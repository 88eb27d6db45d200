/*
 * Decodes a file's bytes as UTF-8, with or without a byte-order mark, or else as GBK. It then
 * splits the text into CSV fields, stored in a SheetGrid at 1-based rows and columns. The grid is
 * returned as a one-sheet GridWorkbook under the given name.
 */
#include "bank/CsvReader.h"

#include "settings/Gbk.h"

namespace bramel {

// Rejects truncated sequences, overlong forms, surrogates and anything above U+10FFFF. For
// example, E0 80 80 decodes to 0, which is below 0x800, and lead bytes C0 and C1 are never
// accepted.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned code;
        if (c >= 0xC2 && c <= 0xDF) len = 2, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, code = c & 0x07;
        else return false;
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = (code << 6) | (t & 0x3F);
        }
        if ((len == 3 && code < 0x800) || (len == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

Result<std::unique_ptr<WorkbookReader>> readCsv(const std::string& bytes, const std::string& sheetName) {
    std::string text;
    // After a mark, the text must be UTF-8: there is no fallback to GBK.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = bytes.substr(3);
        if (!isValidUtf8(text)) return Status::Error("文件以 UTF-8 标记开头，但其中有不是 UTF-8 的字节");
    } else if (isValidUtf8(bytes)) {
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
        // Empty fields and columns past SheetGrid::kColumns are not stored, but the column still
        // advances.
        if (!field.empty() && column <= SheetGrid::kColumns) grid.set(row, column, grid.add(field));
        field.clear();
        ++column;
        fieldStarted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, commas and line breaks stay in the field, and a doubled quote gives
            // one quote.
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else quoted = false;
        } else if (c == '"' && !fieldStarted) {
            // A quote opens quoting only at a field's start; a quote inside a field is kept as
            // text.
            quoted = fieldStarted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || c == '\r') {
            endField();
            // CR LF counts as one break, and a lone CR or LF also ends a row; a blank line still
            // advances the row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++row;
            column = 1;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Flushes a last field not followed by a line break; after a trailing break nothing is
    // pending.
    if (fieldStarted || !field.empty()) endField();
    return std::unique_ptr<WorkbookReader>(new GridWorkbook(sheetName, std::move(grid)));
}

}  // namespace bramel
