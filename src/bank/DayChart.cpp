/*
 * Paints days_ as bars scaled to the largest bar, with the top of the scale at least 1. When
 * withLine_ is set, it also paints a line of shares on a 0..1 scale. setDays stores the days and
 * schedules a repaint. paintEvent first sets aside margins for the left scale text, the right
 * percent text when withLine_ is set, and the date labels below. It then draws the bars and
 * labels, and the line last.
 */
#include "bank/DayChart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace bramel {
namespace {

// Every this many days a date is written under its bar; the last day always.
constexpr size_t kLabelEvery = 5;

}  // namespace

DayChart::DayChart(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void DayChart::setDays(std::vector<Day> days, QColor bars, bool withLine) {
    days_ = std::move(days);
    barColour_ = bars;
    withLine_ = withLine;
    update();
}

void DayChart::paintEvent(QPaintEvent*) {
    // With no days, only the auto-filled background shows.
    if (days_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    double top = 1;
    // Starting at 1 avoids dividing by zero when all bars are 0; a largest bar of 0.4 still gives
    // a scale top of 1.
    for (const Day& d : days_) top = std::max(top, d.bar);
    const QString topText = QString::number(static_cast<qint64>(std::ceil(top)));
    // The left margin fits the widest scale label, which is the top value, plus 8 pixels.
    const int left = fm.horizontalAdvance(topText) + 8;
    const int right = withLine_ ? fm.horizontalAdvance("100%") + 8 : 8;
    const QRect plot(left, fm.height() / 2 + 2, width() - left - right, height() - fm.height() * 3 / 2 - 6);
    // A widget too small for a plot shows only its background and nothing more.
    if (plot.width() <= 0 || plot.height() <= 0) return;

    const QColor text = palette().color(QPalette::Text);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setPen(text);
    painter.drawText(QRect(0, plot.top() - fm.height() / 2, left - 4, fm.height()), Qt::AlignRight, topText);
    painter.drawText(QRect(0, plot.bottom() - fm.height() / 2, left - 4, fm.height()), Qt::AlignRight, "0");
    if (withLine_) {
        painter.setPen(kLine);
        painter.drawText(QRect(plot.right() + 4, plot.top() - fm.height() / 2, right, fm.height()), Qt::AlignLeft, "100%");
        painter.drawText(QRect(plot.right() + 4, plot.bottom() - fm.height() / 2, right, fm.height()), Qt::AlignLeft, "0%");
    }

    // Each day gets an equal slot: a 300-pixel plot with 10 days gives 30-pixel slots and 21-pixel
    // bars.
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(days_.size());
    const double barWidth = std::max(1.0, slot * 0.7);
    const auto centre = [&](size_t i) { return plot.left() + slot * (static_cast<double>(i) + 0.5); };
    for (size_t i = 0; i < days_.size(); ++i) {
        const double h = days_[i].bar / top * plot.height();
        painter.fillRect(QRectF(centre(i) - barWidth / 2, plot.bottom() - h, barWidth, h), barColour_);
        // With 12 days, dates are written under days 0, 5, 10 and 11. A label's box spans six
        // slots, so a date may spread over its neighbours.
        if (i % kLabelEvery == 0 || i + 1 == days_.size()) {
            painter.setPen(text);
            const QRectF label(centre(i) - slot * 3, plot.bottom() + 3, slot * 6, fm.height());
            painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, days_[i].label);
        }
    }

    // A day without a point breaks the line; a lone point still shows as a dot.
    painter.setPen(QPen(kLine, 2));
    painter.setBrush(kLine);
    QPainterPath path;
    bool drawing = false;
    for (size_t i = 0; i < days_.size(); ++i) {
        if (!days_[i].line) {
            drawing = false;
            continue;
        }
        // A share of 0.5 sits halfway up the plot, measured from its bottom.
        const QPointF p(centre(i), plot.bottom() - *days_[i].line * plot.height());
        // After a gap, moveTo starts a new subpath, so the gap is not bridged.
        if (drawing) path.lineTo(p);
        else path.moveTo(p);
        drawing = true;
        painter.drawEllipse(p, 2.5, 2.5);
    }
    // The brush is cleared so the path's outline is drawn without being filled.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace bramel
