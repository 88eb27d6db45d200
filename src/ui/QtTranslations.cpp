/*
 * Loads Qt's Simplified Chinese catalogue from Qt's translations folder and installs it on the
 * application.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace bramel {

bool installQtTranslations(QCoreApplication& app) {
    // Parented to app, so a translator that was installed lives as long as the application.
    auto* translator = new QTranslator(&app);
    if (!translator->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleted when it was not installed, so nothing stays behind that will never be used.
        delete translator;
        return false;
    }
    return true;
}

}  // namespace bramel
