#pragma once
// The exam's answer card: one numbered cell per question of the paper, coloured by
// answered / unanswered before 交卷 and by right / partly right / wrong / unanswered
// after it, flagged questions marked with a corner; the current question framed. A
// click on a cell jumps to its question.
#include <QWidget>

#include <vector>

#include "exam/PaperView.h"

namespace bramel {

class ExamCardWidget : public QWidget {
    Q_OBJECT
public:
    explicit ExamCardWidget(QWidget* parent);
    struct Cell {
        CardCell state = CardCell::Unanswered;
        bool flagged = false;
    };
    void setCells(std::vector<Cell> cells, int current);
    int count() const { return static_cast<int>(cells_.size()); }
    const Cell& cell(int index) const { return cells_.at(static_cast<size_t>(index)); }
    static QColor colorOf(CardCell state);
    // The cell under a point, -1 for none.
    int cellAt(const QPoint& point) const;
    QRect cellRect(int index) const;
    QSize sizeHint() const override;

signals:
    void cellClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<Cell> cells_;
    int current_ = -1;
};

}  // namespace bramel
