#include "wordexport/OptionLayout.h"

#include <algorithm>
#include <vector>

namespace bramel {
namespace {

constexpr std::array<const char*, 6> kLetters = {"A.", "B.", "C.", "D.", "E.", "F."};

// The layout arithmetic is 32-bit and wraps on overflow as the first version's did;
// unsigned arithmetic gives that wrap without undefined behaviour.
std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t u(std::int32_t value) { return static_cast<std::uint32_t>(value); }

float tabPosition(std::uint32_t characters, std::int32_t factor) {
    return static_cast<float>(wrap(characters * u(factor)));
}

// `lead` (a carriage return, a tab or nothing), the option's letter and ".", its text.
std::string labelled(const char* lead, size_t index, const std::string& text) {
    std::string out(lead);
    out += kLetters[index];
    out += text;
    return out;
}

OptionLengths lengthsOf(const OptionTexts& options) {
    OptionLengths lengths{};
    for (size_t i = 0; i < options.size(); ++i) lengths[i] = utf16Length(options[i]);
    return lengths;
}

void writeOnePerLine(WordOperations& word, const OptionTexts& o) {
    word.TypeText("A." + o[0] + "\rB." + o[1] + "\rC." + o[2]);
    for (size_t i = 3; i < 6; ++i)
        if (!o[i].empty()) word.TypeText(labelled("\r", i, o[i]));
    word.TypeParagraph();
}

void writeSingleLine(WordOperations& word, const OptionTexts& o, const OptionLengths& len,
                     const OptionLayoutSettings& s) {
    word.TypeText("A." + o[0]);
    std::uint32_t before = 0;
    for (size_t k = 1; k < 6; ++k) {
        before += u(len[k - 1]);
        // B and C always; D, E and F each when not empty, an empty one still counting 0.
        if (k >= 3 && o[k].empty()) continue;
        word.addTabStop(tabPosition(before + static_cast<std::uint32_t>(k) * u(s.tab3), s.tab4));
        word.TypeText(labelled("\t", k, o[k]));
    }
    word.TypeParagraph();
}

void writePaired(WordOperations& word, const OptionTexts& o, const OptionLengths& len,
                 const OptionLayoutSettings& s) {
    // A, B and C always, as in the other layouts; D, E and F when filled. Each option
    // present goes in turn into the first or the second column, so a gap moves the
    // options after it up and none is lost.
    std::vector<size_t> shown = {0, 1, 2};
    for (size_t i = 3; i < 6; ++i)
        if (len[i] > 0) shown.push_back(i);
    word.clearTabStops();
    for (size_t k = 0; k < shown.size(); ++k) {
        const size_t option = shown[k];
        if (k % 2 == 1) {
            word.TypeText(labelled("\t", option, o[option]));
            continue;
        }
        if (k > 0) word.TypeParagraph();
        word.TypeText(labelled("", option, o[option]));
        if (k == 0) word.addTabStop(tabPosition(u(std::max(len[0], len[2])) + u(s.tab1), s.tab2));
    }
    word.TypeParagraph();
}

}  // namespace

std::int32_t utf16Length(std::string_view utf8) {
    std::uint32_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a lead byte (or a stray one) starts a character
        if (byte >= 0xF0) ++units;           // beyond the BMP: a surrogate pair
    }
    return wrap(units);
}

OptionLayout chooseOptionLayout(const OptionLengths& len, const OptionLayoutSettings& s) {
    if (s.everyLine) return OptionLayout::OnePerLine;
    const std::int32_t longest = *std::max_element(len.begin(), len.end());
    const auto pair = [&](size_t first) { return wrap(u(len[first]) + u(len[first + 1])); };
    if (longest > s.oneOver || pair(0) > s.abLessthan || pair(2) > s.abLessthan || pair(4) > s.abLessthan)
        return OptionLayout::OnePerLine;
    std::uint32_t total = 0;
    for (const std::int32_t n : len) total += u(n);
    return wrap(total) < s.allLessthan ? OptionLayout::SingleLine : OptionLayout::Paired;
}

void writeOptions(WordOperations& word, const OptionTexts& options, const OptionLayoutSettings& settings) {
    const OptionLengths len = lengthsOf(options);
    switch (chooseOptionLayout(len, settings)) {
    case OptionLayout::OnePerLine: writeOnePerLine(word, options); break;
    case OptionLayout::SingleLine: writeSingleLine(word, options, len, settings); break;
    case OptionLayout::Paired: writePaired(word, options, len, settings); break;
    }
}

}  // namespace bramel
