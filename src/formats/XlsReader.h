#pragma once
// .xls (BIFF8, and BIFF5 where freexl reads it) through freexl. Cells are fetched from
// freexl's own tables when asked for, not copied; the active sheet, formula results
// and booleans come from the workbook stream's records (XlsStreamFacts).
#include "formats/WorkbookReader.h"

namespace bramel {

Result<std::unique_ptr<WorkbookReader>> readXls(const std::string& path);

}  // namespace bramel
