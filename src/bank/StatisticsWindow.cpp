/*
 * The statistics dialog, with two tabs. The counts tab shows `countQuestions` for the chosen mode
 * as a table and as a bar chart. The progress tab is a `ProgressWidget`, loaded only when first
 * shown. Changing the mode clears and refills both the table and the chart. Choosing a question on
 * the progress tab stores its id in `chosenQuestion_` and closes the dialog accepted.
 */
#include "bank/StatisticsWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "bank/CountBarChart.h"
#include "bank/CountStatistics.h"
#include "bank/CountTableModel.h"
#include "bank/ProgressWidget.h"
#include "settings/DisplaySettings.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 620;
constexpr int kChartHeight = 210;

// A square in the bar's colour followed by its caption, as rich text for the legend label.
QString legendSwatch(const QColor& colour, const char* caption) {
    return QString("<span style=\"color:%1\">■</span> %2").arg(colour.name(), caption);
}

}  // namespace

Tfrm_tj::Tfrm_tj(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("frm_tj");
    setWindowTitle("统计");
    // Only a title and a close button; together with the fixed size, the dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);

    auto* outer = new QVBoxLayout(this);
    pc_tj = new QTabWidget(this);
    pc_tj->setObjectName("pc_tj");
    outer->addWidget(pc_tj);
    ts_count = new QWidget(pc_tj);
    ts_count->setObjectName("ts_count");
    pc_tj->addTab(ts_count, "数量");
    // The master count is read from the display settings once, when the dialog is built.
    ts_progress = new ProgressWidget(context, readDisplaySettings(context.settings).masterCount, pc_tj);
    pc_tj->addTab(ts_progress, "进度");

    auto* layout = new QVBoxLayout(ts_count);
    auto* top = new QHBoxLayout;
    cbb_mode = new QComboBox(this);
    cbb_mode->setObjectName("cbb_mode");
    cbb_mode->setEditable(false);
    for (const char* item : kCountModeNames) cbb_mode->addItem(item);
    cbb_mode->setMinimumWidth(140);
    top->addWidget(cbb_mode);
    top->addStretch(1);
    layout->addLayout(top);

    ds_tj = new CountTableModel(this);
    ds_tj->setObjectName("ds_tj");
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setModel(ds_tj);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setWordWrap(false);
    DBGridEh1->horizontalHeader()->setSectionsMovable(true);
    // Fitting looks at every row, not only those in view: a long outline further down
    // must not be cut.
    DBGridEh1->horizontalHeader()->setResizeContentsPrecision(-1);
    DBGridEh1->verticalHeader()->hide();
    layout->addWidget(DBGridEh1, 1);

    lbl_legend = new QLabel(this);
    lbl_legend->setObjectName("lbl_legend");
    lbl_legend->setText(legendSwatch(CountBarChart::kRight, "答对") + "&nbsp;&nbsp;" +
                        legendSwatch(CountBarChart::kWrong, "答错") + "&nbsp;&nbsp;" +
                        legendSwatch(CountBarChart::kUnanswered, "未做"));
    layout->addWidget(lbl_legend);

    sb_chart = new QScrollArea(this);
    sb_chart->setObjectName("sb_chart");
    // The chart takes the area's width, with no horizontal scrolling; a chart taller than the
    // fixed height scrolls vertically.
    sb_chart->setWidgetResizable(true);
    sb_chart->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sb_chart->setFixedHeight(kChartHeight);
    chart_tj = new CountBarChart(sb_chart);
    sb_chart->setWidget(chart_tj);
    layout->addWidget(sb_chart);

    // Centred on the main window, not on the bank window between them.
    if (parent) {
        // Walks up to the top-level ancestor of `parent`.
        const QWidget* main = parent;
        while (main->parentWidget()) main = main->parentWidget();
        // Moves the dialog so that its centre lies on that window's frame centre.
        move(main->frameGeometry().center() - rect().center());
    }

    connect(cbb_mode, &QComboBox::currentIndexChanged, this, &Tfrm_tj::cbb_modeChange);
    // The history is read only when its page is wanted: most openings are for the counts.
    connect(pc_tj, &QTabWidget::currentChanged, this, [this] {
        if (pc_tj->currentWidget() == ts_progress && !ts_progress->loaded()) ts_progress->load();
    });
    connect(ts_progress, &ProgressWidget::questionChosen, this, [this](qint64 id) {
        chosenQuestion_ = id;
        accept();
    });
    // Called once here because no index change is signalled while building, so the first mode
    // would otherwise show nothing.
    cbb_modeChange();
}

void Tfrm_tj::cbb_modeChange() {
    const int mode = cbb_mode->currentIndex();
    // Cleared first, so a failed count leaves an empty table and chart rather than the previous
    // mode's.
    ds_tj->clear();
    chart_tj->setBars({});
    auto table = countQuestions(context_.db, mode);
    if (!context_.errors.show(table.status(), this)) return;
    // The bars are built before the table is moved into the model.
    chart_tj->setBars(firstLevelBars(table.value(), mode));
    ds_tj->setTable(std::move(table.value()));
    // Sized after the model holds the rows, so fitting sees the new contents.
    DBGridEh1->resizeColumnsToContents();
}

}  // namespace bramel
