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

    // Reads the figures anew and shows them; a failure is shown once and leaves the page empty.
    void load();
    bool loaded() const { return loaded_; }
    const ProgressReport& report() const { return report_; }

    DayChart* chart_days;
    DayChart* chart_due;
    QComboBox* cbb_group;  // "按题型", "按纲要"
    QTableWidget* grid_classes;
    QTableWidget* grid_missed;
    QPushButton* btn_goto;

signals:
    void questionChosen(qint64 id);

private:
    void showClasses();
    void chooseCurrent();

    AppContext& context_;
    int masterCount_;
    ProgressReport report_;
    bool loaded_ = false;
};

}  // namespace bramel
