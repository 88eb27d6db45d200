#pragma once
// Qt's own texts (standard buttons, file, colour and font dialogs, context menus) in
// Chinese, from the translations Debian installs with qt6-translations-l10n.
class QCoreApplication;

namespace bramel {

// Installs Qt's Simplified Chinese translations on `app`, whatever the system's locale.
// False when they are not installed: Qt's texts then stay English.
bool installQtTranslations(QCoreApplication& app);

}  // namespace bramel
