#pragma once
// "导出Word" from the home panel: the export written as 题库-<YYYYMMDD-HHMMSS>.docx in the
// working folder (beside qbk.db), with a progress bar while a long export runs, and
// then opened in the desktop's word processor. Nothing exported is lost: when nothing
// opens the document, a message names its file.
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <string>

#include "ui/AppContext.h"

namespace bramel {

// Opens `path` for the user; false when nothing could be started.
using DocumentOpener = std::function<bool(const QString& path)>;

// LibreOffice Writer with a new untitled document made from `path` (soffice -n) when
// it is installed, else the desktop's default handler for the file. The path goes to
// the program as one argument, never through a shell.
bool openInWordProcessor(const QString& path);

class WordExportDialog : public QProgressDialog {
    Q_OBJECT
public:
    WordExportDialog(AppContext& context, QWidget* parent);

    // Runs the export with the judgement words in force and opens the document with
    // `open`. A folder that takes no file shows "Word连接失败"; a failure of the bank
    // or of the writing goes to the error display and leaves no document. Returns
    // the document's path, empty when none was written.
    QString run(const std::string& rightWord, const std::string& wrongWord, const DocumentOpener& open);

private:
    AppContext& context_;
};

}  // namespace bramel
