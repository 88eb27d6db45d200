// The settings file: any bytes are read without harm, and a value written is read back
// while every other setting keeps what it had.
#include <array>
#include <strings.h>

#include <cstdlib>

#include "FuzzFiles.h"
#include "formats/ini/IniFile.h"

namespace {

constexpr std::array<const char*, 16> kKeys = {
    "Tmlx", "stfw", "Skip", "RightError", "BackColor", "TG_FontSize", "TG_Fontname", "AA_FontStyle",
    "dtfw", "Tab1", "tab3", "fGYMC_fontname", "JX_FontColor", "OneOver", "", "Option"};

struct Seen {
    std::string text;
    int integer;
    bool flag;
    bool operator==(const Seen&) const = default;
};

Seen read(const bramel::IniFile& ini, const char* key) {
    return {ini.readString(key, "\x01missing"), ini.readInteger(key, -7), ini.readBool(key, true)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath(".ini");
    if (size == 0) return 0;
    fuzz::writeFile(path, {reinterpret_cast<const char*>(data) + 1, size - 1});
    bramel::IniFile ini(path);
    std::array<Seen, kKeys.size()> before;
    for (size_t i = 0; i < kKeys.size(); ++i) before[i] = read(ini, kKeys[i]);

    // The first byte picks the key to write and the value written.
    const size_t chosen = data[0] % (kKeys.size() - 2);
    const std::string value = std::to_string(static_cast<int>(data[0]) - 100);
    if (!ini.writeString(kKeys[chosen], value)) return 0;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const Seen now = read(ini, kKeys[i]);
        const bool sameKey = strcasecmp(kKeys[i], kKeys[chosen]) == 0;
        if (sameKey ? now.text != value || now.integer != std::stoi(value) : !(now == before[i])) std::abort();
    }
    return 0;
}
