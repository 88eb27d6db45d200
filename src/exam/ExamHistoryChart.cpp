/*
 * Paints the exam history as two paths over a plot area inset from the widget edges: a dashed
 * pass-mark path and a solid score path. Each point is a share of its exam's full marks, and each
 * exam gets a dot coloured by whether it passed. Exams are spaced evenly by position, in the order
 * setExams received them, not by date.
 */
#include "exam/ExamHistoryChart.h"

#include <QPainter>
#include <QPainterPath>

namespace bramel {
namespace {

// The ratio is clamped to 0..1, so 45 of 60 gives 0.75. A paper with no full marks draws at 0
// instead of dividing by zero.
double share(double points, double full) { return full > 0 ? std::clamp(points / full, 0.0, 1.0) : 0.0; }

}  // namespace

ExamHistoryChart::ExamHistoryChart(QWidget* parent) : QWidget(parent) {
    setObjectName("chart_scores");
    setMinimumHeight(140);
}

void ExamHistoryChart::setExams(std::vector<ExamSummary> exams) {
    exams_ = std::move(exams);
    update();
}

void ExamHistoryChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // The left inset of 36 leaves room for the 32-pixel-wide percent labels.
    const QRect area = rect().adjusted(36, 10, -10, -20);
    p.setPen(Qt::gray);
    p.drawRect(area);
    for (const int percent : {0, 50, 100}) {
        // With integer division, 50% of a 110-pixel-high area lands 55 pixels above the bottom.
        const int y = area.bottom() - area.height() * percent / 100;
        p.drawText(QRect(0, y - 8, 32, 16), Qt::AlignRight | Qt::AlignVCenter, QString("%1%").arg(percent));
    }
    if (exams_.empty()) {
        p.drawText(area, Qt::AlignCenter, "还没有考试记录");
        return;
    }
    const auto pointAt = [&](size_t i, double value) {
        // Spreads n exams so the first lands on the left edge and the last on the right. A single
        // exam would make the divisor zero, so it sits at the centre.
        const double x = exams_.size() == 1 ? area.center().x()
                                            : area.left() + area.width() * static_cast<double>(i) / (exams_.size() - 1);
        return QPointF(x, area.bottom() - area.height() * value);
    };
    QPainterPath passLine, scoreLine;
    if (exams_.size() == 1) {
        // One exam makes no line: its pass mark runs across the chart.
        const double y = pointAt(0, share(exams_[0].passMark, exams_[0].fullMarks)).y();
        passLine.moveTo(area.left(), y);
        passLine.lineTo(area.right(), y);
    }
    for (size_t i = 0; i < exams_.size(); ++i) {
        const QPointF pass = pointAt(i, share(exams_[i].passMark, exams_[i].fullMarks));
        const QPointF score = pointAt(i, share(exams_[i].score, exams_[i].fullMarks));
        if (i == 0) {
            // With one exam, passLine already holds its horizontal segment, so it gets no moveTo
            // here.
            if (exams_.size() > 1) passLine.moveTo(pass);
            scoreLine.moveTo(score);
        } else {
            passLine.lineTo(pass);
            scoreLine.lineTo(score);
        }
    }
    p.setPen(QPen(QColor(200, 80, 80), 1, Qt::DashLine));
    p.drawPath(passLine);
    p.setPen(QPen(QColor(40, 110, 200), 2));
    p.drawPath(scoreLine);
    for (size_t i = 0; i < exams_.size(); ++i) {
        const bool passed = exams_[i].passed();
        // Each dot sits on the score path and is filled green or red by passed().
        p.setBrush(passed ? QColor(60, 170, 60) : QColor(220, 60, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(pointAt(i, share(exams_[i].score, exams_[i].fullMarks)), 4, 4);
    }
}

}  // namespace bramel
