/*
 * Builds the progress page: two DayCharts, a class table that can be grouped by type or by
 * outline, and a table of the most missed questions with a button to go to one. load reads the
 * answers per day, draws them and sets standingDue_; the event filter on chart_days catches that
 * chart's next paint and queues loadStanding through a zero timer, so the heavier counting runs
 * only once the days are on screen. loadStanding fills report_ and the remaining widgets and sets
 * complete_. Choosing a missed question emits the id kept in its first cell.
 */
#include "bank/ProgressWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include "bank/DayChart.h"
#include "memory/LocalCalendar.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

constexpr int kDaysHeight = 150;
constexpr int kDueHeight = 105;
// Stems longer than this many characters are cut and end in "…"; the full stem goes into the
// tooltip.
constexpr int kStemChars = 60;

// "12-13" of a local day.
QString shortDate(std::int64_t day) { return qs(memory::dayText(day)).mid(5); }

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QString swatch(const QColor& colour, const char* text) {
    // Rich text for the legend: a square in the colour's #rrggbb name, then the label.
    return QString("<span style=\"color:%1\">■</span> %2").arg(colour.name(), text);
}

QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A read-only table that selects one whole row at a time; each row is the font's height plus 6
// pixels.
QTableWidget* table(const QStringList& headers, const char* name, QWidget* parent) {
    auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

}  // namespace

ProgressWidget::ProgressWidget(AppContext& context, int masterCount, QWidget* parent)
    : QWidget(parent), context_(context), masterCount_(masterCount) {
    setObjectName("ts_progress");
    auto* layout = new QVBoxLayout(this);

    auto* daysHead = new QHBoxLayout;
    daysHead->addWidget(caption("近 30 天", this));
    auto* legend = new QLabel(swatch(DayChart::kBars, "答题数") + "&nbsp;&nbsp;" + swatch(DayChart::kLine, "正确率"), this);
    daysHead->addWidget(legend);
    daysHead->addStretch(1);
    layout->addLayout(daysHead);
    chart_days = new DayChart(this);
    chart_days->setObjectName("chart_days");
    chart_days->setFixedHeight(kDaysHeight);
    layout->addWidget(chart_days);

    layout->addWidget(caption("未来 30 天到期复习", this));
    chart_due = new DayChart(this);
    chart_due->setObjectName("chart_due");
    chart_due->setFixedHeight(kDueHeight);
    layout->addWidget(chart_due);

    auto* bottom = new QHBoxLayout;
    auto* classes = new QVBoxLayout;
    cbb_group = new QComboBox(this);
    cbb_group->setObjectName("cbb_group");
    cbb_group->addItems({"按题型", "按纲要"});
    auto* classesHead = new QHBoxLayout;
    classesHead->addWidget(caption("掌握情况", this));
    classesHead->addWidget(cbb_group);
    classesHead->addStretch(1);
    classes->addLayout(classesHead);
    QStringList classHeaders{"题型"};
    for (const char* name : kProgressClassNames) classHeaders << name;
    classHeaders << "合计";
    grid_classes = table(classHeaders, "grid_classes", this);
    classes->addWidget(grid_classes);
    bottom->addLayout(classes, 1);

    auto* missed = new QVBoxLayout;
    auto* missedHead = new QHBoxLayout;
    missedHead->addWidget(caption(QString("最常答错的 %1 题").arg(kMostMissedShown), this));
    missedHead->addStretch(1);
    btn_goto = new QPushButton("在题库中查看", this);
    btn_goto->setObjectName("btn_goto");
    btn_goto->setEnabled(false);
    missedHead->addWidget(btn_goto);
    missed->addLayout(missedHead);
    grid_missed = table({"题干", "答错", "上次"}, "grid_missed", this);
    grid_missed->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    missed->addWidget(grid_missed);
    bottom->addLayout(missed, 1);
    layout->addLayout(bottom, 1);

    // Switching the grouping only redraws from report_; the database is not read again.
    connect(cbb_group, &QComboBox::currentIndexChanged, this, &ProgressWidget::showClasses);
    // The button is enabled only while a row of grid_missed is current.
    connect(grid_missed, &QTableWidget::itemSelectionChanged, this,
            [this] { btn_goto->setEnabled(grid_missed->currentRow() >= 0); });
    connect(grid_missed, &QTableWidget::cellActivated, this, &ProgressWidget::chooseCurrent);
    connect(btn_goto, &QPushButton::clicked, this, &ProgressWidget::chooseCurrent);
    // Without this filter the standing would never be read after load.
    chart_days->installEventFilter(this);
}

// complete_ is cleared before any read, so complete() stays false until loadStanding succeeds;
// today_ is kept so that both halves count as of the same day.
void ProgressWidget::load() {
    loaded_ = true;
    complete_ = false;
    today_ = memory::LocalCalendar().today();
    auto answered = loadDayAnswers(context_.db, today_);
    if (!context_.errors.show(answered.status(), this)) return;
    // Cleared so that loadStanding, which appends to the class lists, starts from empty ones.
    report_ = ProgressReport();
    report_.answered = std::move(*answered);

    std::vector<DayChart::Day> days;
    for (const DayAnswers& d : report_.answered) {
        DayChart::Day shown{shortDate(d.day), static_cast<double>(d.answers), std::nullopt};
        // A day without answers gets no line point rather than an accuracy of 0.
        if (d.answers > 0) shown.line = d.accuracy();
        days.push_back(shown);
    }
    chart_days->setDays(std::move(days), DayChart::kBars, true);
    // The flag is set before update() schedules the paint the filter watches for.
    standingDue_ = true;
    chart_days->update();
}

bool ProgressWidget::eventFilter(QObject* watched, QEvent* event) {
    // Reacts only to the first paint after load, and the flag is cleared before queuing, so later
    // repaints do not count again.
    if (watched == chart_days && event->type() == QEvent::Paint && standingDue_) {
        standingDue_ = false;
        // A zero-delay single shot runs after the current paint event has returned, letting the
        // frame reach the screen first.
        QTimer::singleShot(0, this, &ProgressWidget::loadStanding);
    }
    return QWidget::eventFilter(watched, event);
}

void ProgressWidget::loadStanding() {
    // On failure the error is shown and complete_ stays false; report_ may then hold only part of
    // the standing.
    if (Status s = bramel::loadStanding(context_.db, masterCount_, today_, report_); !context_.errors.show(s, this))
        return;
    std::vector<DayChart::Day> due;
    for (const DueDay& d : report_.due) due.push_back({shortDate(d.day), static_cast<double>(d.due), std::nullopt});
    chart_due->setDays(std::move(due), QColor(251, 140, 0), false);

    showClasses();

    grid_missed->setRowCount(static_cast<int>(report_.mostMissed.size()));
    for (int r = 0; r < grid_missed->rowCount(); ++r) {
        const MissedQuestion& q = report_.mostMissed[static_cast<size_t>(r)];
        QString stem = qs(q.stem).simplified();
        // simplified() folds runs of whitespace into single spaces before the cut at kStemChars.
        auto* item = cell(stem.length() > kStemChars ? stem.left(kStemChars) + "…" : stem, false);
        item->setToolTip(qs(q.stem));
        // The question id is kept under Qt::UserRole for chooseCurrent to read back.
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(q.id));
        grid_missed->setItem(r, 0, item);
        grid_missed->setItem(r, 1, cell(QString::number(q.misses), true));
        grid_missed->setItem(r, 2, cell(qs(q.lastDate), false));
    }
    // The stem column stretches; the counts and dates only take the width of their contents.
    grid_missed->resizeColumnToContents(1);
    grid_missed->resizeColumnToContents(2);
    complete_ = true;
}

void ProgressWidget::showClasses() {
    const bool byType = cbb_group->currentIndex() == 0;
    const std::vector<ClassCounts>& groups = byType ? report_.byType : report_.byOutline;
    // The first header changes with the grouping; the new item replaces the one set before.
    grid_classes->setHorizontalHeaderItem(0, new QTableWidgetItem(byType ? "题型" : "纲要"));
    grid_classes->setRowCount(static_cast<int>(groups.size()));
    for (int r = 0; r < grid_classes->rowCount(); ++r) {
        const ClassCounts& g = groups[static_cast<size_t>(r)];
        // An empty label, an outline of none, is shown as （无纲要）.
        grid_classes->setItem(r, 0, cell(g.label.empty() ? QString("（无纲要）") : qs(g.label), false));
        for (int c = 0; c < kProgressClassCount; ++c)
            grid_classes->setItem(r, c + 1, cell(QString::number(g.counts[static_cast<size_t>(c)]), true));
        grid_classes->setItem(r, kProgressClassCount + 1, cell(QString::number(g.total()), true));
    }
    grid_classes->resizeColumnsToContents();
}

// With no current row, currentRow() is -1, item() returns null and nothing is emitted.
void ProgressWidget::chooseCurrent() {
    const QTableWidgetItem* item = grid_missed->item(grid_missed->currentRow(), 0);
    if (item) emit questionChosen(item->data(Qt::UserRole).toLongLong());
}

}  // namespace bramel
