#include "wordexport/WordExportDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <ctime>

#include "ui/QtConvert.h"
#include "wordexport/DocxExport.h"

namespace bramel {
namespace {

constexpr int kShowAfterMs = 400;

}  // namespace

void openInWordProcessor(const QString& path, const LaunchFailed& failed) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (!soffice.isEmpty()) launchWatched(soffice, {"-n", path}, failed);
    else openWithDesktop(path, failed);
}

WordExportDialog::WordExportDialog(AppContext& context, QWidget* parent)
    : QProgressDialog(parent), context_(context) {
    setObjectName("WordExportDialog");
    setWindowTitle("导出Word");
    setLabelText("正在导出Word文档……");
    // The export cannot stop half-way and keep a sound document, so there is nothing to cancel.
    setCancelButton(nullptr);
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(kShowAfterMs);
    setAutoClose(false);
    setAutoReset(false);
}

QString WordExportDialog::run(const std::string& rightWord, const std::string& wrongWord) {
    QWidget* owner = parentWidget();
    const std::string folder = QFileInfo(qs(context_.db.path())).absolutePath().toStdString();
    if (!checkExportFolder(folder)) {
        context_.prompter.showError(owner, "Word连接失败");
        return {};
    }
    const WordExportSettings settings = readWordExportSettings(context_.settings);
    const std::string path = newExportPath(folder, std::time(nullptr));
    const auto progress = [this](int written, int total) {
        setMaximum(total);
        setValue(written);
    };
    const Result<int> written = exportToDocx(context_.db, settings, rightWord, wrongWord, path, progress);
    // Stops the timer that would show the bar later, in the event loop of a message box.
    reset();
    hide();
    if (!context_.errors.show(written.status(), owner)) return {};
    return qs(path);
}

}  // namespace bramel
