// The workbook stream of an .xls file (its BIFF records), put into a sound compound file
// so that every input reaches the record reader.
#include "FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath(".xls");
    const std::string file = fuzz::compoundFileAround({reinterpret_cast<const char*>(data), size});
    if (file.empty()) return 0;
    fuzz::writeFile(path, file);
    fuzz::openAndRead(path);
    return 0;
}
