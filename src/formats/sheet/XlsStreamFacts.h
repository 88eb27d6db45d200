#pragma once
// The records of an .xls workbook stream: BIFF8 (Excel 97-2003), and BIFF5 (Excel
// 5.0/95) whose text is 8-bit in the workbook's code page. Read are the sheet that was
// active when the workbook was saved, its name and its cells: shared strings (with
// their continuations), labels, numbers (dates where the cell's format shows one),
// booleans, errors and the last computed value of formulas. Every length and index is
// checked against the record that holds it: a damaged or crafted stream gives a
// failure, never a read outside its record.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Status.h"

namespace bramel {

// Receives the active sheet's cells while the stream is read; texts are UTF-8 and
// valid only during the call. Rows and columns are 0-based.
class XlsCellSink {
public:
    using Shared = std::uint32_t;
    virtual ~XlsCellSink() = default;
    // Keeps one string of the shared-string table; the handle comes back through
    // sharedCell for each cell that shows the string.
    virtual Shared share(std::string_view text) = 0;
    virtual void sharedCell(unsigned row, unsigned column, Shared text) = 0;
    virtual void cell(unsigned row, unsigned column, std::string_view text) = 0;
    // Asked after every record: a sink that can take no more stops the read with this.
    virtual Status status() const { return Status::Ok(); }
};

struct XlsSheet {
    unsigned index = 0;  // among the workbook's sheets
    std::string name;
};

// Reads `workbookStream` and hands the cells of the active sheet (the first where the
// workbook does not say) in columns 0..columns-1 to `sink`. Fails, in words for the
// user, when the stream is damaged or encrypted, has no sheet, or a cell handed on
// would hold more than celltext::kMaxCellChars characters (the message names its row).
Result<XlsSheet> readXlsCells(const std::string& workbookStream, unsigned columns, XlsCellSink& sink);

// The same read with its cells collected in a map, for callers that want a few cells
// of a stream (tests, fuzzing) rather than a sheet.
struct XlsStreamFacts {
    bool sound = false;  // whether readXlsCells succeeded
    unsigned activeSheet = 0;
    // Cell texts of the active sheet by cellKey(row, column), both 0-based.
    std::unordered_map<std::uint64_t, std::string> cellTexts;

    static std::uint64_t cellKey(unsigned row, unsigned column) { return std::uint64_t{row} << 16 | column; }
};

XlsStreamFacts readXlsStreamFacts(const std::string& workbookStream, unsigned columns);

}  // namespace bramel
