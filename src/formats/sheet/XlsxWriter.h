#pragma once
// The Excel 2007 workbook (.xlsx): one sheet of inline text cells, its XML deflated
// into the package as each row comes, so a sheet of any length costs only buffers.
//
// Every text reads back as stored, in our import, in LibreOffice and in Excel: what
// XML 1.0 cannot hold (control characters other than tab and line feed, the carriage
// return that XML would turn into a line feed, U+FFFE, U+FFFF) is written as the
// format's escape `_xHHHH_`, and a text holding such an escape itself (`_x0041_`) gets
// its underscore escaped as `_x005F_`.
#include <memory>
#include <string>

#include "formats/container/ZipWriter.h"
#include "formats/sheet/SheetWriter.h"

namespace bramel {

class XlsxWriter : public SheetWriter {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr size_t kMaxColumns = 16384;

    // `sheetName`: at most 31 characters, none of []:*?/\ .
    static Result<std::unique_ptr<SheetWriter>> create(const std::string& path, const std::string& sheetName);
    Status addRow(const std::vector<std::string_view>& cells) override;
    Status save() override;

private:
    explicit XlsxWriter(std::unique_ptr<ZipWriter> zip) : zip_(std::move(zip)) {}
    Status addCells(const std::vector<std::string_view>& cells);

    std::unique_ptr<ZipWriter> zip_;
    int rows_ = 0;
    Status failed_;
    std::string row_;  // the XML of the row being written
};

// Appends `text` (valid UTF-8) to `out` as the character data of a cell: XML's own
// escapes for & < >, `_xHHHH_` for what XML cannot hold and for `_` before an escape.
void appendXlsxText(std::string& out, std::string_view text);

}  // namespace bramel
