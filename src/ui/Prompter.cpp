/*
 * The application's Prompter, built on Qt's modal dialogs. Each method opens its box or dialog,
 * blocks in exec until the user answers, and turns the answer into a bool, a path, or an optional
 * font or colour. File names come from makeFileDialog's dialogs. The font dialog is built here by
 * embedding Qt's font chooser next to a colour button.
 */
#include "ui/Prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FileDialog.h"

namespace bramel {

void QtPrompter::inform(QWidget* parent, const QString& text, const QString& title) {
    // An empty title falls back to the application's name.
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QApplication::applicationName() : title, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

void QtPrompter::showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationName(), text);
}

bool QtPrompter::confirm(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                         bool defaultAccept, Look look) {
    // YesNo maps to Yes/No and OkCancel to Ok/Cancel, so accept and reject always form one of
    // these pairs.
    const auto accept = buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const auto reject = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    QMessageBox box(look == Look::Warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                    accept | reject, parent);
    box.setDefaultButton(defaultAccept ? accept : reject);
    // Escape and closing the window give the reject button, so confirm returns false for them.
    box.setEscapeButton(reject);
    return box.exec() == accept;
}

namespace {

QString chosenFile(QFileDialog& dialog) {
    // Gives an empty string both when the dialog is cancelled and when it is accepted with no file
    // selected.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

QString QtPrompter::openFileName(QWidget* parent, const QString& caption, const QString& filter) {
    // The unique_ptr returned by makeFileDialog lives until the end of this statement, which
    // covers the whole exec.
    return chosenFile(*makeFileDialog(parent, FileDialogPurpose::Open, caption, filter));
}

QString QtPrompter::saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& suggested, QString* chosenFilter) {
    auto dialog = makeFileDialog(parent, FileDialogPurpose::Save, caption, filter, suggested);
    const QString file = chosenFile(*dialog);
    // The filter is written even when the dialog was cancelled; the empty file name tells callers
    // it was.
    if (chosenFilter) *chosenFilter = dialog->selectedNameFilter();
    return file;
}

std::optional<QFont> QtPrompter::chooseFont(QWidget* parent, const QFont& initial, QColor& color) {
    // Qt's font dialog has no colour, so it is embedded in one that adds a colour button.
    QDialog dialog(parent);
    dialog.setWindowTitle("字体");
    auto* fonts = new QFontDialog(initial, &dialog);
    // NoButtons because the outer dialog supplies OK and Cancel. The native dialog could not be
    // embedded as a child widget.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Qt::Widget makes the font dialog a plain child widget inside the outer dialog instead of a
    // separate window.
    fonts->setWindowFlags(Qt::Widget);
    // Works on a copy, so a cancelled dialog leaves the caller's color untouched.
    QColor chosen = color;
    auto* colorButton = new QPushButton("颜色...", &dialog);
    // Captures by reference. This is sound only because the dialog and its connections end with
    // this function.
    const auto showColor = [&] {
        QPixmap swatch(32, 14);
        swatch.fill(chosen);
        colorButton->setIcon(QIcon(swatch));
    };
    showColor();
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(chosen, &dialog);
        // An invalid colour means the colour dialog was cancelled, and the previous choice stays.
        if (c.isValid()) chosen = c;
        showColor();
    });
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton("确定", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("取消", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(colorButton);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    color = chosen;
    return fonts->currentFont();
}

std::optional<QColor> QtPrompter::chooseColor(QWidget* parent, const QColor& initial) {
    QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog::getColor returns an invalid colour on cancel, which becomes nullopt here.
    if (!c.isValid()) return std::nullopt;
    return c;
}

}  // namespace bramel
