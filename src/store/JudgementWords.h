#pragma once
// The four pairs of judgement words a true/false answer may be stored in. The pair in
// force (settings key RightError) decides only which words the import stores and the
// drill shows: an answer stored under another pair keeps its meaning, so the drill
// judges it, its filters select it and the exports find it by what it means.
#include <array>
#include <optional>
#include <string_view>

namespace bramel {

// Indexed by the settings key RightError.
inline constexpr std::array<const char*, 4> kRightWords = {"对", "正确", "Y", "√"};
inline constexpr std::array<const char*, 4> kWrongWords = {"错", "错误", "N", "×"};

// true for a word of kRightWords, false for one of kWrongWords (exact text); nullopt
// for any other text.
std::optional<bool> judgementMeaning(std::string_view word);

}  // namespace bramel
