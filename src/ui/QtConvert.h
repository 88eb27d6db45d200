#pragma once
// Conversions between the settings file's forms and Qt's: colours stored as
// red + 256 * green + 65536 * blue, fonts as FontSpec, texts as UTF-8.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <string>

#include "formats/FontStyle.h"

namespace bramel {

inline QColor toQColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline int fromQColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string us(const QString& s) { return s.toStdString(); }

// The font and text colour a widget shows.
inline int textColorOf(const QWidget* w) { return fromQColor(w->palette().color(QPalette::WindowText)); }
// Applies `font` to `w`: an empty name keeps the widget's font name.
void applyFontSpec(QWidget* w, const FontSpec& font);
FontSpec fontSpecOf(const QWidget* w);
// Gives `to` a copy of `from`'s font and text colour.
void copyFont(const QWidget* from, QWidget* to);

}  // namespace bramel
