/*
 * Each index checks both words of one pair, so every pair's meaning holds, whichever is in force.
 */
#include "store/JudgementWords.h"

namespace bramel {

std::optional<bool> judgementMeaning(std::string_view word) {
    for (size_t i = 0; i < kRightWords.size(); ++i) {
        if (word == kRightWords[i]) return true;
        if (word == kWrongWords[i]) return false;
    }
    return std::nullopt;
}

}  // namespace bramel
