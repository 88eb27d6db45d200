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
    // How many rows hold a cell: at least as many as the questions an import reads,
    // so it can make room for them at once. 0 when the reader cannot tell.
    virtual std::size_t rowsHeld() const { return 0; }
};

// The one refusal of a file that is no workbook at all (as opposed to a damaged one),
// naming every kind of workbook openWorkbook reads.
inline constexpr const char* kNotAWorkbook = "不是工作簿：支持 .xlsx、.xls、.ods、.csv、.tsv、.txt";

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
    std::size_t rowsHeld() const override { return grid_.rowCount(); }

private:
    std::string name_;
    SheetGrid grid_;
};

}  // namespace bramel
