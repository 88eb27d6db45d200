#pragma once
// .xlsx (Office Open XML) over libzip and our XML reader: the package relationships lead to
// the workbook, its active tab to the sheet; shared and inline strings, formula
// results, booleans, errors and dates (by the cell's number format) become text.
#include "formats/sheet/WorkbookReader.h"
#include "formats/container/ZipPackage.h"

namespace bramel {

Result<std::unique_ptr<WorkbookReader>> readXlsx(const ZipPackage& package);

// A relationship target resolved against the folder of the part that names it:
// ("xl/workbook.xml", "worksheets/sheet1.xml") → "xl/worksheets/sheet1.xml",
// an absolute "/xl/worksheets/sheet1.xml" → "xl/worksheets/sheet1.xml".
std::string resolvePartPath(const std::string& sourcePart, const std::string& target);

}  // namespace bramel
