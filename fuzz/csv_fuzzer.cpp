// CSV text in UTF-8 or GBK, as the workbook reader takes a text file.
#include "FuzzFiles.h"
#include "formats/sheet/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reader = bramel::readCsv(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (reader) fuzz::readEveryCell(**reader);
    return 0;
}
