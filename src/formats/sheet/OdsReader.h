#pragma once
// .ods (OpenDocument spreadsheet) over libzip and our XML reader: the table that the view
// settings name active (else the first), repeated rows and columns expanded, cell
// values (not their formatted display) turned into text.
#include "formats/sheet/WorkbookReader.h"
#include "formats/container/ZipPackage.h"

namespace bramel {

Result<std::unique_ptr<WorkbookReader>> readOds(const ZipPackage& package);

}  // namespace bramel
