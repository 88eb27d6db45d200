// The parts of a .docx or .odt package (document, numbering, styles, content), given as
// named parts and read through the same road as a document the user imports.
#include "FuzzFiles.h"
#include "formats/document/DocumentReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath(".docx");
    const auto parts = fuzz::splitParts({reinterpret_cast<const char*>(data), size});
    if (!fuzz::writeZip(path, parts)) return 0;
    const auto paragraphs = bramel::readDocument(path);
    size_t total = 0;
    if (paragraphs)
        for (const auto& p : *paragraphs) total += p.text.size() + static_cast<size_t>(p.outlineLevel);
    if (total == SIZE_MAX) std::abort();
    return 0;
}
