/*
 * Opens an .xls for import. The workbook stream is checked and mined by readXlsStreamFacts first,
 * and only a sound stream is passed to freexl. XlsWorkbook then serves the active sheet's cells on
 * demand. It prefers the stream's overrides for formula results, booleans and errors, and
 * otherwise asks freexl. Numbers are formatted into texts that the reader owns.
 */
#include "formats/XlsReader.h"

#include <freexl.h>

#include <deque>
#include <memory>

#include "formats/CellText.h"
#include "formats/CompoundFile.h"
#include "formats/XlsStreamFacts.h"

namespace bramel {
namespace {

// Maps freexl codes to messages; an unknown code is shown with its number.
std::string freexlError(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "文件无法打开";
    case FREEXL_INSUFFICIENT_MEMORY: return "内存不足";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "文件中没有工作簿数据";
    case FREEXL_BIFF_INVALID_BOF: return "不支持的 Excel 版本（只能读取 Excel 97-2003 及 Excel 5.0/95 的 .xls）";
    case FREEXL_CRAFTED_FILE: return "文件已严重损坏";
    default: return "文件已损坏或格式不受支持（freexl 错误 " + std::to_string(code) + "）";
    }
}

struct FreexlClose {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlClose>;

class XlsWorkbook : public WorkbookReader {
public:
    XlsWorkbook(FreexlHandle handle, std::string name, unsigned rows, unsigned short columns,
                std::unordered_map<std::uint64_t, std::string> overrides)
        : handle_(std::move(handle)), name_(std::move(name)), rows_(rows), columns_(columns),
          overrides_(std::move(overrides)) {}

    // Rows and columns are 1-based here but 0-based for freexl and cellKey; anything outside the
    // sheet or unreadable gives an empty view.
    std::string_view cell(int row, int column) const override {
        if (row < 1 || column < 1 || column > kColumns) return {};
        const auto r = static_cast<unsigned>(row - 1);
        const auto c = static_cast<unsigned short>(column - 1);
        // Overrides are looked up before the dimension check, so an override beyond freexl's
        // reported rows or columns is still returned.
        if (!overrides_.empty()) {
            const auto found = overrides_.find(XlsStreamFacts::cellKey(r, c));
            if (found != overrides_.end()) return found->second;
        }
        if (r >= rows_ || c >= columns_) return {};
        FreeXL_CellValue value;
        if (freexl_get_cell_value(handle_.get(), r, c, &value) != FREEXL_OK) return {};
        switch (value.type) {
        case FREEXL_CELL_INT: return keep(std::to_string(value.value.int_value));
        case FREEXL_CELL_DOUBLE: return keep(celltext::generalNumber(value.value.double_value));
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: return value.value.text_value ? value.value.text_value : "";  // freexl keeps it
        default: return {};
        }
    }
    const std::string& sheetName() const override { return name_; }

private:
    // Numbers are formatted when read; their texts must live as long as the reader.
    std::string_view keep(std::string text) const { return numbers_.emplace_back(std::move(text)); }

    FreexlHandle handle_;
    std::string name_;
    unsigned rows_;
    unsigned short columns_;
    std::unordered_map<std::uint64_t, std::string> overrides_;
    // Holds one string per numeric read and never shrinks while the reader lives. A deque's
    // emplace_back does not move earlier elements, so views handed out earlier stay valid.
    mutable std::deque<std::string> numbers_;
};

}  // namespace

Result<std::unique_ptr<WorkbookReader>> readXls(const std::string& path) {
    // freexl cannot tell which sheet was active, nor read formula results and booleans;
    // the records of the workbook stream can. A file whose stream cannot be read is
    // damaged, and freexl is not trusted with it.
    const auto stream = readWorkbookStream(path);
    if (!stream) return Status::Error("文件已损坏：找不到完整的工作簿数据");
    XlsStreamFacts facts = readXlsStreamFacts(*stream, WorkbookReader::kColumns);
    // A stream with damaged records stops the import before freexl ever opens the file.
    if (!facts.sound) return Status::Error("文件已损坏：工作簿数据的记录不完整");

    const void* opened = nullptr;
    const int rc = freexl_open(path.c_str(), &opened);
    FreexlHandle handle(opened);  // closed even when opening failed
    if (rc != FREEXL_OK) return Status::Error(freexlError(rc));
    unsigned info = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return Status::Error("工作簿受密码保护");
    unsigned sheets = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return Status::Error("工作簿中没有工作表");
    unsigned active = facts.activeSheet;
    // The stream's active index can exceed freexl's sheet count. Then sheet 0 is read, and the
    // overrides are dropped because they came from another sheet.
    if (active >= sheets) active = 0, facts.cellTexts.clear();
    unsigned rows = 0;
    unsigned short columns = 0;
    const char* name = nullptr;
    if (freexl_select_active_worksheet(opened, static_cast<unsigned short>(active)) != FREEXL_OK ||
        freexl_worksheet_dimensions(opened, &rows, &columns) != FREEXL_OK)
        return Status::Error("工作表无法读取");
    // A missing name gives an empty sheet name.
    freexl_get_worksheet_name(opened, static_cast<unsigned short>(active), &name);
    return std::unique_ptr<WorkbookReader>(
        new XlsWorkbook(std::move(handle), name ? name : "", rows, columns, std::move(facts.cellTexts)));
}

}  // namespace bramel
