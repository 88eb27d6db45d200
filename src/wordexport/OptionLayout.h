#pragma once
// How the options of a choice question are arranged in the document: each in a
// paragraph of its own, all in one tab-separated paragraph, or two to a paragraph in
// two tab-aligned columns, chosen by their lengths against the thresholds of the
// settings file. Lengths count UTF-16 code units, so a Chinese character and a Latin
// letter count one each.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "wordexport/WordOperations.h"

namespace bramel {

struct OptionLayoutSettings {
    bool everyLine = true;  // EveryLine: one option per paragraph whatever the lengths
    // Read only when everyLine is false.
    std::int32_t oneOver = 0;      // OneOver
    std::int32_t abLessthan = 0;   // AB_Lessthan
    std::int32_t allLessthan = 0;  // All_Lessthan
    // The paired layout's tab stop: (max(lenA, lenC) + tab1) × tab2 points.
    std::int32_t tab1 = 2;
    std::int32_t tab2 = 10;
    // The single-line layout's stops: (lengths before + k × tab3) × tab4 points.
    std::int32_t tab3 = 2;
    std::int32_t tab4 = 10;
};

enum class OptionLayout { OnePerLine, SingleLine, Paired };

using OptionTexts = std::array<std::string, 6>;      // A..F, an absent option empty
using OptionLengths = std::array<std::int32_t, 6>;

// UTF-16 code units of a UTF-8 text: one per character, two beyond the BMP.
std::int32_t utf16Length(std::string_view utf8);

// One per line when everyLine is set, when any option is longer than oneOver or a pair
// sum (A+B, C+D, E+F) exceeds abLessthan; else a single line when the total is below
// allLessthan; else paired. The comparisons are strict.
OptionLayout chooseOptionLayout(const OptionLengths& lengths, const OptionLayoutSettings& settings);

// Types the options in the chosen layout, starting in the empty paragraph after the
// stem and leaving the insertion point at the start of a new, empty paragraph. Every
// layout writes A, B and C, and D, E and F each when not empty; the paired layout puts
// the options so written two to a paragraph in letter order (A with B, C with the next
// one present, and so on), its one tab stop placed by A and C.
void writeOptions(WordOperations& word, const OptionTexts& options, const OptionLayoutSettings& settings);

}  // namespace bramel
