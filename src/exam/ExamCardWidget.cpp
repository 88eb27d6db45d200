/*
 * Draws the answer card as a grid of fixed-size cells, five to a row, and maps clicks back to cell
 * indexes. setCells replaces the cells and the current index, then grows the minimum height to fit
 * them. cellRect is the one layout rule that paintEvent, cellAt and sizeHint all share, so
 * changing the constants moves drawing and hit-testing together. A left-button release over a cell
 * emits cellClicked with its zero-based index.
 */
#include "exam/ExamCardWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace bramel {
namespace {

constexpr int kPerRow = 5;
constexpr int kCell = 36;
constexpr int kGap = 8;
constexpr int kMargin = 8;

}  // namespace

ExamCardWidget::ExamCardWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("exam_card");
    setCursor(Qt::PointingHandCursor);
}

void ExamCardWidget::setCells(std::vector<Cell> cells, int current) {
    cells_ = std::move(cells);
    current_ = current;
    // The minimum height follows the row count, so a longer paper makes the widget taller instead
    // of clipping its last rows.
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

QColor ExamCardWidget::colorOf(CardCell state) {
    switch (state) {
    case CardCell::Unanswered: return QColor(235, 235, 235);
    case CardCell::Answered: return QColor(128, 192, 255);
    case CardCell::Right: return QColor(96, 216, 96);
    case CardCell::PartlyRight: return QColor(240, 208, 80);
    case CardCell::Wrong: return QColor(240, 104, 104);
    }
    return QColor(235, 235, 235);
}

QRect ExamCardWidget::cellRect(int index) const {
    // Cells are placed row by row. Index 7 sits in row 1, column 2, at x = 8 + 2 * 44 = 96 and y =
    // 8 + 44 = 52.
    return QRect(kMargin + (index % kPerRow) * (kCell + kGap), kMargin + (index / kPerRow) * (kCell + kGap), kCell,
                 kCell);
}

int ExamCardWidget::cellAt(const QPoint& point) const {
    for (int i = 0; i < count(); ++i)
        if (cellRect(i).contains(point)) return i;
    return -1;
}

QSize ExamCardWidget::sizeHint() const {
    // Rounds up, so 11 cells need 3 rows. The width is always 2 * 8 + 5 * 36 + 4 * 8 = 228,
    // whatever the count.
    const int rows = (count() + kPerRow - 1) / kPerRow;
    return QSize(2 * kMargin + kPerRow * kCell + (kPerRow - 1) * kGap, 2 * kMargin + rows * (kCell + kGap));
}

void ExamCardWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = cellRect(i);
        p.fillRect(r, colorOf(cells_[static_cast<size_t>(i)].state));
        // When current_ is -1 or past the end, no cell gets the thick black frame.
        p.setPen(QPen(i == current_ ? Qt::black : Qt::gray, i == current_ ? 3 : 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (cells_[static_cast<size_t>(i)].flagged) {
            // A corner in orange: still to look at again.
            const QPolygon corner({r.topRight() + QPoint(-12, 0), r.topRight(), r.topRight() + QPoint(0, 12)});
            p.setBrush(QColor(255, 140, 0));
            p.setPen(Qt::NoPen);
            p.drawPolygon(corner);
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(Qt::black);
        // The numbers shown are one-based, while the signal's index is zero-based.
        p.drawText(r, Qt::AlignCenter, QString::number(i + 1));
    }
}

void ExamCardWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int index = cellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) emit cellClicked(index);
    QWidget::mouseReleaseEvent(event);
}

}  // namespace bramel
