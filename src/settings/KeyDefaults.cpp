/*
 * Holds a fixed table of settings keys whose missing value is not zero, and finds a key by name
 * without regard to ASCII case, so "Tab1" finds the entry "tab1".
 */
#include "settings/KeyDefaults.h"

#include <array>
#include <cctype>

#include "memory/QuestionMemory.h"

namespace bramel {
namespace {

struct KeyDefault {
    std::string_view key;
    int value;
};

constexpr std::array<KeyDefault, 14> kDefaults = {{
    // The drill window (LoadSettings).
    {"Skip", 1},
    {"MasterCount", memory::kDefaultMasterCount},
    {"ShowGyOnTitle", 1},
    {"BackColor", kOlive},
    {"CorrectColor", kDefaultCorrectColor},
    {"ErrorColor", kDefaultErrorColor},
    {"CheckedColor", kDefaultCheckedColor},
    // The Word export.
    {"EveryLine", 1},
    {"TG_id_bold", 1},
    {"tab1", 2},
    {"tab2", 10},
    {"tab3", 2},
    {"tab4", 10},
    {"ftmnr_fontSize", 9},
}};

// Compares byte by byte through unsigned char, which tolower needs; unequal lengths never match.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

int defaultInForce(std::string_view key, int kindDefault) {
    for (const KeyDefault& d : kDefaults)
        if (sameName(d.key, key)) return d.value;
    return kindDefault;
}

}  // namespace bramel
