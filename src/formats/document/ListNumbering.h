#pragma once
// The numbers of automatic lists as a word processor shows them: counters for up to nine
// levels of each list, each level with its number format and its text pattern (Word's
// "%1." "（%1）" "%1.%2"), so a list saved with numbering reads as it was typed.
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace bramel {

enum class NumberFormat {
    None,           // the pattern without a number
    Bullet,         // no number at all
    Decimal,        // 1 2 3
    DecimalZero,    // 01 02 … 10
    FullWidth,      // １ ２ ３
    Circled,        // ① ② ③ (past 20: decimal)
    UpperLetter,    // A … Z AA BB
    LowerLetter,    // a … z aa bb
    UpperRoman,     // I II III
    LowerRoman,     // i ii iii
    ChineseCounting,  // 一 二 … 十 十一 … 一百
    ChineseLegal,     // 壹 贰 叁 … 拾
    HeavenlyStems,    // 甲 乙 丙 … (past 10: decimal)
};

// `n` (from 1) written in `format`; "" for None and Bullet.
std::string formatNumber(long n, NumberFormat format);

struct ListLevel {
    NumberFormat format = NumberFormat::Decimal;
    // Word's level text: "%1" … "%9" stand for the counters of levels 1..9 in each
    // level's own format.
    std::string pattern = "%1.";
    long start = 1;
    std::string follow = "\t";  // what stands between the number and the text
};

// The counters of every list in a document, keyed by the caller's list identity.
class ListCounters {
public:
    static constexpr int kLevels = 9;
    using Levels = std::array<ListLevel, kLevels>;

    // The number text of the next item at `level` (0-based) of list `list`, its follow
    // included: that level counts on, the deeper levels start again. "" for bullets.
    std::string next(const std::string& list, const Levels& levels, int level);
    // The list starts counting afresh at its next item.
    void restart(const std::string& list) { counters_.erase(list); }

private:
    std::map<std::string, std::array<long, kLevels>> counters_;  // 0: level not yet used
};

}  // namespace bramel
