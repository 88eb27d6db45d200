#pragma once
// What an .xls workbook stream says that freexl does not report: the sheet that was
// active when the workbook was saved, and the values of formula cells and booleans
// (freexl skips formula records and turns booleans into 0 and 1).
#include <cstdint>
#include <string>
#include <unordered_map>

namespace bramel {

struct XlsStreamFacts {
    // Whether the records fit the stream and the sizes BIFF allows. A stream that does
    // not is damaged (or crafted) and must not reach freexl, which trusts them.
    bool sound = false;
    unsigned activeSheet = 0;  // index among the workbook's sheets
    // Cell texts of the active sheet that override freexl's, by cellKey(row, column)
    // (both 0-based); only the columns the import reads.
    std::unordered_map<std::uint64_t, std::string> cellTexts;

    static std::uint64_t cellKey(unsigned row, unsigned column) { return std::uint64_t{row} << 16 | column; }
};

// Reads the BIFF8 or BIFF5 records of `workbookStream`; what cannot be read stays at
// its default (the first sheet, no overrides).
XlsStreamFacts readXlsStreamFacts(const std::string& workbookStream, unsigned columns);

}  // namespace bramel
