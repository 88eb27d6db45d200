#pragma once
// An edit box for a whole number, shown with thousands separators and, when negative,
// in brackets: 1234 shows "1,234", -5 shows "(5)". Typed text in either form (or with
// a minus sign) is read back; text that is no number keeps the last value.
#include <QLineEdit>

#include <optional>

namespace bramel {

class IntegerBox : public QLineEdit {
    Q_OBJECT
public:
    IntegerBox(const QString& name, QWidget* parent);

    int value() const;
    void setValue(int value);

    static QString format(int value);
    static std::optional<int> parse(const QString& text);

private:
    int value_ = 0;
};

}  // namespace bramel
