#include "drill/OptionRowLabel.h"

#include <QMouseEvent>

namespace bramel {

OptionRowLabel::OptionRowLabel(const QString& letter, int tag, QWidget* parent) : QLabel(parent), tag_(tag) {
    setObjectName(letter);
    setWordWrap(true);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void OptionRowLabel::setBackground(const QColor& color) {
    if (background() == color) return;  // a palette change costs a relayout of the row
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor OptionRowLabel::background() const { return palette().color(QPalette::Window); }

void OptionRowLabel::fitHeight() {
    // A label measures no lower than its minimum height, which the last fit fixed.
    setMinimumHeight(0);
    setFixedHeight(qMax(heightForWidth(width()), fontMetrics().height()));
}

void OptionRowLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool endsDoubleClick = doubleClickPress_;
    if (event->button() == Qt::LeftButton) doubleClickPress_ = false;
    if (event->button() == Qt::LeftButton && !endsDoubleClick && rect().contains(event->position().toPoint()))
        emit clicked(tag_);
    QLabel::mouseReleaseEvent(event);
}

void OptionRowLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) doubleClickPress_ = true;
    QLabel::mouseDoubleClickEvent(event);
}

}  // namespace bramel
