/*
 * Makes a caption that previews a font: font and colour live in the label's own font and
 * WindowText palette, and a left click or a left double click, whichever trigger the label was
 * made with, emits fontRequested for the dialog to answer.
 */
#include "settings/FontLabel.h"

#include <QMouseEvent>

#include "ui/QtConvert.h"

namespace bramel {

FontLabel::FontLabel(const QString& name, const QString& caption, int tag, Trigger trigger, QWidget* parent)
    : QLabel(caption, parent), tag_(tag), trigger_(trigger) {
    setObjectName(name);
    setToolTip("双击修改字体");
    setCursor(Qt::PointingHandCursor);
}

FontSpec FontLabel::fontSpec() const { return fontSpecOf(this); }

void FontLabel::setFontSpec(const FontSpec& font) { applyFontSpec(this, font); }

QColor FontLabel::textColor() const { return palette().color(QPalette::WindowText); }

void FontLabel::setFontAndColor(const QFont& font, const QColor& color) {
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void FontLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A release counts as a click only inside the label, so pressing and then dragging off it asks
    // for nothing.
    if (trigger_ == Trigger::Click && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit fontRequested(this);
}

void FontLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (trigger_ == Trigger::DoubleClick && event->button() == Qt::LeftButton) emit fontRequested(this);
}

}  // namespace bramel
