// Bramel: opens the bank and the settings file of the working folder and shows the
// main window.
#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <exception>

#include "app/DesignFonts.h"
#include "app/MainWindow.h"
#include "app/WorkFolder.h"
#include "formats/ini/IniFile.h"
#include "store/Database.h"
#include "ui/ErrorDisplay.h"
#include "ui/Prompter.h"
#include "ui/QtTranslations.h"

namespace {

// Anything a command throws past its own handling ends that command, not the program.
class BramelApplication : public QApplication {
public:
    // QApplication keeps a reference to argc, so main's own variable is passed through.
    BramelApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    // Null until main sets it; an exception caught before then is dropped without a message.
    bramel::ErrorDisplay* errors = nullptr;

    // Only std::exception is caught; anything else still ends the program.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            if (errors) errors->show(bramel::Status::Error(e.what()));
            // The event counts as not handled, and the event loop goes on.
            return false;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    BramelApplication app(argc, argv);
    // QtPrompter uses this name as the title of its message boxes.
    QApplication::setApplicationName("Bramel");
    QApplication::setWindowIcon(QIcon(":/bramel.png"));
    QGuiApplication::setDesktopFileName("bramel");
    bramel::substituteDesignFonts();
    // Without the translations the program still runs; only the warning is printed.
    if (!bramel::installQtTranslations(app))
        std::fprintf(stderr, "Qt 的中文翻译未安装（qt6-translations-l10n），标准按钮将显示英文\n");
    bramel::QtPrompter prompter;
    bramel::ErrorDisplay errors(prompter);
    app.errors = &errors;

    // The folder is entered first, because the bank and settings paths below are built from the
    // current path.
    if (const bramel::Status entered = bramel::enterWorkFolder(QApplication::arguments(), QDir::homePath());
        !entered) {
        std::fprintf(stderr, "%s\n", entered.message().c_str());
        errors.show(entered);
        return 1;
    }
    const std::string folder = QDir::currentPath().toStdString();
    auto db = bramel::Database::open(folder + "/" + bramel::kBankFileName);
    // A bank that cannot be opened ends the program with exit code 1, after the message is printed
    // and shown.
    if (!db) {
        std::fprintf(stderr, "%s\n", db.message().c_str());
        errors.show(db.status());
        return 1;
    }
    bramel::IniFile settings(folder + "/" + bramel::kSettingsFileName);
    bramel::AppContext context{*db.value(), settings, prompter, errors};
    // The context refers to objects on main's stack, which outlive the window because app.exec()
    // returns before any of them are destroyed.
    bramel::TfrmMain window(context);
    window.show();
    return app.exec();
}
