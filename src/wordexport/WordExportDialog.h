#pragma once
// "导出Word" from the home panel: the export written as 题库-<YYYYMMDD-HHMMSS>.docx in the
// working folder (beside qbk.db), with a progress bar while a long export runs. The
// home panel then says where the document is and opens it in the word processor.
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <string>

#include "ui/AppContext.h"
#include "ui/DesktopLauncher.h"

namespace bramel {

// Shows `path` to the user in a program of its own; `failed` gets the reason when that
// program cannot start or ends with an error.
using DocumentOpener = std::function<void(const QString& path, const LaunchFailed& failed)>;

// LibreOffice Writer with a new untitled document made from `path` (soffice -n) when
// it is installed, else the desktop's default handler for the file. The path goes to
// the program as one argument, never through a shell.
void openInWordProcessor(const QString& path, const LaunchFailed& failed);

class WordExportDialog : public QProgressDialog {
    Q_OBJECT
public:
    WordExportDialog(AppContext& context, QWidget* parent);

    // Runs the export with the judgement words in force. A folder that takes no file
    // shows "Word连接失败"; a failure of the bank or of the writing goes to the error
    // display and leaves no document. Returns the document's path, empty when none
    // was written.
    QString run(const std::string& rightWord, const std::string& wrongWord);

private:
    AppContext& context_;
};

}  // namespace bramel
