#pragma once
// Drawing a paper from the bank: per type the number of questions the settings ask,
// picked at random without repeats from the questions of the exam's scope and
// chapters, the types in the order 单选, 多选, 判断, 问答. The same seed on the same
// bank and settings draws the same paper, on any machine: the generator and the way
// its numbers become picks are our own, not the library's distributions.
#include <array>
#include <cstdint>
#include <random>

#include "base/Status.h"
#include "exam/ExamSettings.h"
#include "exam/Paper.h"
#include "settings/DisplaySettings.h"
#include "store/Database.h"

namespace bramel {

// A seed for a new paper, below 10^9 so that a person can type it again.
std::uint64_t newPaperSeed();

// A number in [0, bound) from `random`, without the bias of a plain remainder.
std::uint64_t uniformBelow(std::mt19937_64& random, std::uint64_t bound);

// How many questions of each type the scope and chapters of `settings` hold; the
// 错题本 is the drill's, by `display.masterCount`.
Result<std::array<int, 4>> availableQuestions(Database& db, const ExamSettings& settings,
                                              const DisplaySettings& display);

// Draws the paper of `settings` with `seed`. With 选项乱序 on (`display.shuffleOptions`)
// a choice question shows its options in its stored shuffle scheme, or, when it has none
// that fits, in one made from the paper's generator (the bank is not written). When a
// type holds fewer questions than asked, nothing is drawn and the message names every
// such type with how many there are. Scope 错题本 goes by `display.masterCount`.
Result<Paper> drawPaper(Database& db, const ExamSettings& settings, std::uint64_t seed,
                        const DisplaySettings& display);

}  // namespace bramel
