/*
 * Carries a FontSpec onto a widget's font and palette and reads it back, and copies one widget's
 * font and text colour to another.
 */
#include "app/QtConvert.h"

namespace bramel {

void applyFontSpec(QWidget* w, const FontSpec& spec) {
    QFont f = w->font();
    // An empty name keeps the widget's family and a size of zero or less keeps its size; the four
    // style flags are always set.
    if (!spec.name.empty()) f.setFamily(qs(spec.name));
    if (spec.size > 0) f.setPointSize(spec.size);
    f.setBold(spec.style.bold);
    f.setItalic(spec.style.italic);
    f.setUnderline(spec.style.underline);
    f.setStrikeOut(spec.style.strikeOut);
    w->setFont(f);
    QPalette p = w->palette();
    // Both colour roles take the colour, so labels and edit fields show it alike.
    p.setColor(QPalette::WindowText, toQColor(spec.color));
    p.setColor(QPalette::Text, toQColor(spec.color));
    w->setPalette(p);
}

FontSpec fontSpecOf(const QWidget* w) {
    const QFont f = w->font();
    FontSpec spec;
    spec.name = us(f.family());
    spec.size = f.pointSize();
    spec.color = textColorOf(w);
    spec.style = {f.bold(), f.italic(), f.underline(), f.strikeOut()};
    return spec;
}

void copyFont(const QWidget* from, QWidget* to) {
    to->setFont(from->font());
    QPalette p = to->palette();
    p.setColor(QPalette::WindowText, from->palette().color(QPalette::WindowText));
    p.setColor(QPalette::Text, from->palette().color(QPalette::WindowText));
    to->setPalette(p);
}

}  // namespace bramel
