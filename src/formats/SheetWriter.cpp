/*
 * Chooses the .xls or .xlsx writer by file name and gives both writers shared text helpers.
 * utf16Length checks UTF-8 and counts its UTF-16 units, appendUtf16 converts text that has already
 * been checked, and cellPlace names a cell for error messages.
 */
#include "formats/SheetWriter.h"

#include <strings.h>

#include <cstdint>

#include "formats/XlsWriter.h"
#include "formats/XlsxWriter.h"

namespace bramel {

namespace {

bool endsWith(const std::string& path, const char* ending) {
    const size_t n = std::char_traits<char>::length(ending);
    // Matches the ending without regard to case, so ".XLSX" matches, and no name ending in ".xlsx"
    // also ends in ".xls".
    return path.size() >= n && ::strcasecmp(path.c_str() + path.size() - n, ending) == 0;
}

}  // namespace

bool isXlsxName(const std::string& path) { return endsWith(path, ".xlsx"); }

bool isXlsName(const std::string& path) { return endsWith(path, ".xls"); }

Result<std::unique_ptr<SheetWriter>> sheetWriterFor(const std::string& path, const std::string& sheetName) {
    if (isXlsxName(path)) return XlsxWriter::create(path, sheetName);
    // Every name not ending in .xlsx gets the .xls writer, including names without an .xls ending.
    return XlsWriter::create(path, sheetName);
}

// Returns SIZE_MAX for bad UTF-8. That covers stray continuation bytes, lead bytes C0, C1 or above
// F4, cut-off sequences, overlong 3- and 4-byte forms, surrogates and code points above U+10FFFF.
// A 4-byte character counts as 2 units, a surrogate pair.
size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            ++units;
            ++i;
            continue;
        }
        size_t len;
        uint32_t code;
        if (c >= 0xC2 && c <= 0xDF) len = 2, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, code = c & 0x07;
        else return SIZE_MAX;
        if (i + len > utf8.size()) return SIZE_MAX;
        for (size_t k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + k]);
            if ((t & 0xC0) != 0x80) return SIZE_MAX;
            code = (code << 6) | (t & 0x3F);
        }
        if ((len == 3 && code < 0x800) || (len == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return SIZE_MAX;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

void appendUtf16(std::string_view utf8, std::u16string& out) {
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Strips the length marker from the lead byte: 0x7F >> 2 = 0x1F, >> 3 = 0x0F and >> 4 =
        // 0x07; nothing here checks the input.
        uint32_t code = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // U+1F600 becomes 0xF600 after the subtraction, giving the high half 0xD83D and the low
        // half 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += len;
    }
}

std::string cellPlace(int row, size_t column) {
    std::string letters;
    // Writes the 1-based column in bijective base 26. For column 27, n=28 gives 'B', then n=1
    // gives 'A', so the result is "AB". The row is also shown 1-based.
    for (size_t n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return "第 " + std::to_string(row + 1) + " 行 " + letters + " 列的文字";
}

}  // namespace bramel
