/*
 * Builds and runs the exam dialog: a settings panel of spin boxes, a partial-credit box, time
 * limit, pass mark, scope radios and a chapter list, beside the history of handed-in exams shown
 * as a chart and a table. The constructor reads settings from the settings file, and they are
 * written back before an exam starts or a paper is exported. Changes to the spin boxes recompute
 * the total line. Starting, resuming and viewing each build an ExamSession and hand it to sit,
 * which shows an exam window through runPaper and then calls refresh to reload the unfinished exam
 * id and the history. historyIds_ mirrors the table rows, so a selected row maps to its exam id.
 */
#include "exam/ExamDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "exam/ExamHistoryChart.h"
#include "exam/ExamSession.h"
#include "exam/ExamWindow.h"
#include "exam/PaperDocument.h"
#include "exam/PaperDraw.h"
#include "exam/PaperView.h"
#include "settings/BankOutlines.h"
#include "settings/ChapterListBox.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

// Object names of the count and points spin boxes, in the same type order as kTypeNames and the
// counts and points arrays.
constexpr std::array<const char*, 4> kCountNames = {"Single", "Multi", "Judge", "Essay"};
constexpr std::array<const char*, 4> kPointsNames = {"SinglePoints", "MultiPoints", "JudgePoints", "EssayPoints"};

// The range starts at 0. For Minutes, 0 shows the special value text instead of a number.
QSpinBox* spin(const char* name, int most, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, most);
    return s;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With autoDefault off, no button of the dialog becomes the one that Enter presses while a
    // spin box has focus.
    b->setAutoDefault(false);
    return b;
}

// The local date and time of an exam's UTC start.
QString localTime(const std::string& utc) {
    // Expects ISO 8601 text with milliseconds. Text that does not parse is shown as stored instead
    // of being dropped.
    const QDateTime moment = QDateTime::fromString(qs(utc), Qt::ISODateWithMs);
    if (!moment.isValid()) return qs(utc);
    return moment.toLocalTime().toString("yyyy-MM-dd HH:mm");
}

}  // namespace

Tfrm_exam::Tfrm_exam(AppContext& context, const DisplaySettings& display, QWidget* parent)
    : QDialog(parent), context_(context), display_(display) {
    setObjectName("frm_exam");
    // By default the exam window runs modally, so sit only reaches refresh after the window
    // closes.
    runPaper = [](Tfrm_paper& window) { window.exec(); };
    setWindowTitle("模拟考试");
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout();
    outer->addLayout(columns, 1);

    auto* paper = new QGroupBox("试卷", this);
    auto* grid = new QGridLayout(paper);
    grid->addWidget(new QLabel("题型", paper), 0, 0);
    grid->addWidget(new QLabel("题数", paper), 0, 1);
    grid->addWidget(new QLabel("每题分值", paper), 0, 2);
    // Row 0 holds the headers, so type t goes to grid row t + 1. Both boxes of each type feed
    // updateTotal.
    for (size_t t = 0; t < 4; ++t) {
        const int row = static_cast<int>(t) + 1;
        grid->addWidget(new QLabel(kTypeNames[t], paper), row, 0);
        counts[t] = spin(kCountNames[t], 1000, paper);
        points[t] = spin(kPointsNames[t], 1000, paper);
        grid->addWidget(counts[t], row, 1);
        grid->addWidget(points[t], row, 2);
        connect(counts[t], &QSpinBox::valueChanged, this, &Tfrm_exam::updateTotal);
        connect(points[t], &QSpinBox::valueChanged, this, &Tfrm_exam::updateTotal);
    }
    HalfCredit = new QCheckBox("多选题少选得一半分（错选不得分）", paper);
    HalfCredit->setObjectName("HalfCredit");
    // Rows 1 to 4 hold the types, and the partial-credit box spans all three columns below them.
    grid->addWidget(HalfCredit, 5, 0, 1, 3);
    auto* form = new QFormLayout();
    Minutes = spin("Minutes", 1000, paper);
    Minutes->setSpecialValueText("不限时");
    Minutes->setSuffix(" 分钟");
    PassMark = spin("PassMark", 100000, paper);
    PassMark->setSuffix(" 分");
    form->addRow("考试时间", Minutes);
    form->addRow("及格分", PassMark);
    grid->addLayout(form, 6, 0, 1, 3);
    connect(PassMark, &QSpinBox::valueChanged, this, &Tfrm_exam::updateTotal);
    lbl_total = new QLabel(paper);
    lbl_total->setObjectName("lbl_total");
    lbl_total->setWordWrap(true);  // a warning after the totals must not widen the panel
    grid->addWidget(lbl_total, 7, 0, 1, 3);

    auto* scopeBox = new QGroupBox("范围", paper);
    auto* scopeRow = new QHBoxLayout(scopeBox);
    Scope = new QButtonGroup(this);
    Scope->setObjectName("Scope");
    // A button's id is its position in kExamScopeNames, which is the number stored as the
    // settings' scope.
    for (size_t i = 0; i < kExamScopeNames.size(); ++i) {
        auto* radio = new QRadioButton(kExamScopeNames[i], scopeBox);
        Scope->addButton(radio, static_cast<int>(i));
        scopeRow->addWidget(radio);
    }
    grid->addWidget(scopeBox, 8, 0, 1, 3);
    Chapters = new ChapterListBox("Chapters", paper);
    grid->addWidget(Chapters, 9, 0, 1, 3);
    // Only the chapter list's row stretches, so any extra height goes to it.
    grid->setRowStretch(9, 1);
    auto outlines = bankOutlines(context_.db);
    // When the bank yields no outlines, the chapter list is left as constructed.
    if (outlines) Chapters->setOutlines(*outlines);
    columns->addWidget(paper);

    auto* history = new QGroupBox("历次考试", this);
    auto* historyBox = new QVBoxLayout(history);
    chart = new ExamHistoryChart(history);
    historyBox->addWidget(chart);
    lst_history = new QTableWidget(0, 4, history);
    lst_history->setObjectName("lst_history");
    lst_history->setHorizontalHeaderLabels({"日期", "得分", "结果", "用时"});
    lst_history->verticalHeader()->hide();
    lst_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_history->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst_history->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_history->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    historyBox->addWidget(lst_history, 1);
    btn_view = button("btn_view", "查看", history);
    historyBox->addWidget(btn_view);
    columns->addWidget(history, 1);
    // btn_viewClick ignores the row and column of the double click and opens the current row.
    connect(lst_history, &QTableWidget::cellDoubleClicked, this, &Tfrm_exam::btn_viewClick);

    auto* bar = new QHBoxLayout();
    btn_start = button("btn_start", "开始考试", this);
    btn_resume = button("btn_resume", "继续上次考试", this);
    btn_paper = button("btn_paper", "导出试卷", this);
    btn_close = button("btn_close", "关闭", this);
    bar->addWidget(btn_start);
    bar->addWidget(btn_resume);
    bar->addWidget(btn_paper);
    bar->addStretch(1);
    bar->addWidget(btn_close);
    outer->addLayout(bar);
    connect(btn_start, &QPushButton::clicked, this, &Tfrm_exam::btn_startClick);
    connect(btn_resume, &QPushButton::clicked, this, &Tfrm_exam::btn_resumeClick);
    connect(btn_view, &QPushButton::clicked, this, &Tfrm_exam::btn_viewClick);
    connect(btn_paper, &QPushButton::clicked, this, &Tfrm_exam::btn_paperClick);
    // 关闭 only accepts the dialog. Settings changed since the last start or export are not written.
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);

    // Shows the stored settings, then loads the unfinished exam and the history.
    showSettings(readExamSettings(context_.settings.path()));
    refresh();
    resize(900, 560);
}

// Each setValue may fire updateTotal. The final call covers the case where no value changed. A
// stored scope with no matching button leaves the radios as they were.
void Tfrm_exam::showSettings(const ExamSettings& s) {
    for (size_t t = 0; t < 4; ++t) {
        counts[t]->setValue(s.counts[t]);
        points[t]->setValue(s.points[t]);
    }
    HalfCredit->setChecked(s.halfCredit);
    Minutes->setValue(s.minutes);
    PassMark->setValue(s.passMark);
    if (QAbstractButton* b = Scope->button(s.scope)) b->setChecked(true);
    Chapters->setCheckedChapters(s.chapters);
    updateTotal();
}

ExamSettings Tfrm_exam::settingsFromControls() const {
    // Starts from the stored file, so any setting this dialog has no control for keeps its stored
    // value when written back.
    ExamSettings s = readExamSettings(context_.settings.path());
    for (size_t t = 0; t < 4; ++t) {
        s.counts[t] = counts[t]->value();
        s.points[t] = points[t]->value();
    }
    s.halfCredit = HalfCredit->isChecked();
    s.minutes = Minutes->value();
    s.passMark = PassMark->value();
    // checkedId is -1 when no radio is checked, and that is clamped to scope 0.
    s.scope = std::max(0, Scope->checkedId());
    // Chapters starts as nullptr and is only created partway through the constructor, hence the
    // check.
    if (Chapters) s.chapters = Chapters->checkedChapters();
    return s;
}

void Tfrm_exam::updateTotal() {
    const ExamSettings s = settingsFromControls();
    QString text = QString("共 %1 题，满分 %2 分").arg(s.questionCount()).arg(s.fullMarks());
    // The pass mark outlives a smaller paper: say so before an exam that nobody can pass.
    const bool unpassable = s.passMark > s.fullMarks();
    if (unpassable) text += "\n及格分高于满分，这张试卷无法及格";
    lbl_total->setText(text);
    lbl_total->setStyleSheet(unpassable ? "color: #c00000;" : "");
}

bool Tfrm_exam::saveSettings() {
    // Callers go on only when this returns true, that is, when errors.show accepted the write's
    // status.
    return context_.errors.show(writeExamSettings(context_.settings.path(), settingsFromControls()), this);
}

void Tfrm_exam::refresh() {
    // A failed lookup counts as no unfinished exam. An id of 0 also means none, and the resume
    // button is disabled for it.
    auto unfinished = ExamSession::unfinishedExam(context_.db);
    unfinished_ = unfinished ? *unfinished : 0;
    btn_resume->setEnabled(unfinished_ != 0);
    auto exams = ExamSession::history(context_.db);
    // On a history error the table and chart keep their old contents.
    if (!context_.errors.show(exams.ok() ? Status::Ok() : exams.status(), this)) return;
    historyIds_.clear();
    lst_history->setRowCount(static_cast<int>(exams->size()));
    // The latest first in the list; the chart runs from the oldest.
    for (size_t i = 0; i < exams->size(); ++i) {
        // Row i takes element size - 1 - i, so with 3 exams row 0 shows the third, the latest.
        const ExamSummary& e = (*exams)[exams->size() - 1 - i];
        historyIds_.push_back(e.id);
        const int row = static_cast<int>(i);
        const QString cells[] = {localTime(e.started), qs(pointsText(e.score) + " / " + pointsText(e.fullMarks)),
                                 e.passed() ? "及格" : "不及格", qs(clockText(e.usedMillis))};
        for (int c = 0; c < 4; ++c) lst_history->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    btn_view->setEnabled(!historyIds_.empty());
    // The vector is moved into the chart after the table has read it, so exams must not be used
    // after this line.
    chart->setExams(std::move(*exams));
}

void Tfrm_exam::sit(std::unique_ptr<ExamSession> session) {
    // The window lives on the stack and takes the session. Afterwards the exam may have been
    // handed in or left open, so the list and the resume button are reloaded.
    Tfrm_paper window(context_, std::move(session), display_, this);
    runPaper(window);
    refresh();
}

void Tfrm_exam::btn_startClick() {
    // Settings are saved before any check, so even a paper that fails to draw keeps the new
    // settings.
    if (!saveSettings()) return;
    const ExamSettings s = settingsFromControls();
    if (s.questionCount() == 0) {
        context_.prompter.inform(this, "试卷里没有题目：请至少给一种题型设定题数。", "模拟考试");
        return;
    }
    // The paper is drawn before the unfinished exam is discarded, so a draw that fails leaves the
    // old exam resumable.
    auto paper = drawPaper(context_.db, s, newPaperSeed(), display_);
    if (!paper) {
        // Before anything starts: how many questions there are of each type short.
        context_.prompter.inform(this, qs(paper.message()), "模拟考试");
        return;
    }
    // Only one unfinished exam is kept: starting another one discards it, but only after the user
    // confirms.
    if (unfinished_ != 0) {
        if (!context_.prompter.confirm(this, "警告", "上次考试还没有交卷。开始新的考试将放弃它，确定吗？",
                                       Prompter::Buttons::YesNo, false))
            return;
        if (!context_.errors.show(ExamSession::discard(context_.db, unfinished_), this)) return;
    }
    // If begin fails, nothing is sat and the dialog stays as it was.
    auto session = ExamSession::begin(context_.db, *paper, s);
    if (!context_.errors.show(session.ok() ? Status::Ok() : session.status(), this)) return;
    sit(std::move(*session));
}

void Tfrm_exam::btn_resumeClick() {
    // Guards against a click arriving after the unfinished exam is gone. The button is disabled in
    // that case.
    if (unfinished_ == 0) return;
    auto session = ExamSession::load(context_.db, unfinished_);
    if (!context_.errors.show(session.ok() ? Status::Ok() : session.status(), this)) return;
    sit(std::move(*session));
}

void Tfrm_exam::btn_viewClick() {
    // With no selection, the first row opens, which is the latest exam. An empty table returns at
    // the bound check below.
    const int row = lst_history->currentRow() >= 0 ? lst_history->currentRow() : 0;
    if (row >= static_cast<int>(historyIds_.size())) return;
    auto session = ExamSession::load(context_.db, historyIds_[static_cast<size_t>(row)]);
    if (!context_.errors.show(session.ok() ? Status::Ok() : session.status(), this)) return;
    // A handed-in exam opens through the same window as a running one.
    sit(std::move(*session));
}

void Tfrm_exam::btn_paperClick() {
    if (!saveSettings()) return;
    // The suggested file sits next to the settings file and is named by the current local time.
    const QString folder = QFileInfo(QString::fromStdString(context_.settings.path())).absolutePath();
    const QString suggested =
        QDir(folder).filePath("试卷-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".docx");
    QString path = context_.prompter.saveFileName(this, "导出试卷", "Word 文档 (*.docx)", suggested);
    if (path.isEmpty()) return;
    // Adds the extension only when the chosen name lacks it, ignoring case, so a name ending in
    // .DOCX is kept as it is.
    if (!path.endsWith(".docx", Qt::CaseInsensitive)) path += ".docx";
    // The seed is taken here so that the message below can report it.
    const std::uint64_t seed = newPaperSeed();
    auto paper = exportPaper(context_.db, settingsFromControls(), context_.settings, seed, us(path));
    if (!paper) {
        context_.prompter.inform(this, qs(paper.message()), "导出试卷");
        return;
    }
    context_.prompter.inform(this,
                             QString("已把 %1 道题的试卷写到 %2（种子 %3）。")
                                 .arg(paper->questions.size())
                                 .arg(path)
                                 .arg(QString::number(seed)),
                             "导出试卷");
    // The prompter lives as long as the program; the dialog may be gone when a viewer fails.
    Prompter* prompter = &context_.prompter;
    // An empty opener skips opening. The opener's failure reasons go through the prompter with no
    // parent window.
    if (openDocument)
        openDocument(path, [prompter](const QString& reason) { prompter->inform(nullptr, reason, "导出试卷"); });
}

}  // namespace bramel
