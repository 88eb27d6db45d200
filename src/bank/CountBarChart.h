#pragma once
// The statistics window's bar chart: one bar per group of the first grouping level, as
// layoutBars places it, the answered part shaded right and wrong. Paints only.
#include <QColor>
#include <QWidget>

#include <vector>

#include "bank/BarLayout.h"

namespace bramel {

class CountBarChart : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kRight{67, 160, 71};
    static inline const QColor kWrong{229, 57, 53};
    static inline const QColor kUnanswered{176, 190, 197};

    explicit CountBarChart(QWidget* parent = nullptr);

    void setBars(std::vector<CountBar> bars);
    const std::vector<CountBar>& bars() const { return bars_; }
    // Where the bars are drawn at the chart's present width and font.
    BarLayout currentLayout() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CountBar> bars_;
};

}  // namespace bramel
