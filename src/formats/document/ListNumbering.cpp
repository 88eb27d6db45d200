/*
 * Turns list counters into number text in each number format, and keeps per-list counters for nine
 * nested levels. formatNumber sends each format to a helper and falls back to decimal outside the
 * range that format can show. ListCounters::next advances one level and clears the deeper ones,
 * then expands that level's pattern, writing each referenced level in that level's own format.
 */
#include "formats/document/ListNumbering.h"

namespace bramel {
namespace {

constexpr const char* kChineseDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr const char* kLegalDigits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
constexpr const char* kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};

// 一 … 九十九 … 九千九百九十九, as counted aloud: 十一 (not 一十一) at the start, 零
// for each run of missing places (一百零一).
std::string chinese(long n, const char* const digits[], const char* const units[]) {
    // Only 1 through 9999 fit the four places; zero, negatives and larger numbers come out as
    // decimal digits.
    if (n <= 0 || n > 9999) return std::to_string(n);
    const long places[] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
    std::string out;
    bool pendingZero = false;
    for (int i = 0; i < 4; ++i) {
        const long d = places[i];
        // A zero place matters only after something has been written and only if a nonzero place
        // follows, so 100 gives 一百 with no trailing 零, and 1001 gives a single 零 for its two empty
        // places.
        if (d == 0) {
            pendingZero = !out.empty();
            continue;
        }
        if (pendingZero) out += digits[0];
        pendingZero = false;
        // The tens digit 一 is dropped only when nothing precedes it: 10 is 十 and 12 is 十二, while
        // 1010 is traced as 一千, then 零 for the empty hundreds, then 一十.
        if (!(i == 2 && d == 1 && out.empty())) out += digits[d];
        out += units[i];
    }
    return out;
}

std::string letters(long n, char first) {
    if (n <= 0) return std::to_string(n);
    // The letter repeats instead of carrying: n = 28 gives (27 / 26 + 1) = 2 copies of the letter
    // at 27 % 26 = 1, which is "BB" from 'A'.
    return std::string(static_cast<size_t>((n - 1) / 26 + 1), static_cast<char>(first + (n - 1) % 26));
}

std::string roman(long n, bool upper) {
    if (n <= 0 || n >= 4000) return std::to_string(n);
    static const struct {
        long value;
        const char* text;
    } numerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                    {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string out;
    // The subtraction is greedy, from the largest value down, with the subtractive pairs among the
    // values: 1994 takes m, cm, xc, iv.
    for (const auto& [value, text] : numerals)
        for (; n >= value; n -= value) out += text;
    if (upper)
        for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A code point below 0x10000 as UTF-8.
std::string utf8(unsigned cp) {
    std::string out;
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

}  // namespace

std::string formatNumber(long n, NumberFormat format) {
    static const char* const units[] = {"千", "百", "十", ""};
    static const char* const legalUnits[] = {"仟", "佰", "拾", ""};
    switch (format) {
    case NumberFormat::None:
    case NumberFormat::Bullet: return "";
    case NumberFormat::Decimal: return std::to_string(n);
    case NumberFormat::DecimalZero: return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n);
    case NumberFormat::FullWidth: {
        std::string out;
        // Each ASCII digit is offset from code point 0xFF10 by its value, and the minus sign
        // becomes its full-width form.
        for (char c : std::to_string(n)) out += c == '-' ? "－" : utf8(0xFF10 + static_cast<unsigned>(c - '0'));
        return out;
    }
    // The twenty code points from 0x2460 are taken in order, so n = 3 gives 0x2462.
    case NumberFormat::Circled: return n >= 1 && n <= 20 ? utf8(0x2460 + static_cast<unsigned>(n - 1)) : std::to_string(n);
    case NumberFormat::UpperLetter: return letters(n, 'A');
    case NumberFormat::LowerLetter: return letters(n, 'a');
    case NumberFormat::UpperRoman: return roman(n, true);
    case NumberFormat::LowerRoman: return roman(n, false);
    case NumberFormat::ChineseCounting: return chinese(n, kChineseDigits, units);
    case NumberFormat::ChineseLegal: return chinese(n, kLegalDigits, legalUnits);
    case NumberFormat::HeavenlyStems: return n >= 1 && n <= 10 ? kStems[n - 1] : std::to_string(n);
    }
    return std::to_string(n);
}

std::string ListCounters::next(const std::string& list, const Levels& levels, int level) {
    if (level < 0 || level >= kLevels) level = 0;
    // operator[] creates an all-zero counter set for a list it has not seen, so the list's first
    // item starts at the level's start value.
    auto& counts = counters_[list];
    counts[static_cast<size_t>(level)] =
        counts[static_cast<size_t>(level)] == 0 ? levels[static_cast<size_t>(level)].start : counts[static_cast<size_t>(level)] + 1;
    // Deeper levels go back to zero, which means unused, so the next item at a deeper level
    // restarts at that level's start.
    for (int deeper = level + 1; deeper < kLevels; ++deeper) counts[static_cast<size_t>(deeper)] = 0;
    // A bullet item still counts and still resets the deeper levels, but it shows no number.
    if (levels[static_cast<size_t>(level)].format == NumberFormat::Bullet) return "";

    const std::string& pattern = levels[static_cast<size_t>(level)].pattern;
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only %1 to %9 are placeholders; any other '%' is copied as it is. With patterns "%1."
        // and "%1.%2", items at levels 0, 1, 1 give "1.", "1.1" and "1.2".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t referred = static_cast<size_t>(pattern[i + 1] - '1');
            // A level above that was never used counts as its start, as Word shows it.
            const long n = counts[referred] == 0 ? levels[referred].start : counts[referred];
            out += formatNumber(n, levels[referred].format);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    // The follow is added only when some text came out, so an empty pattern adds nothing to the
    // paragraph.
    return out.empty() ? out : out + levels[static_cast<size_t>(level)].follow;
}

}  // namespace bramel
