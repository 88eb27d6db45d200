/*
 * Shows the colour as a grey-framed swatch icon with its hex code as tooltip; a click opens the
 * Prompter's colour chooser, and only when that returns a colour is it stored and redrawn.
 */
#include "settings/ColorBox.h"

#include <QPainter>
#include <QPixmap>

#include "ui/QtConvert.h"

namespace bramel {
namespace {

const QSize kSwatch(48, 14);

}  // namespace

ColorBox::ColorBox(const QString& name, Prompter& prompter, QWidget* parent)
    : QPushButton(parent), prompter_(prompter) {
    setObjectName(name);
    setIconSize(kSwatch);
    setColor(0);
    connect(this, &QPushButton::clicked, this, &ColorBox::choose);
}

void ColorBox::setColor(int color) {
    color_ = color;
    QPixmap swatch(kSwatch);
    swatch.fill(toQColor(color));
    QPainter frame(&swatch);
    frame.setPen(Qt::gray);
    // The adjusted rectangle keeps the right and bottom edges of the frame inside the 48×14
    // pixmap.
    frame.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    frame.end();
    setIcon(QIcon(swatch));
    setToolTip(toQColor(color).name(QColor::HexRgb));
}

void ColorBox::choose() {
    if (auto picked = prompter_.chooseColor(this, toQColor(color_))) setColor(fromQColor(*picked));
}

}  // namespace bramel
