#pragma once
// The statistics window `Tfrm_tj` "统计": the bank counted by the mode chosen in
// `cbb_mode`, in a grid that takes whatever columns the mode's count view returns, and a
// bar chart of the first grouping level below it. It opens in mode "题型" every time
// and counts anew each time a mode is chosen. Counting is CountStatistics'; this window
// shows what it returns.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>

#include "ui/AppContext.h"

namespace bramel {

class CountBarChart;
class CountTableModel;

class Tfrm_tj : public QDialog {
    Q_OBJECT
public:
    // Fixed size, centred on the program's main window (the top of `parent`'s chain).
    Tfrm_tj(AppContext& context, QWidget* parent);

    QComboBox* cbb_mode;
    CountTableModel* ds_tj;
    QTableView* DBGridEh1;
    QLabel* lbl_legend;
    QScrollArea* sb_chart;
    CountBarChart* chart_tj;

public slots:
    // Counts by the current mode: the grid and the chart show the result, every column
    // fitted to its header and values. A failing count is shown once and leaves grid and
    // chart empty until another mode is chosen.
    void cbb_modeChange();

private:
    AppContext& context_;
};

}  // namespace bramel
