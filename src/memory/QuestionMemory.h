#pragma once
// What the history of one question's answers comes to: its memory state under the
// model, when it is due, and where it stands towards the 错题本. Folding the answers in
// time order gives it; adding one answer to it gives what folding them all again would.
#include <cstdint>
#include <string>
#include <string_view>

#include "memory/Fsrs.h"

namespace bramel::memory {

// 评分 of an answer; 4 is kept free for the model's fourth grade.
inline constexpr int kForgot = 1;  // wrong, "不会"
inline constexpr int kHazy = 2;    // "模糊"
inline constexpr int kKnew = 3;    // right, "会"

inline constexpr double kDefaultRetention = 0.90;
inline constexpr int kDefaultMasterCount = 2;

struct QuestionMemory {
    int answers = 0;          // 次数
    MemoryState state;        // 稳定性, 难度
    std::string lastTime;     // 上次: the last answer's UTC text
    std::int64_t lastDay = 0; // its local day
    std::int64_t dueDay = 0;  // 到期: the local day it is due
    bool everForgot = false;  // 错过: some answer was rated 1
    int sinceForgot = 0;      // 连对: answers since the last one rated 1 (all rated 2 or 3)

    // Adds an answer given later than (or at the same moment as) the last one.
    void add(const Fsrs6& model, int grade, std::string_view time, std::int64_t day, double retention) {
        fold(model, grade, time, day);
        settle(model, retention);
    }
    // add in two steps, for replaying many answers: only the last one's due day counts.
    void fold(const Fsrs6& model, int grade, std::string_view time, std::int64_t day);
    void settle(const Fsrs6& model, double retention) { dueDay = lastDay + model.intervalDays(state.stability, retention); }

    // In the 错题本: once wrong, and not yet right `masterCount` times since.
    bool inWrongBook(int masterCount) const { return everForgot && sinceForgot < masterCount; }
    // Right answers still needed to leave the 错题本; 0 when not in it.
    int rightAnswersToLeave(int masterCount) const { return inWrongBook(masterCount) ? masterCount - sinceForgot : 0; }
};

}  // namespace bramel::memory
