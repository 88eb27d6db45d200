// Start-up: a fresh process that creates and shows the main window until its first
// frame is painted, against a fresh process that shows a plain window with the same
// title and the six home captions in the same fonts: what any Qt program showing this
// Chinese text pays (the toolkit, the fonts, the first frame), and nothing of ours.
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "app/DesignFonts.h"
#include "app/MainWindow.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;

namespace {

// Ends the process once the window's first frame is painted, children included (they
// paint after the window itself, in the same pass): what follows is not start-up.
class ExitAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] { _exit(0); });
        }
        return false;
    }

private:
    bool seen_ = false;
};

int child(int argc, char** argv, bool ours) {
    QApplication app(argc, argv);
    ExitAtFirstPaint exitAtPaint;
    substituteDesignFonts();
    if (!ours) {
        QWidget plain;
        plain.setWindowTitle("Bramel");
        plain.setFont(QFont("宋体", 9));
        plain.resize(1024, 768);
        const char* captions[] = {"开始刷题", "题库管理", "导出Word", "设置", "关于", "退出"};
        for (int i = 0; i < 6; ++i) {
            auto* button = new QPushButton(QString::fromUtf8(captions[i]), &plain);
            button->setFont(QFont("微软雅黑", 22));
            button->setGeometry(i % 2 ? 600 : 200, 230 + i / 2 * 117, 233, 87);
        }
        plain.installEventFilter(&exitAtPaint);
        plain.show();
        return app.exec();
    }
    auto db = Database::open(bench::outDir() + "/startup-bench.db");
    if (!db) return 1;
    IniFile ini(bench::outDir() + "/startup-bench.ini");
    ScriptedPrompter prompter;
    ErrorDisplay errors(prompter);
    AppContext context{*db.value(), ini, prompter, errors};
    TfrmMain window(context);
    window.installEventFilter(&exitAtPaint);
    window.show();
    return app.exec();
}

void spawn(const char* self, const char* which) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, which, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(std::string("child failed: ") + which);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return child(argc, argv, std::strcmp(argv[1], "ours") == 0);
    bench::copyOf(bench::bankWith(1000), "startup-bench.db");
    spawn(argv[0], "ours");  // warm the file cache for both
    spawn(argv[0], "bare");
    const auto m = bench::compare(11, [&] { spawn(argv[0], "ours"); }, [&] { spawn(argv[0], "bare"); });
    bench::report("startup", m.ours, m.floor);
}
