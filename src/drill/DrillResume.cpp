/*
 * Turns a drill's settings and its question ids into FNV-1a fingerprints, and packs them with the
 * position and the first id into the single text read and written under kResumeKey. A text that
 * does not parse in full reads as no point.
 */
#include "drill/DrillResume.h"

#include <cinttypes>
#include <cstdio>

namespace bramel {
namespace {

// FNV-1a: stable from one run and one machine to the next, which is all a stored
// fingerprint needs.
class Fingerprint {
public:
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
    }
    void add(std::int64_t value) {
        unsigned char bytes[8];
        // Bytes go in lowest first whatever the machine's byte order, so the same value always
        // hashes alike.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
        add(bytes, sizeof bytes);
    }
    void add(const std::string& text) {
        // The length goes in before the bytes, so the chapters "ab","c" and "a","bc" hash
        // differently.
        add(static_cast<std::int64_t>(text.size()));
        add(text.data(), text.size());
    }
    // 0 is mapped to 1 because a drill fingerprint of 0 means there is no drill to continue.
    std::uint64_t value() const { return hash_ == 0 ? 1 : hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

std::uint64_t drillFingerprint(const DisplaySettings& settings) {
    Fingerprint f;
    f.add(settings.tmlx);
    f.add(settings.stfw);
    f.add(settings.randomTm ? 1 : 0);
    f.add(static_cast<std::int64_t>(settings.chapters.size()));
    for (const std::string& chapter : settings.chapters) f.add(chapter);
    return f.value();
}

std::uint64_t setFingerprint(const std::vector<std::int64_t>& ids) {
    Fingerprint f;
    for (const std::int64_t id : ids) f.add(id);
    return f.value();
}

std::string ResumePointToText(const ResumePoint& point) {
    if (point.drill == 0) return {};
    char text[96];
    // Each fingerprint is written as 16 zero-padded hex digits, followed by the position and the
    // first id in decimal.
    std::snprintf(text, sizeof text, "%016" PRIx64 "-%016" PRIx64 "-%d-%" PRId64, point.drill, point.set, point.at,
                  point.first);
    return text;
}

ResumePoint TextToResumePoint(const std::string& text) {
    ResumePoint point;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%16" SCNx64 "-%16" SCNx64 "-%d%n", &point.drill, &point.set, &point.at,
                    &consumed) != 3 ||
        point.at < 1)
        return {};
    // Text that ends right after <at> is the older form, so first stays 0.
    if (consumed == static_cast<int>(text.size())) return point;
    int more = 0;
    // The rest must be "-" and a positive id that reaches exactly to the end of the text; anything
    // else drops the whole point.
    if (std::sscanf(text.c_str() + consumed, "-%" SCNd64 "%n", &point.first, &more) != 1 ||
        consumed + more != static_cast<int>(text.size()) || point.first < 1)
        return {};
    return point;
}

ResumePoint readResumePoint(const IniFile& ini) { return TextToResumePoint(ini.readString(kResumeKey, "")); }

Status writeResumePoint(IniFile& ini, const ResumePoint& point) {
    return ini.writeString(kResumeKey, ResumePointToText(point));
}

}  // namespace bramel
