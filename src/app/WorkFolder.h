#pragma once
// The folder Bramel works in. Started from a shell it keeps the folder it was started in,
// like any command, so a bank can live wherever the user keeps it. A desktop menu starts
// programs in the home folder, where the bank and the settings file would lie among the
// user's own files: the desktop entry therefore passes kOwnFolderFlag, and the program
// works in a folder of its own under home instead.
#include <QString>
#include <QStringList>

#include "base/Status.h"

namespace bramel {

inline constexpr char kOwnFolderFlag[] = "--own-folder";
inline constexpr char kOwnFolderName[] = "Bramel";

// Without kOwnFolderFlag among `arguments` nothing changes. With it, `home`/Bramel is
// created when missing (empty: the bank and settings file appear in it as in any folder)
// and becomes the working folder. Fails with the working folder unchanged when the folder
// cannot be created or entered, for example when a file already has its name.
Status enterWorkFolder(const QStringList& arguments, const QString& home);

}  // namespace bramel
