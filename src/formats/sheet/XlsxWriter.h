#pragma once
// The Excel 2007 workbook (.xlsx) through libxlsxwriter, each row written to its
// working file as it comes, the texts inline; save() writes the package. A text
// holding what the format reads as an escaped character (`_x0041_`) is stored with its
// underscore escaped, so it reads back as typed.
#include <string>

#include "base/AtomicFile.h"
#include "formats/sheet/SheetWriter.h"

typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_worksheet lxw_worksheet;
typedef struct lxw_format lxw_format;

namespace bramel {

class XlsxWriter : public SheetWriter {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr size_t kMaxColumns = 16384;

    // `sheetName`: at most 31 characters, none of []:*?/\ .
    static Result<std::unique_ptr<SheetWriter>> create(const std::string& path, const std::string& sheetName);
    ~XlsxWriter() override;
    Status addRow(const std::vector<std::string_view>& cells) override;
    Status save() override;

private:
    explicit XlsxWriter(PendingFile file) : file_(std::move(file)) {}
    Status addCells(const std::vector<std::string_view>& cells);

    PendingFile file_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
    int rows_ = 0;
    Status failed_;
    std::string cell_;  // the cell being handed over, with its terminating zero
};

// `text` with the underscore of every `_xHHHH_` in it written as `_x005F_`.
std::string escapeXlsxText(std::string_view text);

}  // namespace bramel
