// The parts of an .xlsx package (relationships, workbook, shared strings, sheets, styles),
// given as named parts and read through the same road as a file the user opens.
#include "FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath(".xlsx");
    const auto parts = fuzz::splitParts({reinterpret_cast<const char*>(data), size});
    if (!fuzz::writeZip(path, parts)) return 0;
    fuzz::openAndRead(path);
    return 0;
}
