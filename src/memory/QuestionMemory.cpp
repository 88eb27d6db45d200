#include "memory/QuestionMemory.h"

namespace bramel::memory {

void QuestionMemory::add(const Fsrs6& model, int grade, const std::string& time, std::int64_t day, double retention) {
    state = answers == 0 ? model.first(grade) : model.next(state, static_cast<int>(day - lastDay), grade);
    ++answers;
    lastTime = time;
    lastDay = day;
    dueDay = day + model.intervalDays(state.stability, retention);
    if (grade == kForgot) {
        everForgot = true;
        sinceForgot = 0;
    } else {
        ++sinceForgot;
    }
}

}  // namespace bramel::memory
