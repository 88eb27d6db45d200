#pragma once
// What the harnesses share: a scratch file per process, and the containers that wrap a
// fuzzed part into a whole workbook (a zip of named parts, a compound file around one
// workbook stream), so that every input travels the same road as a file the user opens.
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/sheet/WorkbookReader.h"

namespace fuzz {

// A file of this process's own, in memory where the machine allows; `suffix` is its
// name's ending (the CSV reader is chosen only for text under a text file's name).
inline std::string scratchPath(const std::string& suffix) {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    return std::string(folder) + "/bramel-fuzz-" + std::to_string(::getpid()) + suffix;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) std::abort();
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    ::close(fd);
}

// Reads every cell the import could ask for, so that a reader that defers work to
// cell() is exercised as well.
inline void readEveryCell(const bramel::WorkbookReader& reader) {
    size_t total = reader.sheetName().size();
    for (int row = 1; row <= 300; ++row)
        for (int column = 1; column <= bramel::WorkbookReader::kColumns; ++column) total += reader.cell(row, column).size();
    if (total == SIZE_MAX) std::abort();  // keeps the reads from being optimised away
}

inline void openAndRead(const std::string& path) {
    auto reader = bramel::openWorkbook(path);
    if (reader) readEveryCell(**reader);
}

// The parts of a package, as the corpus holds them: name, NUL, content, NUL, name, ...
inline std::vector<std::pair<std::string, std::string>> splitParts(std::string_view input) {
    std::vector<std::pair<std::string, std::string>> parts;
    while (!input.empty()) {
        const size_t nameEnd = input.find('\0');
        if (nameEnd == std::string_view::npos) break;
        const std::string_view name = input.substr(0, nameEnd);
        input.remove_prefix(nameEnd + 1);
        const size_t end = std::min(input.find('\0'), input.size());
        parts.emplace_back(std::string(name), std::string(input.substr(0, end)));
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    return parts;
}

// Writes the parts as a zip file, stored (not deflated) so the fuzzer's changes reach the
// XML as they are. Parts libzip refuses (a repeated or empty name) are left out.
inline bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
    ::unlink(path.c_str());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, content] : parts) {
        if (name.empty()) continue;
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source) continue;
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

// A compound file (512-byte sectors) holding one stream named "Workbook": in the mini
// stream when it is shorter than 4096 bytes, as every writer does, else in sectors of
// its own.
inline std::string compoundFileAround(std::string_view stream) {
    constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
    constexpr size_t kSector = 512, kMini = 64, kCutoff = 4096;
    const bool inMini = stream.size() < kCutoff;
    const auto sectorsFor = [](size_t bytes, size_t unit) { return (bytes + unit - 1) / unit; };

    const size_t miniSectors = inMini ? sectorsFor(stream.size(), kMini) : 0;
    const size_t miniStreamBytes = miniSectors * kMini;
    const size_t miniFatSectors = inMini ? sectorsFor(miniSectors * 4, kSector) : 0;
    const size_t dataSectors = sectorsFor(inMini ? miniStreamBytes : stream.size(), kSector);
    const size_t usedWithoutFat = 1 /*directory*/ + miniFatSectors + dataSectors;
    size_t fatSectors = 1;
    while (fatSectors * (kSector / 4) < usedWithoutFat + fatSectors) ++fatSectors;
    if (fatSectors > 109) return {};  // no DIFAT here: a stream of some 6 MB at most

    // Sector order: FAT, directory, mini FAT, then the data (mini stream or the stream).
    const uint32_t directory = static_cast<uint32_t>(fatSectors);
    const uint32_t miniFatStart = directory + 1;
    const uint32_t dataStart = miniFatStart + static_cast<uint32_t>(miniFatSectors);
    std::vector<uint32_t> fat(fatSectors * (kSector / 4), kFree);
    for (size_t i = 0; i < fatSectors; ++i) fat[i] = kFatSector;
    fat[directory] = kEnd;
    const auto chain = [&fat](uint32_t first, size_t count) {
        for (size_t i = 0; i < count; ++i) fat[first + i] = i + 1 < count ? first + static_cast<uint32_t>(i) + 1 : kEnd;
    };
    chain(miniFatStart, miniFatSectors);
    chain(dataStart, dataSectors);

    std::string file(kSector * (1 + fatSectors + 1 + miniFatSectors + dataSectors), '\0');
    const auto put16 = [&file](size_t at, uint16_t v) { file[at] = char(v & 0xFF), file[at + 1] = char(v >> 8); };
    const auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    const auto sectorAt = [](uint32_t sector) { return (size_t{sector} + 1) * kSector; };

    std::memcpy(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(0x18, 0x3E);
    put16(0x1A, 3);
    put16(0x1C, 0xFFFE);
    put16(0x1E, 9);
    put16(0x20, 6);
    put32(0x2C, static_cast<uint32_t>(fatSectors));
    put32(0x30, directory);
    put32(0x38, kCutoff);
    put32(0x3C, miniFatSectors ? miniFatStart : kEnd);
    put32(0x40, static_cast<uint32_t>(miniFatSectors));
    put32(0x44, kEnd);
    for (size_t i = 0; i < 109; ++i) put32(0x4C + i * 4, i < fatSectors ? static_cast<uint32_t>(i) : kFree);
    for (size_t i = 0; i < fat.size(); ++i) put32(sectorAt(0) + i * 4, fat[i]);

    const auto entry = [&](size_t index, const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
        const size_t at = sectorAt(directory) + index * 128;
        const size_t length = std::strlen(name);
        for (size_t i = 0; i < length; ++i) file[at + i * 2] = name[i];
        put16(at + 0x40, static_cast<uint16_t>((length + 1) * 2));
        file[at + 0x42] = char(type);
        file[at + 0x43] = 1;  // black
        put32(at + 0x44, kFree);
        put32(at + 0x48, kFree);
        put32(at + 0x4C, child);
        put32(at + 0x74, start);
        put32(at + 0x78, size);
    };
    const auto streamSize = static_cast<uint32_t>(stream.size());
    entry(0, "Root Entry", 5, 1, miniSectors ? dataStart : kEnd, static_cast<uint32_t>(miniStreamBytes));
    entry(1, "Workbook", 2, kFree, inMini ? 0 : dataStart, streamSize);
    for (size_t i = 2; i < 4; ++i) {  // unused entries
        const size_t at = sectorAt(directory) + i * 128;
        put32(at + 0x44, kFree), put32(at + 0x48, kFree), put32(at + 0x4C, kFree);
    }
    if (inMini) {
        for (size_t i = 0; i < miniFatSectors * (kSector / 4); ++i) {
            const uint32_t next = i + 1 < miniSectors ? static_cast<uint32_t>(i) + 1 : (i < miniSectors ? kEnd : kFree);
            put32(sectorAt(miniFatStart) + i * 4, next);
        }
    }
    std::memcpy(file.data() + sectorAt(dataStart), stream.data(), stream.size());
    return file;
}

}  // namespace fuzz
