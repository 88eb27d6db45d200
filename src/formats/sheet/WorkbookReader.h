#pragma once
// Reads the cells of a workbook's active sheet as text, whatever wrote the file:
// .xls (BIFF8, and BIFF5 where it can), .xlsx, .ods or CSV text. The format is told
// by the file's content; plain text is read only under a text file's name (.csv and
// .txt split at commas, .tsv at tabs) and only when its first row has two fields.
#include <memory>
#include <string>
#include <string_view>

#include "base/Status.h"
#include "formats/sheet/SheetGrid.h"

namespace bramel {

class WorkbookReader {
public:
    // Columns past this one are never read (the import uses columns 1..12).
    static constexpr int kColumns = SheetGrid::kColumns;

    virtual ~WorkbookReader() = default;
    // The text of the cell at 1-based (row, column) of the sheet read: numbers as the
    // General format shows them, booleans TRUE/FALSE, formulas their last computed
    // value, dates as ISO text; "" for an empty cell and outside the sheet. The text
    // stays valid as long as the reader: an import binds it without copying.
    virtual std::string_view cell(int row, int column) const = 0;
    virtual const std::string& sheetName() const = 0;
};

// Opens the workbook at `path` and reads its active sheet (the first where the file
// does not say). The failure says, in words for the user, why the file is no
// workbook we can read: damaged, too large for the memory a sheet may take
// (SheetGrid::kMaxBytes), or holding a cell the import reads that is longer than
// Excel's limit (its row and column named).
Result<std::unique_ptr<WorkbookReader>> openWorkbook(const std::string& path);

// A sheet read whole into a SheetGrid: what the .xlsx, .ods and CSV readers make.
class GridWorkbook : public WorkbookReader {
public:
    GridWorkbook(std::string sheetName, SheetGrid grid) : name_(std::move(sheetName)), grid_(std::move(grid)) {}
    std::string_view cell(int row, int column) const override { return grid_.cell(row, column); }
    const std::string& sheetName() const override { return name_; }

private:
    std::string name_;
    SheetGrid grid_;
};

}  // namespace bramel
