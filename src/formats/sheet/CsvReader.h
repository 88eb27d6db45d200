#pragma once
// CSV text: UTF-8 (with or without a byte-order mark), otherwise GBK; fields split at
// commas (or another separator, a tab for TSV), quoted fields may hold separators,
// quotes ("") and line breaks.
#include <string>

#include "formats/sheet/WorkbookReader.h"

namespace bramel {

// Where `firstRowFields` is given, it receives the number of fields of the first row,
// empty ones included (1 for an empty text).
Result<std::unique_ptr<WorkbookReader>> readCsv(const std::string& bytes, const std::string& sheetName,
                                                char separator = ',', int* firstRowFields = nullptr);

}  // namespace bramel
