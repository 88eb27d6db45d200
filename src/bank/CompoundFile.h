#pragma once
// Just enough of the compound file format (the container of .xls files) to read the
// workbook stream's window record, which tells the sheet that was active when the
// workbook was saved. freexl reads the cells but does not report it.
#include <optional>
#include <string>

namespace bramel {

// The 0-based index of the active sheet among the workbook's sheets, or nullopt when
// the file does not say (or is not a compound file with a workbook stream).
std::optional<unsigned> activeSheetOfXls(const std::string& path);

}  // namespace bramel
