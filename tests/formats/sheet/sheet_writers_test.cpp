// The .xls and .xlsx writers, read back by xlrd and openpyxl: one table of texts that
// must come back as typed, text cells all; the limits of each format refused whole,
// leaving nothing behind; and a workbook large enough for every part of the container.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/sheet/SheetWriter.h"
#include "formats/sheet/WorkbookReader.h"
#include "formats/sheet/XlsWriter.h"
#include "support/SheetReadBack.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Concatenates piece times times, used to build cells near the length limit.
std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Drives one writer from sheetWriterFor through every row and then save, returning the first
// failure; save is reached only when every row was accepted, and a writer that could not be made
// returns its status.
Status writeSheet(const std::string& path, const std::string& sheet, const Rows& rows) {
    auto writer = sheetWriterFor(path, sheet);
    if (!writer) return writer.status();
    for (const auto& row : rows) {
        // The views borrow the strings of row, which outlive the addRow call.
        std::vector<std::string_view> cells(row.begin(), row.end());
        if (Status s = (*writer)->addRow(cells); !s) return s;
    }
    return (*writer)->save();
}

std::vector<std::string> filesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // Sorted so the comparison does not depend on the directory's order.
    std::sort(names.begin(), names.end());
    return names;
}

// Drops empty cells at the end of each row, because reading back reports a row only up to its last
// filled cell; a row left empty stays in place.
Rows trimmed(Rows rows) {
    for (auto& row : rows)
        while (!row.empty() && row.back().empty()) row.pop_back();
    return rows;
}

const char* const kFormats[] = {"sheet.xls", "sheet.xlsx"};

}  // namespace

TEST(SheetWriters, TextsReadBackAsTyped) {
    // Each case becomes one row. The longest cell is kMaxCellChars - 1 x's plus one 中, exactly
    // 32,767 units; the pairs case is 16,383 emoji of two units each, 32,766 units.
    const struct {
        const char* label;
        std::vector<std::string> cells;
    } cases[] = {
        {"Chinese", {"第一章 计算机基础", "下列说法中，正确的是（ ）。"}},
        {"outside the BMP", {"𠀀𠀁", "😀 and 𝄞"}},
        {"empty cells between", {"", "B only", "", "D only"}},
        {"looks like numbers or formulas", {"007", "=1+1", "1e5", "TRUE", "-0", "2024-03-15"}},
        {"escape-like text", {"_x0041_", "a_x000D_b", "_x005F_", "_xZZZZ_", "_x12_"}},
        {"control characters", {"line\nbreak", "tab\there", "cr\r\nlf", "bell\a"}},
        {"what XML cannot hold", {std::string("前\0后", 7), "\xEF\xBF\xBE", "a\xEF\xBF\xBF" "b", "\x01\x1F", "\x7F"}},
        {"the longest cell", {repeat("x", SheetWriter::kMaxCellChars - 1) + "中"}},
        {"longest in pairs", {repeat("😀", SheetWriter::kMaxCellChars / 2)}},
        {"long narrow and wide", {repeat("ab", 9000), repeat("字", 9000)}},
        {"repeated", {"第一章 计算机基础", "下列说法中，正确的是（ ）。"}},
    };
    Rows rows = {{"纲要", "题干", "答案", "解析"}};
    for (const auto& c : cases) rows.push_back(c.cells);
    // One header, eleven case rows and seventy more make 82 rows.
    for (int i = 0; i < 70; ++i) rows.push_back({"行 " + std::to_string(i)});  // more than two blocks of rows

    for (const char* name : kFormats) {
        SCOPED_TRACE(name);
        TempDir dir;
        ASSERT_TRUE(writeSheet(dir.file(name), "Bramel", rows));
        const ReadBack back = readBack(dir.file(name));
        ASSERT_EQ(back.failure, "");
        EXPECT_EQ(back.sheetNames, std::vector<std::string>{"Bramel"});
        const Rows expected = trimmed(rows);
        ASSERT_EQ(back.rows.size(), expected.size());
        auto ours = openWorkbook(dir.file(name));
        ASSERT_TRUE(ours) << ours.message();
        for (size_t r = 0; r < expected.size(); ++r) {
            // Row 0 is the header, so row r shows case r - 1; rows past the cases are named by
            // number.
            SCOPED_TRACE(r == 0 || r > std::size(cases) ? "row " + std::to_string(r) : cases[r - 1].label);
            EXPECT_EQ(back.rows[r], expected[r]);
            for (size_t c = 0; c < expected[r].size(); ++c)
                EXPECT_EQ((*ours)->cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1), expected[r][c]) << "our reader";
        }
    }
}

TEST(SheetWriters, RefuseWhatTheFormatCannotHoldAndLeaveNothingBehind) {
    for (const char* name : kFormats) {
        SCOPED_TRACE(name);
        TempDir dir;
        auto writer = sheetWriterFor(dir.file(name), "Bramel");
        ASSERT_TRUE(writer);
        ASSERT_TRUE((*writer)->addRow({"h"}));
        // 32,767 one-unit characters plus an emoji of two UTF-16 units give 32,769.
        const std::string tooLong = repeat("字", SheetWriter::kMaxCellChars) + "😀";  // 32,769 units
        const Status refused = (*writer)->addRow({"ok", tooLong});
        ASSERT_FALSE(refused);
        // Row 2 because one row was accepted before; column B because the long text is the second
        // cell.
        EXPECT_EQ(refused.message(), "第 2 行 B 列的文字有 32769 个字符，超出了 Excel 单元格最多 32767 个字符的上限。");
        // Once a row fails, save returns that same failure instead of writing.
        EXPECT_EQ((*writer)->save().message(), refused.message());  // a failed writer saves nothing
        // Dropping the writer without saving must leave no file, partial or temporary.
        writer->reset();

        auto other = sheetWriterFor(dir.file(name), "Bramel");
        ASSERT_TRUE(other);
        // Bytes C0 AF are not valid UTF-8; row 1 because this writer has taken no row yet.
        EXPECT_EQ((*other)->addRow({"ok", "\xC0\xAF"}).message(), "第 1 行 B 列的文字不是有效的 UTF-8 文本。");
        other->reset();
        // Neither refused writer left any file in the directory.
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{});
    }

    TempDir dir;
    auto writer = sheetWriterFor(dir.file("full.xls"), "Bramel");
    ASSERT_TRUE(writer);
    // kMaxRows rows (65,536 per the message) are all accepted; the next is row 65,537 and is
    // refused.
    for (int i = 0; i < XlsWriter::kMaxRows; ++i) ASSERT_TRUE((*writer)->addRow({"r"}));
    const Status full = (*writer)->addRow({"one more"});
    ASSERT_FALSE(full);
    EXPECT_EQ(full.message(), "第 65537 行超出了 .xls 文件每张工作表最多 65536 行的上限；请改用以 .xlsx 结尾的文件名导出。");
}

TEST(SheetWriters, XlsPastSevenMegabytesListsItsAllocationTablePastTheHeader) {
    // Past 109 sectors of allocation table (7 MB) the container lists the rest in
    // sectors of their own; every row must still read back.
    TempDir dir;
    Rows rows = {{"纲要", "题干"}};
    // 2200 rows each carrying 1900 characters of 题, over four million characters, push the file
    // past the size checked next.
    for (int i = 0; i < 2200; ++i) rows.push_back({std::to_string(i), std::to_string(i) + repeat("题", 1900)});
    ASSERT_TRUE(writeSheet(dir.file("big.xls"), "Bramel", rows));
    // Each 512-byte allocation sector lists 128 sectors of 512 bytes, so 109 of them cover 109 ×
    // 128 × 512 = 7,143,424 bytes; a larger file needs its list beyond the header.
    ASSERT_GT(std::filesystem::file_size(dir.file("big.xls")), 109u * 128 * 512);
    const ReadBack back = readBack(dir.file("big.xls"));
    ASSERT_EQ(back.failure, "");
    // No empty cells here, so the rows compare untrimmed.
    EXPECT_EQ(back.rows, rows);
}

TEST(SheetWriters, SavingReplacesAnExistingFile) {
    for (const char* name : kFormats) {
        SCOPED_TRACE(name);
        TempDir dir;
        writeFile(dir.file(name), "old");
        ASSERT_TRUE(writeSheet(dir.file(name), "Bramel", {{"新"}}));
        EXPECT_EQ(readBack(dir.file(name)).rows, Rows{{"新"}});
        // The old file was replaced and no other file remains.
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{name});
    }
}
