/*
 * Implements the prompter with Qt's standard dialogs: message boxes for information, errors and
 * confirmations, and file, font and colour pickers. Each method is modal and returns only after
 * the user closes its dialog; a cancelled picker gives an empty path or an empty optional.
 */
#include "app/Prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace bramel {

// An empty title falls back to the application name, which main sets.
void QtPrompter::inform(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox::information(parent, title.isEmpty() ? QApplication::applicationName() : title, text);
}

void QtPrompter::showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationName(), text);
}

bool QtPrompter::confirm(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                         bool defaultAccept) {
    // Both button pairs work the same way: Yes or Ok accepts, No or Cancel rejects. Escape and
    // closing the box pick the reject button, so only a click on the accept button returns true.
    const auto accept = buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const auto reject = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Warning, title, text, accept | reject, parent);
    box.setDefaultButton(defaultAccept ? accept : reject);
    box.setEscapeButton(reject);
    return box.exec() == accept;
}

QString QtPrompter::openFileName(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtPrompter::saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

std::optional<QFont> QtPrompter::chooseFont(QWidget* parent, const QFont& initial, QColor&) {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parent);
    if (!ok) return std::nullopt;
    return font;
}

std::optional<QColor> QtPrompter::chooseColor(QWidget* parent, const QColor& initial) {
    QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid()) return std::nullopt;
    return c;
}

}  // namespace bramel
