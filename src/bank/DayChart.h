#pragma once
// A chart of one figure per day: a bar per day and, where given, a line of a share (0..1)
// against a percent scale on the right. The page 进度 draws its past and coming days
// with it. Paints only.
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace bramel {

class DayChart : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kBars{66, 133, 244};
    static inline const QColor kLine{229, 57, 53};

    struct Day {
        QString label;               // "12-13"
        double bar = 0;
        std::optional<double> line;  // 0..1; nothing leaves a gap in the line
    };

    explicit DayChart(QWidget* parent = nullptr);

    // `withLine` reserves the percent scale even when no day has a point.
    void setDays(std::vector<Day> days, QColor bars, bool withLine);
    const std::vector<Day>& days() const { return days_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Day> days_;
    QColor barColour_ = kBars;
    bool withLine_ = false;
};

}  // namespace bramel
