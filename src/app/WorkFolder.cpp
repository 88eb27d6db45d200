/*
 * Moves the process into a folder of its own under home when it is started with the own-folder
 * flag.
 */
#include "app/WorkFolder.h"

#include <QDir>
#include <QFileInfo>

namespace bramel {

Status enterWorkFolder(const QStringList& arguments, const QString& home) {
    if (!arguments.contains(QString::fromLatin1(kOwnFolderFlag))) return Status::Ok();
    const QString folder = QDir(home).filePath(QString::fromLatin1(kOwnFolderName));
    // mkpath also creates any missing parent folders.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Status::Error("无法创建文件夹 " + folder.toStdString());
    // Relative paths resolve against this folder from here on.
    if (!QDir::setCurrent(folder)) return Status::Error("无法进入文件夹 " + folder.toStdString());
    return Status::Ok();
}

}  // namespace bramel
