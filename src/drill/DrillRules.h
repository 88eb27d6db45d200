#pragma once
// The drill's small rules that need no bank: how many options a choice question has,
// the shuffle scheme, the letters and rows it maps to, when an answer is wrong, and
// which option rows a judgement paints in which role.
#include <array>
#include <random>
#include <string>
#include <string_view>

namespace bramel::drill {

enum QuestionType { kSingleChoice = 0, kMultipleChoice = 1, kTrueFalse = 2, kEssay = 3 };

// The role an option row is painted in; the panel turns it into a colour.
enum class RowPaint { Background, Checked, Correct, Error };
using RowPaints = std::array<RowPaint, 6>;

// Row index 0..5 of an option letter "A".."F"; -1 for any other character.
int rowOfLetter(char letter);

// Options of a choice question: 6 when F holds more than blanks, else 5 for E, 4 for D,
// else 3. A, B and C are never looked at.
int optionCount(std::string_view d, std::string_view e, std::string_view f);

// A random order of the digits "1".."count" in which no digit keeps its place: the
// order is one single cycle, so three options give only "231" or "312".
std::string makeShuffleScheme(int count, std::mt19937& random);

// The letter that `letter` becomes under `scheme`: its digit ("A" is "1") is looked up
// in the scheme and its 1-based position p gives the letter with code 64 + p, so a
// digit the scheme lacks gives the character with code 64 ("@").
char shuffledLetter(char letter, std::string_view scheme);
// Every character of `letters` shuffled, then sorted when there is more than one. A
// character outside plain ASCII counts once, whatever its UTF-8 length.
std::string shuffledText(std::string_view letters, std::string_view scheme);

// Whether `scheme` holds each digit "1".."count" exactly once and nothing else: only
// such a scheme can order the rows of a question with `count` options.
bool schemeFits(std::string_view scheme, int count);

// Which option each option row shows. Unshuffled, row k shows option k. Under a scheme
// that fits, row k shows the option whose digit stands at position k of the scheme, so
// an option's row is the one its shuffled letter names; rows past the scheme show their
// own option. Options and rows are numbered 0..5 for A..F.
class OptionOrder {
public:
    OptionOrder();
    // `scheme` must fit its question (schemeFits).
    explicit OptionOrder(std::string_view scheme);

    bool shuffled() const { return shuffled_; }
    int optionAt(int row) const { return optionAt_[static_cast<size_t>(row)]; }
    int rowOf(int option) const { return rowOf_[static_cast<size_t>(option)]; }
    // `letters` as the user reads them on the rows. Unshuffled: unchanged. Shuffled:
    // every letter A..F becomes the letter of the row its option stands on, and a text
    // of such letters alone is sorted, as the shuffled texts are; any other character
    // stays as it is, so a key pressed on a row past the options reads as that row.
    std::string shownLetters(std::string_view letters) const;

private:
    bool shuffled_ = false;
    std::array<int, 6> optionAt_{};
    std::array<int, 6> rowOf_{};
};

// Whether `input` says what `answer` says: true/false words by their meaning, whichever
// pair of judgement words each was stored in (a word of no pair only by its exact
// text); every other answer by its exact text.
bool sameAnswer(int type, std::string_view answer, std::string_view input);
// Whether `input` judges wrong against `answer`: only choice and true/false questions
// can be wrong, and only when the two are not sameAnswer.
bool answeredWrong(int type, std::string_view answer, std::string_view input);

// Paints the judgement of `input` over `rows`: rows named by a wrong input in the
// error role first, then the correct rows, so a row both chosen and correct ends
// correct. True/false rows are A for a word meaning true and B for any other.
void paintJudgement(RowPaints& rows, int type, std::string_view answer, std::string_view input);
// Paints the correct rows of `answer` (recite mode).
void paintCorrectOptions(RowPaints& rows, int type, std::string_view answer);

}  // namespace bramel::drill
