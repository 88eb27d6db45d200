#include "formats/sheet/XlsxWriter.h"

#include <xlsxwriter.h>

#include <cctype>

namespace bramel {
namespace {

bool isEscapeAt(std::string_view text, size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (size_t k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) return false;
    return true;
}

}  // namespace

std::string escapeXlsxText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) out += "_x005F";
        out += text[i];
    }
    return out;
}

Result<std::unique_ptr<SheetWriter>> XlsxWriter::create(const std::string& path, const std::string& sheetName) {
    auto file = PendingFile::create(path);
    if (!file) return file.status();
    std::unique_ptr<XlsxWriter> writer(new XlsxWriter(std::move(file.value())));
    // Rows come in order, so each can go out as soon as it is complete: no cell tree
    // and no shared-string table in memory, the texts inline in the sheet.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    writer->book_ = workbook_new_opt(writer->file_.tempPath().c_str(), &options);
    if (writer->book_) writer->sheet_ = workbook_add_worksheet(writer->book_, sheetName.c_str());
    if (writer->sheet_) writer->text_ = workbook_add_format(writer->book_);
    if (!writer->text_) return Status::Error("无法建立 .xlsx 工作簿（内存不足或工作表名无效）。");
    format_set_num_format(writer->text_, "@");
    return std::unique_ptr<SheetWriter>(std::move(writer));
}

XlsxWriter::~XlsxWriter() {
    if (book_) lxw_workbook_free(book_);
}

Status XlsxWriter::addRow(const std::vector<std::string_view>& cells) {
    if (!failed_) return failed_;
    failed_ = addCells(cells);
    return failed_;
}

Status XlsxWriter::addCells(const std::vector<std::string_view>& cells) {
    if (cells.size() > kMaxColumns)
        return Status::Error("第 " + std::to_string(rows_ + 1) + " 行有 " + std::to_string(cells.size()) +
                             " 列，超出了 .xlsx 文件最多 16384 列的上限。");
    if (rows_ >= kMaxRows)
        return Status::Error("第 " + std::to_string(rows_ + 1) + " 行超出了 .xlsx 文件每张工作表最多 " +
                             std::to_string(kMaxRows) + " 行的上限。");
    for (size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].empty()) continue;
        const size_t length = checkedUtf16Length(cells[c]);
        if (length == SIZE_MAX) return Status::Error(cellPlace(rows_, c) + "不是有效的 UTF-8 文本。");
        if (length > kMaxCellChars)
            return Status::Error(cellPlace(rows_, c) + "有 " + std::to_string(length) + " 个字符，超出了 Excel 单元格最多 " +
                                 std::to_string(kMaxCellChars) + " 个字符的上限。");
    }
    for (size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].empty()) continue;
        if (cells[c].find("_x") != std::string_view::npos) cell_ = escapeXlsxText(cells[c]);
        else cell_.assign(cells[c]);
        const lxw_error e = worksheet_write_string(sheet_, static_cast<lxw_row_t>(rows_), static_cast<lxw_col_t>(c),
                                                   cell_.c_str(), text_);
        if (e != LXW_NO_ERROR) return Status::Error(cellPlace(rows_, c) + "无法写入：" + lxw_strerror(e));
    }
    ++rows_;
    return Status::Ok();
}

Status XlsxWriter::save() {
    if (!failed_) return failed_;
    const lxw_error e = workbook_close(book_);
    book_ = nullptr;  // closed whatever the outcome
    if (e != LXW_NO_ERROR) return Status::Error(std::string("无法写入 .xlsx 工作簿：") + lxw_strerror(e));
    return file_.commit();
}

}  // namespace bramel
