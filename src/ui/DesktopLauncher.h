#pragma once
// Programs started for the user (a word processor, the file manager) that go on after
// the command that started them, and after this program ends. Each is watched while
// this program runs: one that cannot start or that ends with an error is reported,
// since "started" is not "shown" (a desktop without a handler, a viewer that fails).
#include <QString>
#include <QStringList>

#include <functional>

namespace bramel {

// Receives why a started program failed, in words for the user.
using LaunchFailed = std::function<void(const QString& reason)>;

// Starts `program` (looked up in PATH) with `arguments`, never through a shell.
// `failed` is called at once when it cannot start, or later, from the event loop, when
// it exits with a status other than 0 or is killed; the reason names the program and
// its last line on standard error.
void launchWatched(const QString& program, const QStringList& arguments, const LaunchFailed& failed);

// Opens `path` (a file or a folder) in the desktop's default program for it (xdg-open).
void openWithDesktop(const QString& path, const LaunchFailed& failed);

}  // namespace bramel
