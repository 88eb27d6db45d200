/*
 * Implements the drill rules that need no bank: counting options, drawing and checking shuffle
 * schemes, mapping letters between stored options and shown rows, judging answers and painting
 * rows. Letters are stored by option. OptionOrder, shuffledLetter and shuffledText translate them
 * to the rows a scheme puts them on. The painters fill option-indexed RowPaints, which the session
 * maps onto rows.
 */
#include "drill/DrillRules.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "store/JudgementWords.h"

namespace bramel::drill {
namespace {

// Blank as the old trim saw it: spaces and control characters only.
bool isBlank(std::string_view text) {
    // Bytes are compared unsigned, so the UTF-8 bytes of a Chinese text never count as blank; an
    // empty text is blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

void paintLetters(RowPaints& rows, std::string_view letters, RowPaint paint) {
    // Characters other than A..F, such as lowercase letters or separators, paint nothing.
    for (char c : letters)
        if (int row = rowOfLetter(c); row >= 0) rows[static_cast<size_t>(row)] = paint;
}

void paintFirstLetter(RowPaints& rows, std::string_view letters, RowPaint paint) {
    if (!letters.empty()) paintLetters(rows, letters.substr(0, 1), paint);
}

// Row A shows the true word of the pair in force, row B the false one.
bool trueRow(std::string_view word) { return judgementMeaning(word).value_or(false); }

}  // namespace

int rowOfLetter(char letter) { return letter >= 'A' && letter <= 'F' ? letter - 'A' : -1; }

int optionCount(std::string_view d, std::string_view e, std::string_view f) {
    // The highest non-blank option decides, so a blank D with a filled E still gives 5.
    if (!isBlank(f)) return 6;
    if (!isBlank(e)) return 5;
    if (!isBlank(d)) return 4;
    return 3;
}

std::string makeShuffleScheme(int count, std::mt19937& random) {
    std::string scheme;
    for (int i = 1; i <= count; ++i) scheme += static_cast<char>('0' + i);
    // Drawing j below i, never i itself, makes every digit leave its place.
    for (int i = count - 1; i >= 1; --i) {
        // For count 3: i=2 swaps with index 0 or 1, then i=1 swaps with 0, so "123" becomes "321"
        // then "231", or "132" then "312". For a count of 1 or less the loop does not run, giving
        // "1" or an empty scheme.
        const int j = std::uniform_int_distribution<int>(0, i - 1)(random);
        std::swap(scheme[static_cast<size_t>(i)], scheme[static_cast<size_t>(j)]);
    }
    return scheme;
}

char shuffledLetter(char letter, std::string_view scheme) {
    // Subtracting 16 turns 'A'..'F' into '1'..'6'. Under "231", 'B' is '2' at index 0, so it
    // becomes 'A'.
    const char digit = static_cast<char>(letter - 16);
    const size_t at = scheme.find(digit);
    const int position = at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    return static_cast<char>(64 + position);
}

std::string shuffledText(std::string_view letters, std::string_view scheme) {
    std::string out;
    for (char c : letters) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes 0x80..0xBF are skipped, and a lead byte yields a single '@'.
        if (byte >= 0x80 && byte < 0xC0) continue;  // the rest of a character already counted
        out += byte < 0x80 ? shuffledLetter(c, scheme) : '@';
    }
    // Under "231", "AC" gives "CB", which is sorted to "BC".
    if (out.size() > 1) std::sort(out.begin(), out.end());
    return out;
}

bool schemeFits(std::string_view scheme, int count) {
    // With the size equal to count and every digit 1..count found, the scheme is a permutation;
    // "112" for 3 options fails because '3' is missing.
    if (count < 1 || count > 6 || scheme.size() != static_cast<size_t>(count)) return false;
    for (int digit = 1; digit <= count; ++digit)
        if (scheme.find(static_cast<char>('0' + digit)) == std::string_view::npos) return false;
    return true;
}

OptionOrder::OptionOrder() {
    for (int i = 0; i < 6; ++i) optionAt_[static_cast<size_t>(i)] = rowOf_[static_cast<size_t>(i)] = i;
}

OptionOrder::OptionOrder(std::string_view scheme) : OptionOrder() {
    shuffled_ = true;
    for (size_t row = 0; row < scheme.size() && row < 6; ++row) {
        // Under "231", row 0 shows option 1 (B), row 1 option 2 (C) and row 2 option 0 (A); rowOf_
        // holds the inverse.
        const int option = scheme[row] - '1';
        optionAt_[row] = option;
        rowOf_[static_cast<size_t>(option)] = static_cast<int>(row);
    }
}

std::string OptionOrder::shownLetters(std::string_view letters) const {
    if (!shuffled_) return std::string(letters);
    std::string out;
    bool lettersOnly = true;
    for (char c : letters) {
        if (const int option = rowOfLetter(c); option >= 0) {
            // Under "231", stored "AC" reads "CB" and is then sorted to "BC", the same text
            // shuffledText gives.
            out += static_cast<char>('A' + rowOf(option));
        } else {
            out += c;
            lettersOnly = false;
        }
    }
    if (lettersOnly) std::sort(out.begin(), out.end());
    return out;
}

bool sameAnswer(int type, std::string_view answer, std::string_view input) {
    if (type == kTrueFalse) {
        // When either word belongs to no pair, the exact-text comparison below decides.
        const std::optional<bool> meant = judgementMeaning(answer), given = judgementMeaning(input);
        if (meant && given) return *meant == *given;
    }
    return answer == input;
}

bool answeredWrong(int type, std::string_view answer, std::string_view input) {
    // An essay or unknown type is never wrong, so its rows never take the error role.
    const bool judged = type == kSingleChoice || type == kMultipleChoice || type == kTrueFalse;
    return judged && !sameAnswer(type, answer, input);
}

void paintJudgement(RowPaints& rows, int type, std::string_view answer, std::string_view input) {
    const bool wrong = answeredWrong(type, answer, input);
    switch (type) {
    case kSingleChoice:
        if (wrong) paintFirstLetter(rows, input, RowPaint::Error);
        paintFirstLetter(rows, answer, RowPaint::Correct);
        break;
    case kMultipleChoice:
        if (wrong) paintLetters(rows, input, RowPaint::Error);
        paintLetters(rows, answer, RowPaint::Correct);
        break;
    case kTrueFalse: {
        // The chosen row follows the input's meaning, so a wrong answer swaps the roles: an input
        // meaning false against an answer meaning true paints B as error and A as correct.
        const size_t chosen = trueRow(input) ? 0 : 1;
        if (wrong) {
            rows[chosen] = RowPaint::Error;
            rows[1 - chosen] = RowPaint::Correct;
        } else {
            rows[chosen] = RowPaint::Correct;
        }
        break;
    }
    default: break;
    }
}

void paintCorrectOptions(RowPaints& rows, int type, std::string_view answer) {
    switch (type) {
    case kSingleChoice: paintFirstLetter(rows, answer, RowPaint::Correct); break;
    case kMultipleChoice: paintLetters(rows, answer, RowPaint::Correct); break;
    case kTrueFalse: rows[trueRow(answer) ? 0 : 1] = RowPaint::Correct; break;
    default: break;
    }
}

}  // namespace bramel::drill
