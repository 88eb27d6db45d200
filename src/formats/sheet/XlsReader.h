#pragma once
// .xls workbooks (BIFF8, and BIFF5): the workbook stream is taken out of its compound
// file and its records read into a SheetGrid (XlsStreamFacts reads them).
#include "formats/sheet/WorkbookReader.h"

namespace bramel {

// Fails, in words for the user, when the file is no readable .xls, is larger than a
// workbook we import, or its active sheet does not fit a SheetGrid.
Result<std::unique_ptr<WorkbookReader>> readXls(const std::string& path);

}  // namespace bramel
