/*
 * Opens a zip package with libzip and reads its parts, either whole into a string or streamed
 * through the XML reader. Both read paths count the bytes they inflate against a limit the caller
 * gives, so a small archive that expands hugely fails instead of filling memory. Parts recorded as
 * 1 MB or more are inflated on another thread a few chunks ahead of the parse when such a thread
 * can be started. That thread is stopped before the part is closed. openAgain gives a second
 * handle on the same path and compares the two part by part, so it fails if the file was replaced.
 */
#include "formats/container/ZipPackage.h"

#include <zip.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/SystemError.h"
#include "formats/container/ReadAhead.h"

namespace bramel {
namespace {

// Parts this large are inflated a few chunks ahead of their parse (ReadAhead.h).
constexpr std::size_t kReadAheadFrom = std::size_t{1} << 20;

}  // namespace


Result<std::unique_ptr<ZipPackage>> ZipPackage::open(const std::string& path) {
    int error = 0;
    // Cleared first so that a value left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // The system's cause of a failed open or read is still in errno.
    if (!archive && (error == ZIP_ER_OPEN || error == ZIP_ER_READ) && errno != 0)
        return Status::Error("无法读取文件 " + path + "：" + systemErrorText(errno, FileAccess::Reading));
    if (!archive) {
        // Any other failure is described by libzip's own text for its error code, inside a message
        // that calls the package damaged.
        zip_error_t z;
        zip_error_init_with_code(&z, error);
        std::string message = zip_error_strerror(&z);
        zip_error_fini(&z);
        return Status::Error("压缩包已损坏或不完整（" + message + "）");
    }
    return std::unique_ptr<ZipPackage>(new ZipPackage(archive, path));
}

ZipPackage::~ZipPackage() { zip_discard(archive_); }

Result<std::unique_ptr<ZipPackage>> ZipPackage::openAgain() const {
    auto again = open(path_);
    if (!again) return again;
    if (!sameParts(**again)) return Status::Error("文件 " + path_ + " 在读取时被换掉了");
    return again;
}

// Compares entry by entry at the same index: the entry count, which stat fields are known, the
// name, both sizes and the CRC. A stat failure on either side counts as a difference, so an
// unreadable entry never passes as unchanged.
bool ZipPackage::sameParts(const ZipPackage& other) const {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count != zip_get_num_entries(other.archive_, 0)) return false;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t mine, theirs;
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &mine) != 0 ||
            zip_stat_index(other.archive_, static_cast<zip_uint64_t>(i), 0, &theirs) != 0)
            return false;
        const bool same = mine.valid == theirs.valid && std::string_view(mine.name) == theirs.name &&
                          mine.size == theirs.size && mine.comp_size == theirs.comp_size && mine.crc == theirs.crc;
        if (!same) return false;
    }
    return true;
}

std::optional<std::string> ZipPackage::find(const std::string& name) const {
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    // Falls back to a case-blind match, so asking for "xl/Workbook.xml" finds a part stored as
    // "xl/workbook.xml". The stored spelling is returned so that later calls by exact name
    // succeed.
    if (index < 0) index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    const char* stored = zip_get_name(archive_, static_cast<zip_uint64_t>(index), 0);
    return stored ? std::optional<std::string>(stored) : std::nullopt;
}

std::optional<std::size_t> ZipPackage::recordedSize(const std::string& name) const {
    zip_stat_t stat;
    // A size is reported only when libzip marks it as known in the stat's valid mask.
    if (zip_stat(archive_, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
    return static_cast<std::size_t>(stat.size);
}

Result<std::string> ZipPackage::read(const std::string& name, std::size_t limit) const {
    zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
    if (!file) return Status::Error("缺少部件 " + name);
    std::string out;
    char buffer[1 << 14];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            zip_fclose(file);
            return Status::Error("部件 " + name + " 无法解压（文件损坏？）");
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        // Checked after each append, so a part of exactly `limit` bytes passes and one just over
        // fails, having buffered at most one more 16 KiB block.
        if (out.size() > limit) {
            zip_fclose(file);
            return Status::Error("部件 " + name + " 过大", Status::Kind::TooLarge);
        }
    }
    zip_fclose(file);
    return out;
}

Status ZipPackage::parseXml(const std::string& name, XmlHandler& handler, std::size_t limit) const {
    zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
    if (!file) return Status::Error("缺少部件 " + name);
    const auto size = recordedSize(name);
    // The recorded size only chooses the read-ahead path. The limit is enforced on the bytes
    // actually inflated, so a false record cannot raise it.
    const bool large = size && *size >= kReadAheadFrom;
    std::size_t inflated = 0;
    bool tooLarge = false;
    auto inflate = [&](char* buffer, std::size_t size) -> long {
        const zip_int64_t n = zip_fread(file, buffer, size);
        // Returning -1 past the limit makes the XML parse stop as it would on a read error.
        // tooLarge then lets the size message below replace that error.
        if (n > 0 && (inflated += static_cast<std::size_t>(n)) > limit) {
            tooLarge = true;
            return -1;
        }
        return static_cast<long>(n);
    };
    std::optional<ReadAhead> ahead;
    if (large) {
        try {
            // Building the ReadAhead can throw std::system_error; the catch then leaves ahead
            // empty and the direct path is taken.
            ahead.emplace(inflate);
        } catch (const std::system_error&) {
            // No thread to be had: the part is inflated as it is parsed.
        }
    }
    const Status s = ahead ? bramel::parseXml([&](char* buffer, std::size_t size) { return ahead->read(buffer, size); },
                                              handler, name)
                           : bramel::parseXml(inflate, handler, name);
    ahead.reset();  // the reading thread is done with the file
    // zip_fclose must follow ahead.reset(), because inflate, which the read-ahead thread calls,
    // reads through this file.
    zip_fclose(file);
    // limit >> 20 shows the limit in whole MB: kMaxCellsPart, 1 << 30, prints as 1024.
    if (tooLarge)
        return Status::Error("部件 " + name + " 解压后超过 " + std::to_string(limit >> 20) + " MB，不像是正常的工作簿", Status::Kind::TooLarge);
    return s;
}

}  // namespace bramel
