#pragma once
// Every file dialog of the program is made here, so that none reads the files it lists.
//
// The bank stays open while a dialog lists its folder, and POSIX locks belong to the
// process and the file: closing any descriptor of qbk.db, its -wal or its -shm anywhere in
// the process drops every lock SQLite holds on the bank, and another program may then
// delete the log the bank still uses. Qt's file dialog opens each listed file to tell its
// type (so do the desktop's dialogs that Qt would otherwise show in this process). Ours is
// Qt's own dialog with icons and type names told from the name alone.
#include <QAbstractFileIconProvider>
#include <QFileDialog>

#include <memory>

namespace bramel {

// Icons and type names from the file's name and kind (folder or file), as stat gives
// them: never its content.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

enum class FileDialogPurpose { Open, Save };

// A dialog on the working folder that lists with NameOnlyIconProvider. Open chooses an
// existing file; Save any name, an existing file replaced without asking.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, FileDialogPurpose purpose, const QString& caption,
                                            const QString& filter, const QString& suggested = QString());

}  // namespace bramel
