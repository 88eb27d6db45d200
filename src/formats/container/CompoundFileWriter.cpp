/*
 * Lays out a whole compound file around one stream without copying it. compoundFileFrame counts
 * the sectors that the padded stream, one directory sector, the allocation table and its overflow
 * list need. It then writes the header sector, plus a tail that holds the padding, the directory,
 * the table and the list, each placed by sector number. compoundFileWithStream joins the head, the
 * stream's pieces and the tail. Sector n starts at file offset (n + 1) * 512, just after the
 * header.
 */
#include "formats/container/CompoundFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bramel {
namespace {

constexpr size_t kSector = 512;
constexpr size_t kMiniCutoff = 4096;
constexpr uint32_t kIdsPerSector = kSector / 4;       // allocation table entries in one sector
constexpr uint32_t kHeaderListed = 109;               // table sectors the header lists itself
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kTableSector = 0xFFFFFFFD;
constexpr uint32_t kListSector = 0xFFFFFFFC;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

// Writes little-endian into bytes that already exist, so the caller must size the string first, as
// head.assign and tail.assign do.
void put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rounds up: 4,097 bytes take 9 sectors.
uint32_t sectorsFor(size_t bytes) { return static_cast<uint32_t>((bytes + kSector - 1) / kSector); }

// One 128-byte directory entry.
void putEntry(std::string& out, size_t at, std::string_view name, uint8_t type, uint32_t child, uint32_t start,
              uint32_t size) {
    // Each ASCII byte becomes one UTF-16 unit; the terminating zero unit comes from the string's
    // existing zero bytes.
    for (size_t i = 0; i < name.size(); ++i) put16(out, at + 2 * i, static_cast<unsigned char>(name[i]));
    // The length counts that terminator in bytes, so "Root Entry" gives 22.
    put16(out, at + 0x40, static_cast<uint16_t>((name.size() + 1) * 2));
    out[at + 0x42] = static_cast<char>(type);
    out[at + 0x43] = 1;  // black: a tree of one node per level needs no balancing
    // There are no siblings on either side; only the child field links the root to the stream.
    put32(out, at + 0x44, kNoEntry);
    put32(out, at + 0x48, kNoEntry);
    put32(out, at + 0x4C, child);
    put32(out, at + 0x74, start);
    put32(out, at + 0x78, size);
}

}  // namespace

CompoundFileFrame compoundFileFrame(std::string_view streamName, size_t streamSize) {
    const size_t paddedSize = std::max(streamSize, kMiniCutoff);  // zero bytes the stream's records never reach
    // This is at least 8, since paddedSize is never below 4,096, so streamSectors - 1 below cannot
    // underflow.
    const uint32_t streamSectors = sectorsFor(paddedSize);
    const uint32_t dirSector = streamSectors;

    // The table must also cover its own sectors and those that list them.
    uint32_t tableSectors = 0, listSectors = 0;
    // Iterates to a fixed point, because adding table or list sectors raises the count they must
    // cover. For a 1,000-byte stream, 8 stream sectors plus the directory make 9, which needs 1
    // table sector. The next pass counts 10, still 1 table sector, and the loop stops.
    for (;;) {
        const uint32_t total = streamSectors + 1 + tableSectors + listSectors;
        const uint32_t neededTable = (total + kIdsPerSector - 1) / kIdsPerSector;
        const uint32_t neededList =
            neededTable > kHeaderListed ? (neededTable - kHeaderListed + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        if (neededTable == tableSectors && neededList == listSectors) break;
        tableSectors = neededTable;
        listSectors = neededList;
    }
    const uint32_t firstTable = dirSector + 1;
    const uint32_t firstList = firstTable + tableSectors;
    const uint32_t totalSectors = firstList + listSectors;

    // Sized in whole table sectors, which the fixed point makes cover every sector, so the indexes
    // below stay in range; entries past the last sector stay free.
    std::vector<uint32_t> table(size_t(tableSectors) * kIdsPerSector, kFree);
    // The stream is one contiguous chain starting at sector 0.
    for (uint32_t s = 0; s + 1 < streamSectors; ++s) table[s] = s + 1;
    table[streamSectors - 1] = kEndOfChain;
    table[dirSector] = kEndOfChain;
    for (uint32_t s = 0; s < tableSectors; ++s) table[firstTable + s] = kTableSector;
    for (uint32_t s = 0; s < listSectors; ++s) table[firstList + s] = kListSector;

    CompoundFileFrame frame;
    std::string& head = frame.head;
    head.assign(kSector, '\0');
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(head.data(), kSignature, sizeof kSignature);
    put16(head, 0x18, 0x003E);  // minor version
    put16(head, 0x1A, 0x0003);  // major version 3: 512-byte sectors
    put16(head, 0x1C, 0xFFFE);  // little-endian
    put16(head, 0x1E, 9);       // sector size 2^9
    put16(head, 0x20, 6);       // mini sector size 2^6
    put32(head, 0x2C, tableSectors);
    put32(head, 0x30, dirSector);
    put32(head, 0x38, static_cast<uint32_t>(kMiniCutoff));
    put32(head, 0x3C, kEndOfChain);  // no mini allocation table
    put32(head, 0x40, 0);
    // The first list sector is written only when more than 109 table sectors exist.
    put32(head, 0x44, listSectors ? firstList : kEndOfChain);
    put32(head, 0x48, listSectors);
    for (uint32_t i = 0; i < kHeaderListed; ++i)
        put32(head, 0x4C + 4 * size_t(i), i < tableSectors ? firstTable + i : kFree);

    // The tail starts where the stream ends; sector positions are counted from the
    // first sector after the header.
    const size_t tailStart = streamSize;
    std::string& tail = frame.tail;
    // For a 1,000-byte stream there are 10 sectors, so the tail is 5,120 - 1,000 = 4,120 bytes,
    // and its first 3,096 are the stream's zero padding.
    tail.assign(size_t(totalSectors) * kSector - tailStart, '\0');
    // Valid only for sectors from dirSector on, which start at or after the stream's end: at(8) =
    // 4,096 - 1,000 = 3,096.
    const auto at = [tailStart](uint32_t sector) { return size_t(sector) * kSector - tailStart; };

    const size_t dir = at(dirSector);
    // The root's child is entry 1, the stream; its start is end-of-chain and its size 0 because
    // there is no mini-stream.
    putEntry(tail, dir, "Root Entry", 5, 1, kEndOfChain, 0);
    // The declared size is the padded one, so the zero padding counts as part of the stream.
    putEntry(tail, dir + 128, streamName, 2, kNoEntry, 0, static_cast<uint32_t>(paddedSize));
    // Entries 2 and 3 fill the rest of the sector; their sibling and child links must read as no
    // entry, which zero bytes would not.
    for (size_t unused = 2; unused < 4; ++unused) {
        put32(tail, dir + 128 * unused + 0x44, kNoEntry);
        put32(tail, dir + 128 * unused + 0x48, kNoEntry);
        put32(tail, dir + 128 * unused + 0x4C, kNoEntry);
    }

    for (size_t i = 0; i < table.size(); ++i) put32(tail, at(firstTable) + 4 * i, table[i]);

    // Table sectors past the header's 109, 127 to a list sector, the last entry of each
    // pointing to the next.
    for (uint32_t l = 0; l < listSectors; ++l) {
        const size_t list = at(firstList + l);
        for (uint32_t k = 0; k < kIdsPerSector - 1; ++k) {
            // Table sectors 0 to 108 are listed in the header, so list sector l names those from
            // 109 + 127l.
            const uint32_t index = kHeaderListed + l * (kIdsPerSector - 1) + k;
            put32(tail, list + 4 * size_t(k), index < tableSectors ? firstTable + index : kFree);
        }
        put32(tail, list + 4 * size_t(kIdsPerSector - 1), l + 1 < listSectors ? firstList + l + 1 : kEndOfChain);
    }
    return frame;
}

std::string compoundFileWithStream(std::string_view streamName, const std::vector<std::string_view>& pieces) {
    // The total is summed first because the tail depends on it; the reserve below then makes the
    // appends one allocation.
    size_t streamSize = 0;
    for (std::string_view piece : pieces) streamSize += piece.size();
    CompoundFileFrame frame = compoundFileFrame(streamName, streamSize);
    std::string out = std::move(frame.head);
    out.reserve(out.size() + streamSize + frame.tail.size());
    for (std::string_view piece : pieces) out += piece;
    out += frame.tail;
    return out;
}

}  // namespace bramel
