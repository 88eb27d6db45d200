#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bramel {
namespace {

Status failure(const std::string& path, int err) {
    return Status::Error("无法写入文件 " + path + "：" + std::strerror(err));
}

}  // namespace

Status writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure(path, errno);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return failure(path, err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure(path, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure(path, err);
    }
    return Status::Ok();
}

Result<PendingFile> PendingFile::create(const std::string& path) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure(path, errno);
    ::close(fd);
    return PendingFile(path, std::move(temp));
}

PendingFile::~PendingFile() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

Status PendingFile::write(const std::vector<std::string_view>& pieces) {
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return failure(path_, errno);
    for (std::string_view piece : pieces) {
        const char* p = piece.data();
        size_t left = piece.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int err = errno;
                ::close(fd);
                return failure(path_, err);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    return ::close(fd) == 0 ? Status::Ok() : failure(path_, errno);
}

Status PendingFile::commit() {
    const int fd = ::open(temp_.c_str(), O_RDWR);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        ::fchmod(fd, 0644);
        if (::fsync(fd) != 0) err = errno;
        if (::close(fd) != 0 && !err) err = errno;
    }
    if (!err && ::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
    if (err) return failure(path_, err);  // the destructor removes the temporary
    temp_.clear();
    return Status::Ok();
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace bramel
