// A whole .xls file as it lies on disk: the compound file's header, FAT, directory and
// mini stream, then whatever the workbook stream holds.
#include "FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath(".xls");
    fuzz::writeFile(path, {reinterpret_cast<const char*>(data), size});
    fuzz::openAndRead(path);
    return 0;
}
