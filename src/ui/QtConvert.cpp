/*
 * Moves font and colour settings between a settings FontSpec and a widget. The font is set through
 * QFont and the text colour through the palette. Sizes and colours are clamped to drawable values
 * on the way in.
 */
#include "ui/QtConvert.h"

namespace bramel {

void applyFontSpec(QWidget* w, const FontSpec& font) {
    QFont f = w->font();
    if (!font.name.empty()) f.setFamily(qs(font.name));
    // Out-of-range sizes are clamped: 0 becomes 1 point and 300 becomes 200.
    f.setPointSize(drawablePointSize(font.size));
    f.setBold(font.style.bold);
    f.setItalic(font.style.italic);
    f.setUnderline(font.style.underline);
    f.setStrikeOut(font.style.strikeOut);
    w->setFont(f);
    QPalette p = w->palette();
    // Both roles are set: WindowText colours labels and Text colours editable widgets.
    p.setColor(QPalette::WindowText, toQColor(font.color));
    p.setColor(QPalette::Text, toQColor(font.color));
    w->setPalette(p);
}

FontSpec fontSpecOf(const QWidget* w) {
    const QFont f = w->font();
    FontSpec font;
    font.name = us(f.family());
    font.size = f.pointSize();
    font.color = textColorOf(w);
    font.style = {f.bold(), f.italic(), f.underline(), f.strikeOut()};
    return font;
}

void copyFont(const QWidget* from, QWidget* to) {
    to->setFont(from->font());
    QPalette p = to->palette();
    p.setColor(QPalette::WindowText, from->palette().color(QPalette::WindowText));
    // Text takes from's WindowText colour, as in applyFontSpec, so both roles match.
    p.setColor(QPalette::Text, from->palette().color(QPalette::WindowText));
    to->setPalette(p);
}

}  // namespace bramel
