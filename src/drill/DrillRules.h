#pragma once
// The drill's small rules that need no bank: how many options a choice question has,
// the shuffle scheme and the letters it maps to, when an answer is wrong, and which
// option rows a judgement paints in which role.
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

// Whether `input` judges wrong against `answer`: only choice and true/false questions
// can be wrong, and only by an exact difference of the two texts.
bool answeredWrong(int type, std::string_view answer, std::string_view input);

// Paints the judgement of `input` over `rows`: rows named by a wrong input in the
// error role first, then the correct rows, so a row both chosen and correct ends
// correct. True/false rows are A for the true word and B for the false one.
void paintJudgement(RowPaints& rows, int type, std::string_view answer, std::string_view input,
                    std::string_view rightWord);
// Paints the correct rows of `answer` (recite mode).
void paintCorrectOptions(RowPaints& rows, int type, std::string_view answer, std::string_view rightWord);

}  // namespace bramel::drill
