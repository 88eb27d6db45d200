/*
 * Implements the option row: a QLabel with a small child label (the mark) pinned to its right
 * edge, a background set through the palette's Window role, and a height fit cached on text,
 * width, right margin and font. setMark reserves a right margin so the text wraps before the mark,
 * and resizeEvent re-places the mark. A click is reported on left release, except the release that
 * ends a double-click.
 */
#include "drill/OptionRowLabel.h"

#include <QMouseEvent>

namespace bramel {

OptionRowLabel::OptionRowLabel(const QString& letter, int tag, QWidget* parent)
    : QLabel(parent), tag_(tag), mark_(new QLabel(this)) {
    setObjectName(letter);
    setWordWrap(true);
    // Without auto-fill, the Window colour that setBackground sets would not be painted.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mark_->setObjectName(letter + "_mark");
    mark_->setStyleSheet("QLabel { color: white; background: #C62828; border-radius: 3px; padding: 1px 6px; }");
    mark_->hide();
}

void OptionRowLabel::setMark(const QString& mark) {
    if (mark == this->mark()) return;
    mark_->setText(mark);
    mark_->setVisible(!mark.isEmpty());
    // The text wraps before the mark, never under it.
    setContentsMargins(0, 0, mark.isEmpty() ? 0 : mark_->sizeHint().width() + 8, 0);
    placeMark();
}

QString OptionRowLabel::mark() const { return mark_->isHidden() ? QString() : mark_->text(); }

void OptionRowLabel::placeMark() {
    const QSize size = mark_->sizeHint();
    // The mark sits 4 px in from the right and is centred vertically: a 300×60 row with a 40×20
    // mark puts it at x 256, y 20.
    mark_->setGeometry(width() - size.width() - 4, (height() - size.height()) / 2, size.width(), size.height());
}

void OptionRowLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    placeMark();
}

void OptionRowLabel::setBackground(const QColor& color) {
    if (background() == color) return;  // a palette change costs a relayout of the row
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor OptionRowLabel::background() const { return palette().color(QPalette::Window); }

void OptionRowLabel::fitHeight() {
    Fit now{text(), width(), contentsMargins().right(), font()};
    // The right margin is part of the key, so a new mark forces a new fit.
    if (now == fitted_) return;
    // A label measures no lower than its minimum height, which the last fit fixed.
    setMinimumHeight(0);
    // The font height keeps an empty row one line tall.
    setFixedHeight(qMax(heightForWidth(width()), fontMetrics().height()));
    fitted_ = std::move(now);
}

void OptionRowLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is read before it is cleared, so only the release ending a double-click is
    // swallowed.
    const bool endsDoubleClick = doubleClickPress_;
    if (event->button() == Qt::LeftButton) doubleClickPress_ = false;
    // A release outside the row cancels the click.
    if (event->button() == Qt::LeftButton && !endsDoubleClick && rect().contains(event->position().toPoint()))
        emit clicked(tag_);
    QLabel::mouseReleaseEvent(event);
}

void OptionRowLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) doubleClickPress_ = true;
    QLabel::mouseDoubleClickEvent(event);
}

}  // namespace bramel
