#pragma once
// A zip package (.xlsx, .ods) opened for reading its parts by name.
#include <memory>
#include <optional>
#include <string>

#include "base/Status.h"
#include "formats/container/XmlStream.h"

struct zip;

namespace bramel {

class ZipPackage {
public:
    // Fails when the file is no readable zip (a truncated one included).
    static Result<std::unique_ptr<ZipPackage>> open(const std::string& path);
    // The same file opened once more. One package must not be read by two threads at
    // once; each of two may read its own. Fails when the file at the path is no longer
    // the one this package read (its parts' names, sizes or checksums differ): a
    // workbook replaced in between must not lend its parts to this one's.
    Result<std::unique_ptr<ZipPackage>> openAgain() const;
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // The part's name as stored, found exactly or else without regard to case.
    std::optional<std::string> find(const std::string& name) const;
    // What the part inflates to, as the package records it; nullopt when it does not.
    // Only a hint for sizing buffers: a damaged package may record anything.
    std::optional<std::size_t> recordedSize(const std::string& name) const;
    // A small part's whole text (at most `limit` bytes).
    Result<std::string> read(const std::string& name, std::size_t limit = 64u << 20) const;
    // What a part may inflate to. A few megabytes of zip can inflate to gigabytes: the
    // parts that hold cells get room for any real sheet, the others for far more than
    // they ever hold.
    static constexpr std::size_t kMaxCellsPart = std::size_t{1} << 30;
    static constexpr std::size_t kMaxOtherPart = std::size_t{16} << 20;

    // Streams a part through the XML handler; fails once it inflates past `limit` bytes.
    Status parseXml(const std::string& name, XmlHandler& handler, std::size_t limit) const;

private:
    bool sameParts(const ZipPackage& other) const;

    ZipPackage(zip* archive, std::string path) : archive_(archive), path_(std::move(path)) {}
    zip* archive_;
    std::string path_;
};

}  // namespace bramel
