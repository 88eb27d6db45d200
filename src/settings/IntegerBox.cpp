/*
 * Keeps the last good value beside the text; when editing finishes the text is parsed and
 * rewritten in grouped form, or reset to the last value when it does not parse.
 */
#include "settings/IntegerBox.h"

#include <QRegularExpressionValidator>

#include <limits>

namespace bramel {

IntegerBox::IntegerBox(const QString& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(name);
    setAlignment(Qt::AlignRight);
    // Admits only digits, commas, one minus sign, brackets and spaces; whether the text is a
    // number is left to parse.
    setValidator(new QRegularExpressionValidator(QRegularExpression(R"(\s*\(?\s*-?[0-9,]*\s*\)?\s*)"), this));
    setValue(0);
    connect(this, &QLineEdit::editingFinished, this, [this] { setValue(value()); });
}

int IntegerBox::value() const { return parse(text()).value_or(value_); }

void IntegerBox::setValue(int value) {
    value_ = value;
    setText(format(value));
}

QString IntegerBox::format(int value) {
    // Widened to 64 bits so INT_MIN negates without overflow.
    const qint64 magnitude = value < 0 ? -static_cast<qint64>(value) : value;
    QString digits = QString::number(magnitude);
    // Commas go in from the right every third digit: "1234567" gets one at 4, then at 1, giving
    // "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
    return value < 0 ? "(" + digits + ")" : digits;
}

std::optional<int> IntegerBox::parse(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith('(') && t.endsWith(')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
        // "(-5)" is refused: brackets and a minus sign together make no number.
        if (t.startsWith('-')) return std::nullopt;
    }
    t.remove(',');
    bool ok = false;
    qint64 v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    if (negative) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace bramel
