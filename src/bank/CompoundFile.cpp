#include "bank/CompoundFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace bramel {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kWindow1 = 0x003D;
// The window record comes early in the workbook globals; this much of the stream
// holds it in every file seen, and a file whose record lies further is read whole.
constexpr size_t kUsualPrefix = 64 * 1024;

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

// Reads sectors from the file as they are needed: the workbook stream can be large
// and only its beginning matters here.
class Container {
public:
    explicit Container(const std::string& path) : file_(path, std::ios::binary) {}

    bool load() {
        header_ = readAt(0, 512);
        if (header_.size() < 512 || header_.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) return false;
        const unsigned shift = u16(header_, 0x1E);
        if (shift != 9 && shift != 12) return false;
        sectorSize_ = size_t{1} << shift;
        miniCutoff_ = u32(header_, 0x38);
        file_.seekg(0, std::ios::end);
        const size_t sectors = static_cast<size_t>(file_.tellg()) / sectorSize_;
        // The FAT's own sectors are listed in the header and in a chain of DIFAT sectors.
        std::vector<std::uint32_t> fatSectors;
        for (size_t i = 0; i < 109; ++i) fatSectors.push_back(u32(header_, 0x4C + i * 4));
        std::uint32_t difat = u32(header_, 0x44);
        for (size_t guard = 0; difat < kEndOfChain && guard < sectors; ++guard) {
            const std::string block = sector(difat);
            if (block.size() < sectorSize_) return false;
            for (size_t i = 0; i + 1 < sectorSize_ / 4; ++i) fatSectors.push_back(u32(block, i * 4));
            difat = u32(block, sectorSize_ - 4);
        }
        for (std::uint32_t s : fatSectors) {
            if (s >= sectors) continue;
            const std::string block = sector(s);
            for (size_t i = 0; i + 4 <= block.size(); i += 4) fat_.push_back(u32(block, i));
        }
        return !fat_.empty();
    }

    // At least the first `limit` bytes (all when fewer) of the stream named `a` or `b`.
    std::string stream(const char* a, const char* b, size_t limit) {
        const std::string directory = chain(u32(header_, 0x30), fat_, SIZE_MAX, [&](std::uint32_t s) { return sector(s); });
        std::string root;
        for (size_t at = 0; at + 128 <= directory.size(); at += 128) {
            const std::string entry = directory.substr(at, 128);
            const auto type = static_cast<unsigned char>(entry[0x42]);
            const std::uint32_t start = u32(entry, 0x74);
            const std::uint32_t size = u32(entry, 0x78);
            if (type == 5) root = chain(start, fat_, SIZE_MAX, [&](std::uint32_t s) { return sector(s); });
            if (type != 2 || !(named(entry, a) || named(entry, b))) continue;
            std::string data;
            if (size >= miniCutoff_) {
                data = chain(start, fat_, limit, [&](std::uint32_t s) { return sector(s); });
            } else {
                // Small streams live in 64-byte sectors inside the root entry's stream.
                const std::string miniFatBytes =
                    chain(u32(header_, 0x3C), fat_, SIZE_MAX, [&](std::uint32_t s) { return sector(s); });
                std::vector<std::uint32_t> miniFat;
                for (size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat.push_back(u32(miniFatBytes, i));
                data = chain(start, miniFat, limit, [&](std::uint32_t s) {
                    return size_t{s} * 64 < root.size() ? root.substr(size_t{s} * 64, 64) : std::string();
                });
            }
            if (data.size() > size) data.resize(size);
            return data;
        }
        return {};
    }

private:
    std::string readAt(size_t offset, size_t size) {
        std::string out(size, '\0');
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(out.data(), static_cast<std::streamsize>(size));
        out.resize(static_cast<size_t>(std::max<std::streamsize>(file_.gcount(), 0)));
        return out;
    }
    std::string sector(std::uint32_t s) { return readAt((size_t{s} + 1) * sectorSize_, sectorSize_); }

    template <typename Read>
    static std::string chain(std::uint32_t start, const std::vector<std::uint32_t>& table, size_t limit, Read read) {
        std::string out;
        // A chain can be no longer than its table; a longer one loops.
        for (size_t guard = 0; start < table.size() && guard <= table.size() && out.size() < limit; ++guard) {
            out += read(start);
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

    std::ifstream file_;
    std::string header_;
    size_t sectorSize_ = 512;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
};

// The active tab from the window record of the globals; nullopt when `workbook` ends
// before the record or the globals do.
std::optional<unsigned> windowTab(const std::string& workbook, bool& globalsEnded) {
    globalsEnded = false;
    if (u16(workbook, 0) != kBof) {
        globalsEnded = true;
        return std::nullopt;
    }
    for (size_t at = 0; at + 4 <= workbook.size();) {
        const std::uint16_t type = u16(workbook, at);
        const std::uint16_t size = u16(workbook, at + 2);
        if (at + 4 + size > workbook.size()) break;
        if (type == kWindow1 && size >= 12) return u16(workbook, at + 4 + 10);
        if (type == kEof) {
            globalsEnded = true;
            break;
        }
        at += 4 + size;
    }
    return std::nullopt;
}

}  // namespace

std::optional<unsigned> activeSheetOfXls(const std::string& path) {
    Container container(path);
    if (!container.load()) return std::nullopt;
    bool globalsEnded = false;
    const std::string prefix = container.stream("Workbook", "Book", kUsualPrefix);
    if (auto tab = windowTab(prefix, globalsEnded); tab || globalsEnded || prefix.size() < kUsualPrefix) return tab;
    return windowTab(container.stream("Workbook", "Book", SIZE_MAX), globalsEnded);
}

}  // namespace bramel
