#pragma once
// Files the program writes for the user are written beside their place and renamed
// into it, so a crash or a full disk never leaves a half-written file where a good
// one was. The writer is a seam: tests put a failing one in its place.
#include <functional>
#include <optional>
#include <string>

#include "base/Status.h"

namespace bramel {

using FileWriter = std::function<Status(const std::string& path, const std::string& bytes)>;

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and
// renames it over `path`. On failure `path` is as it was and no temporary is left.
Status writeFileAtomically(const std::string& path, const std::string& bytes);

// The whole file, or nullopt when it does not exist or cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace bramel
