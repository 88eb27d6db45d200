#pragma once
// The statistics window's page 进度: the last 30 days' answers (bars) and accuracy (line),
// where the questions stand by type or by outline, the 20 most missed questions, and the
// reviews due over the next 30 days. What it shows is ProgressStatistics'; a most missed
// question chosen (activated: a double-click or Enter; or 在题库中查看) is handed on through
// questionChosen for the bank window to go to.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include <cstdint>

#include "bank/ProgressStatistics.h"
#include "ui/AppContext.h"

namespace bramel {

class DayChart;

class ProgressWidget : public QWidget {
    Q_OBJECT
public:
    ProgressWidget(AppContext& context, int masterCount, QWidget* parent = nullptr);

    // Reads the figures anew and shows them; a failure is shown once and leaves the page
    // empty. The days come first; where the questions stand (as long again to count on a
    // large history) is read once they are on screen, so the page never waits on it.
    void load();
    bool loaded() const { return loaded_; }
    // Everything is shown, the standing included.
    bool complete() const { return complete_; }
    const ProgressReport& report() const { return report_; }

    DayChart* chart_days;
    DayChart* chart_due;
    QComboBox* cbb_group;  // "按题型", "按纲要"
    QTableWidget* grid_classes;
    QTableWidget* grid_missed;
    QPushButton* btn_goto;

signals:
    void questionChosen(qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadStanding();
    void showClasses();
    void chooseCurrent();

    AppContext& context_;
    int masterCount_;
    ProgressReport report_;
    std::int64_t today_ = 0;
    bool loaded_ = false;
    bool standingDue_ = false;  // the days are shown; the standing follows their first frame
    bool complete_ = false;
};

}  // namespace bramel
