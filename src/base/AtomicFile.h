#pragma once
// Files the program writes for the user are written beside their place and renamed
// into it, so a crash or a full disk never leaves a half-written file where a good
// one was. The writer is a seam: tests put a failing one in its place.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace bramel {

using FileWriter = std::function<Status(const std::string& path, const std::string& bytes)>;

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and
// renames it over `path`. On failure `path` is as it was and no temporary is left.
Status writeFileAtomically(const std::string& path, const std::string& bytes);

// For files made by a library that opens them itself: a temporary file beside the
// target that becomes the target only when committed, and is removed otherwise.
class PendingFile {
public:
    // Fails when no file can be made in the folder of `path`.
    static Result<PendingFile> create(const std::string& path);
    PendingFile(PendingFile&& o) noexcept : path_(std::move(o.path_)), temp_(std::move(o.temp_)) { o.temp_.clear(); }
    PendingFile& operator=(PendingFile&&) = delete;
    ~PendingFile();

    // Where the library writes.
    const std::string& tempPath() const { return temp_; }
    // Writes the concatenation of `pieces` as the temporary's whole content.
    Status write(const std::vector<std::string_view>& pieces);
    // Flushes the temporary to disk and renames it over the target. On failure the
    // target is as it was and the temporary is removed.
    Status commit();

private:
    PendingFile(std::string path, std::string temp) : path_(std::move(path)), temp_(std::move(temp)) {}
    std::string path_, temp_;
};

// The whole file, or nullopt when it does not exist or cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace bramel
