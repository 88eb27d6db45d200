/*
 * Starts external programs without a shell and watches each one until it exits. launchWatched
 * spawns the child with standard error sent into a pipe and reports a start failure at once. It
 * then hands the process id and the pipe's read end to a WatchedProcess. That object polls on a
 * timer, keeps the tail of the child's error output and reports a bad exit through the caller's
 * callback. It deletes itself once the child has been reaped.
 */
#include "ui/DesktopLauncher.h"

#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/SystemError.h"

// posix_spawnp passes this process's environment on to the child unchanged.
extern char** environ;

namespace bramel {
namespace {

constexpr int kPollMs = 300;
// Only the newest 4096 bytes of standard error are kept, which is enough for the last line.
constexpr int kKeptErrorBytes = 4096;

// One started program: polled until it has exited, then reported and gone. It is no
// child of any window, so closing a window neither kills the program nor leaves a
// callback to a window that is gone: the callers' callbacks guard themselves.
class WatchedProcess : public QObject {
public:
    // Parented to the application object, so it outlives any window and is destroyed at the latest
    // with the application.
    WatchedProcess(pid_t pid, int errorPipe, QString program, LaunchFailed failed)
        : QObject(QCoreApplication::instance()), pid_(pid), errorPipe_(errorPipe), program_(std::move(program)),
          failed_(std::move(failed)) {
        connect(&timer_, &QTimer::timeout, this, &WatchedProcess::poll);
        timer_.start(kPollMs);
    }
    // Closes the pipe's read end that this object took over from launchWatched.
    ~WatchedProcess() override { ::close(errorPipe_); }

private:
    void readErrors() {
        char buffer[1024];
        ssize_t n;
        // The read end is non-blocking, so the loop ends on end of file (0) or when no data is
        // waiting (-1) and never stalls the event loop.
        while ((n = ::read(errorPipe_, buffer, sizeof buffer)) > 0) {
            errors_.append(buffer, static_cast<size_t>(n));
            // Trims from the front: after 5000 bytes, the first 904 are erased.
            if (errors_.size() > kKeptErrorBytes) errors_.erase(0, errors_.size() - kKeptErrorBytes);
        }
    }

    QString lastErrorLine() const {
        const QStringList lines = QString::fromLocal8Bit(errors_.data(), static_cast<qsizetype>(errors_.size()))
                                      .split('\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last().trimmed();
    }

    void poll() {
        // Draining on every tick keeps a child that writes a lot to standard error from blocking
        // on a full pipe.
        readErrors();
        int status = 0;
        // With WNOHANG, 0 means the child is still running and the next tick tries again.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == 0) return;
        timer_.stop();
        // Picks up whatever the child wrote between the last tick and its exit.
        readErrors();
        QString reason;  // stays empty also when the program was reaped elsewhere (done < 0)
        if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            reason = program_ + " 出错退出（退出码 " + QString::number(WEXITSTATUS(status)) + "）";
        else if (done > 0 && WIFSIGNALED(status))
            reason = program_ + " 被信号 " + QString::number(WTERMSIG(status)) + " 终止";
        if (!reason.isEmpty() && failed_) {
            const QString line = lastErrorLine();
            failed_(line.isEmpty() ? reason : reason + "：" + line);
        }
        // Deferred deletion lets poll return before the object and its timer are destroyed.
        deleteLater();
    }

    pid_t pid_;
    int errorPipe_;
    QString program_;
    LaunchFailed failed_;
    QTimer timer_;
    std::string errors_;
};

}  // namespace

void launchWatched(const QString& program, const QStringList& arguments, const LaunchFailed& failed) {
    const auto report = [&](const QString& reason) {
        if (failed) failed(reason);
    };
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 onto standard error below yields a
    // descriptor without that flag, so only that copy survives the exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return report("无法启动 " + program + "：" + QString::fromStdString(systemErrorText(errno)));
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

    // argv points into these strings, so texts must not change after argv is built.
    std::vector<std::string> texts{program.toStdString()};
    for (const QString& a : arguments) texts.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        // posix_spawnp reports ENOENT when the program is not found in PATH.
        return report(rc == ENOENT ? "找不到程序 " + program
                                   : "无法启动 " + program + "：" + QString::fromStdString(systemErrorText(rc)));
    }
    // Not leaked: the object is parented to the application and deletes itself in poll.
    new WatchedProcess(pid, pipeFds[0], program, failed);
}

void openWithDesktop(const QString& path, const LaunchFailed& failed) {
    launchWatched("xdg-open", {path}, failed);
}

}  // namespace bramel
