/*
 * Picks the writer for an output file by its name. It also holds the text helpers the writers
 * share: a strict UTF-8 decoder behind UTF-16 length counting and conversion, and the column
 * letters and cell place used in messages.
 */
#include "formats/sheet/SheetWriter.h"

#include <strings.h>

#include <cstdint>

#include "formats/sheet/XlsWriter.h"
#include "formats/sheet/XlsxWriter.h"

namespace bramel {

namespace {

bool endsWith(const std::string& path, const char* ending) {
    const size_t n = std::char_traits<char>::length(ending);
    // Compared case-insensitively, so "Q.XLSX" counts as ending in ".xlsx".
    return path.size() >= n && ::strcasecmp(path.c_str() + path.size() - n, ending) == 0;
}

}  // namespace

bool isXlsxName(const std::string& path) { return endsWith(path, ".xlsx"); }

// ".xlsx" does not end in ".xls", so the two tests never both hold for one name.
bool isXlsName(const std::string& path) { return endsWith(path, ".xls"); }

Result<std::unique_ptr<SheetWriter>> sheetWriterFor(const std::string& path, const std::string& sheetName) {
    if (isXlsxName(path)) return XlsxWriter::create(path, sheetName);
    // Every name not ending in ".xlsx" gets the .xls writer, whatever its extension.
    return XlsWriter::create(path, sheetName);
}

namespace {

// Decodes the character at `i`; its length in bytes, 0 when the bytes there are not
// UTF-8 (overlong forms and surrogates included).
size_t decode(std::string_view utf8, size_t i, uint32_t& code) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
        code = c;
        return 1;
    }
    size_t len;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to the
    // refusal along with stray continuation bytes and 0xF5 and up. Example: "é" is C3 A9, giving
    // (0x03 << 6) | 0x29 = 0xE9 with length 2.
    if (c >= 0xC2 && c <= 0xDF) len = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, code = c & 0x07;
    else return 0;
    // A character cut off by the end of the text is refused.
    if (i + len > utf8.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto t = static_cast<unsigned char>(utf8[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        code = (code << 6) | (t & 0x3F);
    }
    if ((len == 3 && code < 0x800) || (len == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

size_t checkedUtf16Length(std::string_view utf8) {
    size_t units = 0;
    uint32_t code;
    for (size_t i = 0, len; i < utf8.size(); i += len) {
        if ((len = decode(utf8, i, code)) == 0) return SIZE_MAX;
        // Characters above U+FFFF take a surrogate pair, which is two units.
        units += code >= 0x10000 ? 2 : 1;
    }
    return units;
}

bool toUtf16(std::string_view utf8, std::u16string& out) {
    out.reserve(out.size() + utf8.size());
    uint32_t code;
    for (size_t i = 0, len; i < utf8.size(); i += len) {
        if ((len = decode(utf8, i, code)) == 0) return false;
        if (code >= 0x10000) {
            // Example: U+1F600 leaves 0xF600, giving 0xD83D and then 0xDE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return true;
}

std::string columnLetters(size_t column) {
    std::string letters;
    // Bijective base 26, built from the right. Column 25 gives "Z". Column 26 gives n = 27, which
    // yields "A" and then n = 1, which yields another "A", so "AA".
    for (size_t n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string cellPlace(int row, size_t column) {
    // The row is shown 1-based.
    return "第 " + std::to_string(row + 1) + " 行 " + columnLetters(column) + " 列的文字";
}

}  // namespace bramel
