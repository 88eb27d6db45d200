#include "formats/container/CompoundFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace bramel {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;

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
    explicit Container(const std::string& path) : file_(path, std::ios::binary) {}

    bool load() {
        header_ = readAt(0, 512);
        if (header_.size() < 512 || header_.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) return false;
        const unsigned shift = u16(header_, 0x1E);
        if (shift != 9 && shift != 12) return false;
        sectorSize_ = size_t{1} << shift;
        miniCutoff_ = u32(header_, 0x38);
        file_.clear();
        file_.seekg(0, std::ios::end);
        sectors_ = static_cast<size_t>(file_.tellg()) / sectorSize_;
        // The FAT's own sectors are listed in the header and in a chain of DIFAT sectors.
        std::vector<std::uint32_t> fatSectors;
        for (size_t i = 0; i < 109; ++i) fatSectors.push_back(u32(header_, 0x4C + i * 4));
        std::uint32_t difat = u32(header_, 0x44);
        for (size_t guard = 0; difat < kEndOfChain && guard < sectors_; ++guard) {
            const std::string block = readAt((size_t{difat} + 1) * sectorSize_, sectorSize_);
            if (block.size() < sectorSize_) return false;
            for (size_t i = 0; i + 1 < sectorSize_ / 4; ++i) fatSectors.push_back(u32(block, i * 4));
            difat = u32(block, sectorSize_ - 4);
        }
        // A FAT entry past the file's last sector names nothing; a table that lists
        // the same sector again and again must not multiply the FAT.
        for (std::uint32_t s : fatSectors) {
            if (s >= sectors_ || fat_.size() >= sectors_) continue;
            const std::string block = readAt((size_t{s} + 1) * sectorSize_, sectorSize_);
            for (size_t i = 0; i + 4 <= block.size(); i += 4) fat_.push_back(u32(block, i));
        }
        return !fat_.empty();
    }

    std::optional<std::string> stream(const char* a, const char* b) {
        const std::string directory = chain(u32(header_, 0x30));
        std::string root;
        bool sawRoot = false;
        for (size_t at = 0; at + 128 <= directory.size(); at += 128) {
            const std::string entry = directory.substr(at, 128);
            const auto type = static_cast<unsigned char>(entry[0x42]);
            // A name longer than its field marks a damaged (or crafted) file, which the
            // cell reader must never be given.
            if (u16(entry, 0x40) > 64 || u16(entry, 0x40) % 2) return std::nullopt;
            const std::uint32_t start = u32(entry, 0x74);
            const std::uint32_t size = u32(entry, 0x78);
            // Only the first root entry counts: a directory of many would each read
            // the whole file again.
            if (type == 5 && !sawRoot) root = chain(start), sawRoot = true;
            if (type != 2 || !(named(entry, a) || named(entry, b))) continue;
            std::string data = size >= miniCutoff_ ? chain(start) : miniChain(start, root, size);
            if (data.size() < size) return std::nullopt;  // the stream runs past the file
            data.resize(size);
            return data;
        }
        return std::nullopt;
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

    // The sectors of a chain, read in runs of consecutive sectors (usually the whole
    // stream in one read) straight into the result. A chain longer than the FAT loops
    // and is cut.
    std::string chain(std::uint32_t start) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // first sector, count
        size_t total = 0;
        for (size_t guard = 0; start < fat_.size() && start < sectors_ && guard <= fat_.size();) {
            std::uint32_t last = start;
            while (last + 1 < fat_.size() && last + 1 < sectors_ && fat_[last] == last + 1 && guard < fat_.size())
                ++last, ++guard;
            runs.emplace_back(start, last - start + 1);
            total += size_t{last - start + 1} * sectorSize_;
            start = fat_[last];
            ++guard;
        }
        std::string out(total, '\0');
        size_t filled = 0;
        for (const auto& [first, count] : runs) {
            file_.clear();
            file_.seekg(static_cast<std::streamoff>((size_t{first} + 1) * sectorSize_));
            file_.read(out.data() + filled, static_cast<std::streamsize>(size_t{count} * sectorSize_));
            filled += static_cast<size_t>(std::max<std::streamsize>(file_.gcount(), 0));
        }
        out.resize(filled);
        return out;
    }

    // Small streams live in 64-byte sectors inside the root entry's stream.
    std::string miniChain(std::uint32_t start, const std::string& root, std::uint32_t size) {
        const std::string miniFatBytes = chain(u32(header_, 0x3C));
        std::vector<std::uint32_t> miniFat;
        for (size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat.push_back(u32(miniFatBytes, i));
        std::string out;
        for (size_t guard = 0; start < miniFat.size() && guard <= miniFat.size() && out.size() < size; ++guard) {
            if (size_t{start} * 64 >= root.size()) break;
            out.append(root, size_t{start} * 64, 64);
            start = miniFat[start];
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
    size_t sectors_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
};

}  // namespace

std::optional<std::string> readWorkbookStream(const std::string& path) {
    Container container(path);
    if (!container.load()) return std::nullopt;
    return container.stream("Workbook", "Book");
}

}  // namespace bramel
