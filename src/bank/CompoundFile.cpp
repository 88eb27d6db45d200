#include "bank/CompoundFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "store/AtomicFile.h"

namespace bramel {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kWindow1 = 0x003D;

std::uint32_t u32(const std::string& b, size_t at) {
    if (at + 4 > b.size()) return kEndOfChain;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t u16(const std::string& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

class Container {
public:
    explicit Container(const std::string& file) : file_(file) {}

    bool load() {
        if (file_.size() < 512 || file_.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) return false;
        const unsigned shift = u16(file_, 0x1E);
        if (shift != 9 && shift != 12) return false;
        sectorSize_ = size_t{1} << shift;
        miniCutoff_ = u32(file_, 0x38);
        // The FAT's own sectors are listed in the header and in a chain of DIFAT sectors.
        std::vector<std::uint32_t> fatSectors;
        for (size_t i = 0; i < 109; ++i) fatSectors.push_back(u32(file_, 0x4C + i * 4));
        std::uint32_t difat = u32(file_, 0x44);
        for (size_t guard = 0; difat < kEndOfChain && guard < sectorCount(); ++guard) {
            const size_t base = offsetOf(difat);
            if (base + sectorSize_ > file_.size()) return false;
            for (size_t i = 0; i + 1 < sectorSize_ / 4; ++i) fatSectors.push_back(u32(file_, base + i * 4));
            difat = u32(file_, base + sectorSize_ - 4);
        }
        for (std::uint32_t s : fatSectors) {
            if (s >= kEndOfChain - 1 || offsetOf(s) + sectorSize_ > file_.size()) continue;
            for (size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(u32(file_, offsetOf(s) + i * 4));
        }
        return !fat_.empty();
    }

    // The bytes of the stream named `a` or `b` (ASCII names), or empty.
    std::string stream(const char* a, const char* b) const {
        const std::string directory = chain(u32(file_, 0x30), fat_, [&](std::uint32_t s, std::string& out) {
            appendSector(file_, offsetOf(s), sectorSize_, out);
        });
        std::string root;
        for (size_t at = 0; at + 128 <= directory.size(); at += 128) {
            const std::string entry = directory.substr(at, 128);
            const auto type = static_cast<unsigned char>(entry[0x42]);
            const std::uint32_t start = u32(entry, 0x74);
            const std::uint32_t size = u32(entry, 0x78);
            if (type == 5) root = chain(start, fat_, [&](std::uint32_t s, std::string& out) {
                appendSector(file_, offsetOf(s), sectorSize_, out);
            });
            if (type != 2 || !(named(entry, a) || named(entry, b))) continue;
            std::string data;
            if (size >= miniCutoff_) {
                data = chain(start, fat_, [&](std::uint32_t s, std::string& out) {
                    appendSector(file_, offsetOf(s), sectorSize_, out);
                });
            } else {
                // Small streams live in 64-byte sectors inside the root entry's stream.
                std::vector<std::uint32_t> miniFat;
                const std::string miniFatBytes = chain(u32(file_, 0x3C), fat_, [&](std::uint32_t s, std::string& out) {
                    appendSector(file_, offsetOf(s), sectorSize_, out);
                });
                for (size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat.push_back(u32(miniFatBytes, i));
                data = chain(start, miniFat, [&](std::uint32_t s, std::string& out) {
                    appendSector(root, size_t{s} * 64, 64, out);
                });
            }
            if (data.size() > size) data.resize(size);
            return data;
        }
        return {};
    }

private:
    size_t offsetOf(std::uint32_t sector) const { return (size_t{sector} + 1) * sectorSize_; }
    size_t sectorCount() const { return file_.size() / sectorSize_; }

    static void appendSector(const std::string& from, size_t at, size_t size, std::string& out) {
        if (at < from.size()) out.append(from, at, size);
    }

    template <typename Append>
    std::string chain(std::uint32_t start, const std::vector<std::uint32_t>& table, Append append) const {
        std::string out;
        // A chain can be no longer than its table; a longer one loops.
        for (size_t guard = 0; start < table.size() && guard <= table.size(); ++guard) {
            append(start, out);
            start = table[start];
        }
        return out;
    }

    static bool named(const std::string& entry, const char* name) {
        const size_t length = std::strlen(name);
        if (u16(entry, 0x40) != (length + 1) * 2) return false;
        for (size_t i = 0; i < length; ++i)
            if (entry[i * 2] != name[i] || entry[i * 2 + 1] != 0) return false;
        return true;
    }

    const std::string& file_;
    size_t sectorSize_ = 512;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
};

}  // namespace

std::optional<unsigned> activeSheetOfXls(const std::string& path) {
    const auto file = readWholeFile(path);
    if (!file) return std::nullopt;
    Container container(*file);
    if (!container.load()) return std::nullopt;
    const std::string workbook = container.stream("Workbook", "Book");
    // The window record belongs to the workbook globals: from the first BOF to its EOF.
    size_t at = 0;
    if (u16(workbook, 0) != kBof) return std::nullopt;
    while (at + 4 <= workbook.size()) {
        const std::uint16_t type = u16(workbook, at);
        const std::uint16_t size = u16(workbook, at + 2);
        if (type == kWindow1 && size >= 12) return u16(workbook, at + 4 + 10);
        if (type == kEof) break;
        at += 4 + size;
    }
    return std::nullopt;
}

}  // namespace bramel
