#pragma once
// The scores of the past exams as a line, oldest on the left, with the pass mark of
// each as a dashed line: a learner sees at a glance whether they are getting there.
// Scores are drawn as a share of each exam's full marks, so papers of different sizes
// compare.
#include <QWidget>

#include <vector>

#include "exam/ExamSession.h"

namespace bramel {

class ExamHistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit ExamHistoryChart(QWidget* parent);
    void setExams(std::vector<ExamSummary> exams);
    int count() const { return static_cast<int>(exams_.size()); }
    QSize sizeHint() const override { return {360, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ExamSummary> exams_;
};

}  // namespace bramel
