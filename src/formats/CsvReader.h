#pragma once
// CSV text: UTF-8 (with or without a byte-order mark), otherwise GBK; fields split at
// commas, quoted fields may hold commas, quotes ("") and line breaks.
#include <string>

#include "formats/WorkbookReader.h"

namespace bramel {

Result<std::unique_ptr<WorkbookReader>> readCsv(const std::string& bytes, const std::string& sheetName);

}  // namespace bramel
