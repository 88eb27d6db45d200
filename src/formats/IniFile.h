#pragma once
// The settings file: one section of an INI text in GBK, names matched without regard
// to case. Every read goes to the file (another program may have changed it); every
// write replaces the file atomically and keeps every line it does not change.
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
    bool lookup(const std::string& key, std::string& value) const;

    std::string path_;
    std::string section_;
    FileWriter writer_;
};

}  // namespace bramel
