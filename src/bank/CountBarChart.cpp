/*
 * Paints the statistics bar chart from the bars handed to it. setBars stores them, sets the
 * minimum height to the layout's height so the chart grows with its rows, and asks for a repaint.
 * Every paint and size hint recomputes the layout from the present width and font through
 * layoutBars, so a resize or font change needs no other bookkeeping.
 */
#include "bank/CountBarChart.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "ui/QtConvert.h"

namespace bramel {
namespace {

// Labels may take up to this share of the width; longer outlines are elided.
constexpr double kLabelShare = 0.35;

}  // namespace

CountBarChart::CountBarChart(QWidget* parent) : QWidget(parent) {
    setObjectName("chart_tj");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CountBarChart::setBars(std::vector<CountBar> bars) {
    bars_ = std::move(bars);
    // The height is both margins plus one row per bar; for example, 3 bars at font height 16 give
    // rows of 24 and 2*8 + 3*24 = 88.
    setMinimumHeight(currentLayout().height);
    updateGeometry();
    update();
}

BarLayout CountBarChart::currentLayout() const {
    const QFontMetrics fm(font());
    int labelWidth = 0;
    int numberWidth = 0;
    for (const CountBar& b : bars_) {
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(qs(b.label)));
        numberWidth = std::max(numberWidth, fm.horizontalAdvance(QString::number(b.count)));
    }
    // Caps labels at 35% of the width; for example, at width 400 labels get 140, and longer ones
    // are elided when painted.
    labelWidth = std::min(labelWidth, static_cast<int>(width() * kLabelShare));
    return layoutBars(bars_, width(), labelWidth, numberWidth, fm.height() + 8);
}

QSize CountBarChart::sizeHint() const { return {width(), currentLayout().height}; }

void CountBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const BarLayout layout = currentLayout();
    const QFontMetrics fm(font());
    for (size_t i = 0; i < layout.bars.size(); ++i) {
        const BarPlace& p = layout.bars[i];
        // The same index is valid in both vectors because layoutBars pushes one place per bar, in
        // order.
        const CountBar& b = bars_[i];
        const QRect labelRect(layout.labelLeft, p.top, layout.labelWidth, layout.rowHeight);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter,
                         fm.elidedText(qs(b.label), Qt::ElideRight, layout.labelWidth));
        // The grey full bar is drawn first, then the right and wrong stretches over its start, so
        // whatever stays grey is the unanswered part.
        painter.fillRect(layout.barLeft, p.barTop, p.barLength, p.barHeight, kUnanswered);
        painter.fillRect(layout.barLeft, p.barTop, p.rightLength, p.barHeight, kRight);
        painter.fillRect(layout.barLeft + p.rightLength, p.barTop, p.wrongLength, p.barHeight, kWrong);
        const QRect numberRect(layout.barLeft + p.barLength + kChartGap, p.top, width(), layout.rowHeight);
        painter.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter, QString::number(b.count));
    }
}

}  // namespace bramel
