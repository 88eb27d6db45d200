#pragma once
// Just enough of the compound file format (the container of .xls files) to read the
// workbook stream, whose records hold the cells. What it allocates is bounded by the
// file's size, whatever its sector tables claim.
#include <optional>
#include <string>

namespace bramel {

// The bytes of the "Workbook" (BIFF8) or "Book" (BIFF5) stream, or nullopt when the
// file is no compound file, has neither, or is damaged where a reader would trip.
std::optional<std::string> readWorkbookStream(const std::string& path);

}  // namespace bramel
