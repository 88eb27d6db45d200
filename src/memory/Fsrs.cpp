/*
 * Implements the transitions that Fsrs.h declares. A first answer takes its stability from weights
 * 0 to 3 and its difficulty from initialDifficulty. Each later answer goes through next: on the
 * same day it uses sameDayStability; otherwise it works out retrievability and takes
 * forgetStability for grade 1 or recallStability for grades 2 to 4. Difficulty moves by
 * nextDifficulty in every case. decay_ and factor_ are set once in the constructor and shared by
 * retrievability and intervalDays, so the two agree.
 */
#include "memory/Fsrs.h"

#include <algorithm>
#include <cmath>

namespace bramel::memory {
namespace {

constexpr double kLowestStability = 0.001;
constexpr double kHighestStability = 36500;
constexpr double kLowestInitialStability = 0.1;
constexpr int kLongestInterval = 36500;

double clampDifficulty(double d) { return std::clamp(d, 1.0, 10.0); }
double clampStability(double s) { return std::clamp(s, kLowestStability, kHighestStability); }

}  // namespace

// factor_ is 0.9^(1/decay) − 1, so at days equal to stability retrievability is (1 + factor)^decay
// = 0.9, which matches stability's meaning.
Fsrs6::Fsrs6(const std::array<double, 21>& weights)
    : w_(weights),
      decay_(-weights[20]),
      factor_(std::pow(0.9, 1.0 / -weights[20]) - 1.0),
      expW8_(std::exp(weights[8])),
      easyDifficulty_(initialDifficulty(4)),
      sameDayMissFactor_(std::exp(weights[17] * weights[18])) {}

// For grade 1 the exponential is exp(0) = 1, so the result is w4.
double Fsrs6::initialDifficulty(int grade) const { return w(4) - std::exp((grade - 1) * w(5)) + 1.0; }

MemoryState Fsrs6::first(int grade) const {
    // The weight is raised to 0.1 first, then clamped to the stability bounds.
    return {clampStability(std::max(w(grade - 1), kLowestInitialStability)), clampDifficulty(initialDifficulty(grade))};
}

double Fsrs6::nextDifficulty(double difficulty, int grade) const {
    // Grade 3 leaves delta at zero, grade 1 adds 2·w6 and grade 4 subtracts w6.
    const double delta = -w(6) * (grade - 3);
    // Damped: the nearer D is to 10, the less a miss raises it.
    const double damped = difficulty + delta * (10.0 - difficulty) / 9.0;
    // Reverting towards the difficulty of a first "easy" keeps D from sticking at a bound.
    return clampDifficulty(w(7) * easyDifficulty_ + (1.0 - w(7)) * damped);
}

double Fsrs6::recallStability(const MemoryState& s, double r, int grade) const {
    const double hard = grade == 2 ? w(15) : 1.0;
    const double easy = grade == 4 ? w(16) : 1.0;
    return s.stability * (expW8_ * (11.0 - s.difficulty) * std::pow(s.stability, -w(9)) *
                              (std::exp(w(10) * (1.0 - r)) - 1.0) * hard * easy +
                          1.0);
}

double Fsrs6::forgetStability(const MemoryState& s, double r) const {
    const double forgot = w(11) * std::pow(s.difficulty, -w(12)) * (std::pow(s.stability + 1.0, w(13)) - 1.0) *
                          std::exp(w(14) * (1.0 - r));
    // Never above what a miss on the same day would leave.
    return std::min(forgot, s.stability / sameDayMissFactor_);
}

double Fsrs6::sameDayStability(double stability, int grade) const {
    // For grade 3 the factor is exp(w17·w18) × S^−w19.
    double increase = std::exp(w(17) * (grade - 3 + w(18))) * std::pow(stability, -w(19));
    // Only a miss lowers stability on the same day.
    if (grade >= 2) increase = std::max(increase, 1.0);
    return stability * increase;
}

MemoryState Fsrs6::next(const MemoryState& state, int days, int grade) const {
    double stability;
    if (days == 0) {
        stability = sameDayStability(state.stability, grade);
    } else {
        const double r = retrievability(days, state.stability);
        stability = grade == 1 ? forgetStability(state, r) : recallStability(state, r, grade);
    }
    return {clampStability(stability), nextDifficulty(state.difficulty, grade)};
}

double Fsrs6::retrievability(double days, double stability) const {
    return std::pow(1.0 + factor_ * days / stability, decay_);
}

int Fsrs6::intervalDays(double stability, double retention) const {
    // Solves retrievability(days, S) = retention for days; with retention 0.9 this gives S, so S =
    // 10 gives 10 days.
    const double days = stability / factor_ * (std::pow(retention, 1.0 / decay_) - 1.0);
    return static_cast<int>(std::clamp(std::round(days), 1.0, static_cast<double>(kLongestInterval)));
}

}  // namespace bramel::memory
