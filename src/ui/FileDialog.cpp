#include "ui/FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace bramel {

QIcon NameOnlyIconProvider::icon(IconType type) const {
    const bool folder = type == Folder || type == Drive || type == Computer || type == Network;
    return QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const { return icon(info.isDir() ? Folder : File); }

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir()) return "文件夹";
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QString("文件") : suffix.toUpper() + " 文件";
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, FileDialogPurpose purpose, const QString& caption,
                                            const QString& filter, const QString& suggested) {
    // Stateless, and the dialog does not own it: one for the whole run.
    static NameOnlyIconProvider names;
    // Made on the root folder and moved to the working one only once our provider is in
    // place: the model starts reading its folder, with Qt's own provider (which opens
    // every file it lists), the moment it has one.
    auto dialog = std::make_unique<QFileDialog>(parent, caption, QDir::rootPath(), filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(&names);
    dialog->setDirectory(QDir::currentPath());
    if (!suggested.isEmpty()) dialog->selectFile(suggested);
    if (purpose == FileDialogPurpose::Open) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        // Choosing an existing file is the answer: the exports replace it without asking.
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return dialog;
}

}  // namespace bramel
