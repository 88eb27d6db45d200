#pragma once
// Files the program writes for the user are made without a name and given the
// target's name only when complete, so a crash, a kill or a full disk never leaves a
// half-written file where a good one was, nor a temporary file beside it. The writer
// is a seam: tests put a failing one in its place.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace bramel {

using FileWriter = std::function<Status(const std::string& path, const std::string& bytes)>;

// Writes `bytes` as a PendingFile for `path` and commits it. On failure `path` is as it
// was and no temporary is left.
Status writeFileAtomically(const std::string& path, const std::string& bytes);

// A new file for `path`, written from start to end and put in place by commit().
// Where the file system allows, the file has no name until then (Linux O_TMPFILE), so
// a process killed while writing leaves nothing behind; elsewhere it is a temporary
// file beside the target, removed when the PendingFile is dropped uncommitted.
// The file put in place keeps the permission bits of the file it replaces; a new one
// gets 0666 less the umask.
class PendingFile {
public:
    // Fails when no file can be made in the folder of `path`.
    static Result<PendingFile> create(const std::string& path);
    PendingFile(PendingFile&& o) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    ~PendingFile();

    const std::string& path() const { return path_; }
    // Bytes written so far.
    std::uint64_t size() const { return size_; }
    // Writes `bytes` after those written so far.
    Status append(std::string_view bytes);
    Status append(const std::vector<std::string_view>& pieces);
    // Writes `bytes` over some already written, from `offset` on.
    Status overwrite(std::uint64_t offset, std::string_view bytes);
    // Flushes the file to disk and puts it in place of the target. On failure the
    // target is as it was and nothing is left beside it.
    Status commit();

private:
    PendingFile(std::string path, std::string temp, int fd)
        : path_(std::move(path)), temp_(std::move(temp)), fd_(fd) {}
    void discard();

    std::string path_;
    std::string temp_;  // empty while the file has no name
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// "无法写入文件 <path>：<cause>" for the errno value `err`.
Status writeFailure(const std::string& path, int err);

// The whole file, or nullopt when it does not exist or cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// The first `n` bytes of the file (fewer when it is shorter or cannot be read): enough to
// tell its kind by its signature.
std::string readFileHead(const std::string& path, size_t n);

}  // namespace bramel
