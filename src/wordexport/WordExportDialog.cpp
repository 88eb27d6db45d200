#include "wordexport/WordExportDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <ctime>

#include "ui/QtConvert.h"
#include "wordexport/DocxExport.h"

namespace bramel {
namespace {

constexpr int kShowAfterMs = 400;

}  // namespace

bool openInWordProcessor(const QString& path) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (!soffice.isEmpty() && QProcess::startDetached(soffice, {"-n", path})) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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

QString WordExportDialog::run(const std::string& rightWord, const std::string& wrongWord,
                              const DocumentOpener& open) {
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

    const QString document = qs(path);
    if (!open || !open(document))
        context_.prompter.inform(owner, "Word文档已保存为：\n" + document + "\n没有找到可以打开它的文字处理程序，请自行打开。",
                                 "导出Word");
    return document;
}

}  // namespace bramel
