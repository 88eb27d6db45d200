#pragma once
// The settings file: one section of an INI text in GBK, names matched without regard
// to case. Every write replaces the file atomically and keeps every line it does not
// change.
//
// Reads see the file as it is at that moment (another program may change it between
// two reads), but the file is parsed only when it changed: each read compares the
// file's stamp (device, inode, size, modification and change times) with the one it
// was parsed at. A write of ours replaces the file, so its inode changes. An edit in
// place changes the times, unless it lands within one tick of the file-system clock
// of the edit that was parsed: while the file's change time is less than a tick (50 ms;
// two seconds where the file system keeps whole seconds) older than the moment it was
// read, a read also compares the file's bytes. A file of more than 64 MB is no settings
// file: it is read as missing and never written. Not for use from two threads at once.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Status.h"

namespace bramel {

inline constexpr const char* kSettingsFileName = "bramel.ini";
inline constexpr const char* kSectionName = "Option";

class IniFile {
public:
    explicit IniFile(std::string path, std::string section = kSectionName,
                     FileWriter writer = writeFileAtomically);

    const std::string& path() const { return path_; }

    // The stored text (at most 2047 bytes of it), or `fallback` when missing.
    std::string readString(const std::string& key, const std::string& fallback) const;
    // The stored text however long: for a value that is a list, which a cut would
    // silently shorten.
    std::string readWholeString(const std::string& key, const std::string& fallback) const;
    // Decimal, or hexadecimal after "0x"; anything else gives `fallback`.
    int readInteger(const std::string& key, int fallback) const;
    // A stored integer other than 0 is true; anything not an integer gives `fallback`.
    bool readBool(const std::string& key, bool fallback) const;

    Status writeString(const std::string& key, const std::string& value);
    Status writeInteger(const std::string& key, int value);
    Status writeBool(const std::string& key, bool value);
    // Writes every entry in one replacement of the file: all of them or none.
    Status writeAll(const std::vector<std::pair<std::string, std::string>>& entries);

    // Integer text as the file holds it; exposed for the table of value forms.
    static bool parseInteger(const std::string& text, int& out);

private:
    struct Snapshot;
    // The file as parsed now, or null when it cannot be read.
    const Snapshot* snapshot() const;
    bool lookup(const std::string& key, std::string& value, size_t maxBytes) const;

    std::string path_;
    std::string section_;
    FileWriter writer_;
    mutable std::shared_ptr<Snapshot> cache_;
};

}  // namespace bramel
