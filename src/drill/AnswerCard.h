#pragma once
// The answer card `Tfrm_Card` "答题卡": one numbered cell per question of the drill
// set, coloured by its last judgement; a click on a cell jumps to that question.
//
// One widget paints every cell and finds the clicked one by the same geometry, so a
// card of many thousand questions opens at once: only the cells in sight are painted.
#include <QDialog>

#include <functional>
#include <vector>

#include "drill/DrillSession.h"

namespace bramel {

// The cells of the card, painted in its scroll area.
class CardCells : public QWidget {
    Q_OBJECT
public:
    CardCells(std::vector<AnswerStatus> statuses, QWidget* parent);
    int count() const { return static_cast<int>(statuses_.size()); }
    // The colour cell `n` (1-based) is painted in.
    QColor cellColor(int n) const;

signals:
    void pnlClick(int n);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<AnswerStatus> statuses_;
};

class Tfrm_Card : public QDialog {
    Q_OBJECT
public:
    // `jump` makes question n current and shows it; it runs before the card closes.
    Tfrm_Card(std::vector<AnswerStatus> statuses, std::function<void(int)> jump, QWidget* parent);
    CardCells* cells() const { return cells_; }

private slots:
    void pnlClick(int n);

private:
    CardCells* cells_;
    std::function<void(int)> jump_;
};

}  // namespace bramel
