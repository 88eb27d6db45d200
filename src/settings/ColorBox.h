#pragma once
// A button that shows a colour and lets the user pick another one (with custom
// colours) through the Prompter. Colours are kept in the settings file's form.
#include <QPushButton>

#include "ui/Prompter.h"

namespace bramel {

class ColorBox : public QPushButton {
    Q_OBJECT
public:
    ColorBox(const QString& name, Prompter& prompter, QWidget* parent);

    // red + 256 * green + 65536 * blue
    int color() const { return color_; }
    void setColor(int color);

private:
    void choose();

    Prompter& prompter_;
    int color_ = 0;
};

}  // namespace bramel
