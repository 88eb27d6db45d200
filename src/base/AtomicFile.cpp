/*
 * Writes a file so that the target path changes only at the final rename. PendingFile::create
 * opens an unnamed O_TMPFILE in the target's folder, or else a randomly named file beside it.
 * append and overwrite write with pwrite at explicit offsets. commit copies the old file's
 * permission bits, fsyncs, gives an unnamed file a temporary name through /proc/self/fd, and
 * renames it over the target; every failure and every uncommitted destruction goes through
 * discard.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "base/SystemError.h"

namespace bramel {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as the kernel applies it

// "notes.txt" gives ".", "/notes.txt" gives "/", and "a/b/c.txt" gives "a/b".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` followed by "." and six random letters: a name for the moment before a rename.
std::string besideName(const std::string& path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    // When getrandom fails or fills fewer than six bytes, each byte is the process id plus 31
    // times its index instead.
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& r : random) r = static_cast<unsigned char>(::getpid() + (&r - random) * 31);
    std::string name = path + ".";
    // sizeof kLetters - 1 is 62: the letters without the terminating null.
    for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

Status writeAll(int fd, std::string_view bytes, std::uint64_t offset, const std::string& path) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    // pwrite may write fewer bytes than asked; the loop advances pointer and offset by what was
    // written, and an interruption by a signal repeats the call.
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return writeFailure(path, errno);
        p += n;
        left -= static_cast<size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return Status::Ok();
}

}  // namespace

Status writeFailure(const std::string& path, int err) {
    return Status::Error("无法写入文件 " + path + "：" + systemErrorText(err));
}

Status writeFileAtomically(const std::string& path, const std::string& bytes) {
    auto file = PendingFile::create(path);
    if (!file) return file.status();
    if (Status s = file->append(bytes); !s) return s;
    return file->commit();
}

Result<PendingFile> PendingFile::create(const std::string& path) {
    // With O_TMPFILE the path opened is the folder; the new file lives on that folder's file
    // system but has no name.
    const int fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return PendingFile(path, std::string(), fd);
    // Kernels and file systems without unnamed files say so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return writeFailure(path, errno);
    // Each attempt draws new letters; O_EXCL makes an existing name fail with EEXIST, the only
    // error that tries again.
    for (;;) {
        std::string temp = besideName(path);
        const int named = ::open(temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, kNewFileMode);
        if (named >= 0) return PendingFile(path, std::move(temp), named);
        if (errno != EEXIST) return writeFailure(path, errno);
    }
}

PendingFile::PendingFile(PendingFile&& o) noexcept
    : path_(std::move(o.path_)), temp_(std::move(o.temp_)), fd_(o.fd_), size_(o.size_) {
    // The moved-from object keeps no name and no descriptor, so its destructor neither closes nor
    // unlinks what the new object now owns.
    o.temp_.clear();
    o.fd_ = -1;
}

PendingFile::~PendingFile() { discard(); }

// A second call finds fd_ at -1 and temp_ empty and does nothing.
void PendingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Status PendingFile::append(std::string_view bytes) {
    if (fd_ < 0) return writeFailure(path_, EBADF);
    Status s = writeAll(fd_, bytes, size_, path_);
    // size_ grows only when the whole piece was written, so after a failure it still counts the
    // bytes before that piece.
    if (s) size_ += bytes.size();
    return s;
}

Status PendingFile::append(const std::vector<std::string_view>& pieces) {
    for (std::string_view piece : pieces)
        if (Status s = append(piece); !s) return s;
    return Status::Ok();
}

Status PendingFile::overwrite(std::uint64_t offset, std::string_view bytes) {
    if (fd_ < 0) return writeFailure(path_, EBADF);
    // Leaves size() unchanged.
    return writeAll(fd_, bytes, offset, path_);
}

Status PendingFile::commit() {
    if (fd_ < 0) return writeFailure(path_, EBADF);
    struct stat old {};
    // Only an existing regular file lends its mode bits; when stat fails or the target is not a
    // regular file, the new file keeps the mode it was created with.
    if (::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd_, old.st_mode & 07777) != 0) {
        const int err = errno;
        discard();
        return writeFailure(path_, err);
    }
    if (::fsync(fd_) != 0) {
        const int err = errno;
        discard();
        return writeFailure(path_, err);
    }
    if (temp_.empty()) {
        // A name is needed to rename over the target, which a link cannot replace:
        // the file gets one beside it for the moment between the two calls.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (;;) {
            std::string temp = besideName(path_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = std::move(temp);
                break;
            }
            if (errno != EEXIST) {
                const int err = errno;
                discard();
                return writeFailure(path_, err);
            }
        }
    }
    // The old target stays untouched until this rename succeeds.
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        discard();
        return writeFailure(path_, err);
    }
    // Cleared before close so the destructor does not unlink the name that is now the target's.
    temp_.clear();
    // The data is on disk already (fsync): a late error of close changes nothing in it.
    ::close(fd_);
    fd_ = -1;
    return Status::Ok();
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string readFileHead(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    // gcount is what was actually read: asking 8 bytes of a 3-byte file returns 3, and a file that
    // cannot be opened returns an empty string.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace bramel
