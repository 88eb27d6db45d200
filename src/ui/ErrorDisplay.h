#pragma once
// The one error display: a failed command's message in a box, after which the program
// goes on in the state it had reached. Commands return a Status; run() shows a failure
// and anything thrown.
#include <functional>

#include "base/Status.h"
#include "ui/Prompter.h"

class QWidget;

namespace bramel {

class ErrorDisplay {
public:
    explicit ErrorDisplay(Prompter& prompter) : prompter_(prompter) {}

    // Shows `status` when it failed; returns whether it was ok.
    bool show(const Status& status, QWidget* parent = nullptr);
    // Runs `command` and shows its failure or anything it throws.
    bool run(const std::function<Status()>& command, QWidget* parent = nullptr);

private:
    Prompter& prompter_;
};

}  // namespace bramel
