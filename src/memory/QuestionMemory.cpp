/*
 * Adds one answer to a question's memory, leaving the due day for settle to compute.
 */
#include "memory/QuestionMemory.h"

namespace bramel::memory {

void QuestionMemory::fold(const Fsrs6& model, int grade, std::string_view time, std::int64_t day) {
    // A later answer passes the whole local days since the last one: day 20 after day 17 gives 3.
    state = answers == 0 ? model.first(grade) : model.next(state, static_cast<int>(day - lastDay), grade);
    ++answers;
    lastTime = time;
    lastDay = day;
    if (grade == kForgot) {
        everForgot = true;
        sinceForgot = 0;
    } else {
        ++sinceForgot;
    }
}

}  // namespace bramel::memory
