#pragma once
// Conversions between the settings file's forms and Qt's: colours stored as
// red + 256 * green + 65536 * blue, fonts as FontSpec, texts as UTF-8.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/ini/FontStyle.h"

namespace bramel {

// The settings file may hold any integer where a size or a colour belongs, and keeps
// it: the value is brought into what the toolkit draws where it meets a widget, a
// colour to its low 24 bits and a font size to 1..200 points.
inline constexpr int kMinPointSize = 1;
inline constexpr int kMaxPointSize = 200;
inline int drawablePointSize(int points) { return std::clamp(points, kMinPointSize, kMaxPointSize); }
inline QColor toQColor(int c) {
    const auto rgb = static_cast<std::uint32_t>(c);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}
inline int fromQColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string us(const QString& s) { return s.toStdString(); }

// The font and text colour a widget shows.
inline int textColorOf(const QWidget* w) { return fromQColor(w->palette().color(QPalette::WindowText)); }
// Applies `font` to `w`: an empty name keeps the widget's font name; the size and the
// colour are brought into what can be drawn.
void applyFontSpec(QWidget* w, const FontSpec& font);
FontSpec fontSpecOf(const QWidget* w);
// Gives `to` a copy of `from`'s font and text colour.
void copyFont(const QWidget* from, QWidget* to);

}  // namespace bramel
