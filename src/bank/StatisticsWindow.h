#pragma once
// The statistics window `Tfrm_tj` "统计": the bank counted by the mode chosen in
// `cbb_mode`, in a grid that takes whatever columns the mode's count view returns, and a
// bar chart of the first grouping level below it. It opens in mode "题型" every time
// and counts anew each time a mode is chosen. Counting is CountStatistics'; this window
// shows what it returns. A second page 进度 (ProgressWidget) shows the answer history's
// figures, read when the page is first shown; a most missed question chosen there closes
// the window with chosenQuestion() set, for the bank window to go to.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>

#include <cstdint>

#include "ui/AppContext.h"

namespace bramel {

class CountBarChart;
class CountTableModel;
class ProgressWidget;

class Tfrm_tj : public QDialog {
    Q_OBJECT
public:
    // Fixed size, centred on the program's main window (the top of `parent`'s chain).
    Tfrm_tj(AppContext& context, QWidget* parent);

    QTabWidget* pc_tj;  // pages "数量" and "进度"
    QWidget* ts_count;
    QComboBox* cbb_mode;
    CountTableModel* ds_tj;
    QTableView* DBGridEh1;
    QLabel* lbl_legend;
    QScrollArea* sb_chart;
    CountBarChart* chart_tj;
    ProgressWidget* ts_progress;

    // The question chosen on page 进度; 0 when none was.
    std::int64_t chosenQuestion() const { return chosenQuestion_; }

public slots:
    // Counts by the current mode: the grid and the chart show the result, every column
    // fitted to its header and values. A failing count is shown once and leaves grid and
    // chart empty until another mode is chosen.
    void cbb_modeChange();

private:
    AppContext& context_;
    std::int64_t chosenQuestion_ = 0;
};

}  // namespace bramel
