#pragma once
// A zip package (.xlsx, .docx) written part by part straight into its file. A part is
// deflated as its bytes come, so a part of any size costs only the buffers, and the
// package is complete the moment its last part ends. The file is a PendingFile: it
// takes the target's name only when save() succeeds.
//
// Sizes and offsets are 32-bit (no zip64): a package past 4 GB is refused.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Status.h"

typedef struct z_stream_s z_stream;

namespace bramel {

class ZipWriter {
public:
    // Fails when no file can be made in the folder of `path`.
    static Result<std::unique_ptr<ZipWriter>> create(const std::string& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Begins a part named `name` (UTF-8); the part before it must have ended.
    Status beginPart(const std::string& name);
    // Appends to the part begun last.
    Status write(std::string_view bytes);
    Status endPart();
    // A whole part at once.
    Status addPart(const std::string& name, std::string_view bytes);
    // Writes the directory of the parts and puts the file in place. After the first
    // failure every call repeats it, and the target is as it was.
    Status save();

private:
    struct Part {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };
    explicit ZipWriter(PendingFile file);
    // Deflates the bytes gathered in in_ into out_.
    Status deflatePending(int flush);
    Status flushOut();
    Status fail(Status status);

    PendingFile file_;
    std::unique_ptr<z_stream> z_;
    std::vector<Part> parts_;
    bool inPart_ = false;
    std::string in_;   // bytes of the current part not yet deflated
    std::string out_;  // deflated bytes not yet in the file
    std::vector<unsigned char> chunk_;
    std::uint16_t dosTime_ = 0, dosDate_ = 0;
    Status failed_;
};

}  // namespace bramel
