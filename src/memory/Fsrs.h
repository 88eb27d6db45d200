#pragma once
// The memory model: FSRS-6 with its published default weights. A question's memory is
// its stability S (days until the chance of recall falls to 90%) and its difficulty D
// (1 to 10); each answer, graded 1 (forgot) to 4, moves them on. Pure arithmetic: no
// clock, no bank.
#include <array>
#include <cstddef>

namespace bramel::memory {

inline constexpr std::array<double, 21> kFsrs6DefaultWeights = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

struct MemoryState {
    double stability = 0;
    double difficulty = 0;
};

class Fsrs6 {
public:
    explicit Fsrs6(const std::array<double, 21>& weights = kFsrs6DefaultWeights);

    // The state after the first answer with `grade` (1..4).
    MemoryState first(int grade) const;
    // The state after an answer with `grade` given `days` whole calendar days after the
    // previous one; 0 days (the same day) takes the short-term formula.
    MemoryState next(const MemoryState& state, int days, int grade) const;
    // The chance of recall `days` after the last answer.
    double retrievability(double days, double stability) const;
    // Whole days until recall falls to `retention`: at least 1, at most 36,500.
    int intervalDays(double stability, double retention) const;

private:
    double w(int i) const { return w_[static_cast<std::size_t>(i)]; }
    double initialDifficulty(int grade) const;
    double nextDifficulty(double difficulty, int grade) const;
    double recallStability(const MemoryState& s, double r, int grade) const;
    double forgetStability(const MemoryState& s, double r) const;
    double sameDayStability(double stability, int grade) const;

    std::array<double, 21> w_;
    double decay_;
    double factor_;
    // Terms that depend on the weights alone, worked out once: replaying a large history
    // spends most of its time in exp and pow.
    double expW8_;
    double easyDifficulty_;  // initialDifficulty(4)
    double sameDayMissFactor_;  // exp(w17 × w18)
};

}  // namespace bramel::memory
