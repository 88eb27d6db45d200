/*
 * Shows a failed command's Status through the Prompter's error box. run also turns any
 * std::exception the command throws into such a failure.
 */
#include "ui/ErrorDisplay.h"

#include <QString>

#include <exception>

namespace bramel {

bool ErrorDisplay::show(const Status& status, QWidget* parent) {
    if (status.ok()) return true;
    prompter_.showError(parent, QString::fromStdString(status.message()));
    return false;
}

bool ErrorDisplay::run(const std::function<Status()>& command, QWidget* parent) {
    try {
        return show(command(), parent);
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception are caught; what() becomes the message.
        return show(Status::Error(e.what()), parent);
    }
}

}  // namespace bramel
