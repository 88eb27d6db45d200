/*
 * A maximised dialog that shows the bank in a filtered, sortable grid backed by BankGridModel, and
 * runs imports, exports, edits, statistics and maintenance commands. Each change of the filter box
 * reopens the model, and the model's reset signal refreshes the count label and selects the first
 * row. Maintenance commands go through runCommand, which takes each command's question and grid
 * handling from BankMaintenance. Import and export mark the window busy, which disables input and
 * blocks closing until a scope guard clears the flag. The count label is kept under the 题干 column
 * whenever a panel or section resizes or the grid scrolls.
 */
#include "bank/BankWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include "bank/BankGridModel.h"
#include "bank/ImportPreviewDialog.h"
#include "bank/Importer.h"
#include "bank/QuestionEditDialog.h"
#include "bank/StatisticsWindow.h"
#include "memory/AnswerHistory.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

// Put back as the title after an import, whose progress writes a running number into the title.
constexpr const char* kCaption = "题库管理";
// What the import reads first, every file second: a bank is never offered to it among
// the workbooks.
constexpr const char* kImportFilter =
    "题库文件 (*.xlsx *.xls *.ods *.csv *.tsv *.txt *.docx *.odt *.doc);;所有文件 (*)";
// Qt's form of the save dialog's two entries "XLS|*.xls" and "XLSX|*.xlsx".
constexpr const char* kXlsFilter = "XLS (*.xls)";
constexpr const char* kXlsxFilter = "XLSX (*.xlsx)";
// The filter picked in the save dialog is compared with these two texts to choose the file type.
const QString kExportFilter = QString(kXlsFilter) + ";;" + kXlsxFilter;
// Below this many rows an export ends before a bar would be seen.
constexpr int kExportProgressRows = 3000;
// The fixed heights and button size decide the centring below; for example, a 20-pixel bar sits at
// y = (76 − 20) / 2 = 28.
constexpr int kFooterHeight = 26;
constexpr int kBottomHeight = 76;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 46;

// Gives each action an object name equal to its member's name.
QAction* menuEntry(QMenu* menu, const char* name, const QString& caption) {
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

QMenu* popupMenu(const char* name, QWidget* parent) {
    auto* m = new QMenu(parent);
    m->setObjectName(name);
    return m;
}

}  // namespace

Tfrm_grid::Tfrm_grid(AppContext& context, const DisplaySettings& settings, QWidget* parent)
    : QDialog(parent), context_(context), settings_(settings) {
    setObjectName("frm_grid");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Set before maximising, so 1000×700 is the size the window returns to when it is restored.
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    edt1 = new QLineEdit(this);
    edt1->setObjectName("edt1");
    edt1->setPlaceholderText("输入内容以过滤");
    layout->addWidget(edt1);

    // Parented to the dialog, so it is deleted with the dialog.
    model_ = new BankGridModel(context_.db, this);
    GridMain = new QTableView(this);
    GridMain->setObjectName("GridMain");
    GridMain->setModel(model_);
    GridMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridMain->setSelectionMode(QAbstractItemView::SingleSelection);
    GridMain->setWordWrap(false);
    GridMain->verticalHeader()->hide();
    QHeaderView* header = GridMain->horizontalHeader();
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    // A click on a header sorts by that column, a second the other way, a third back to
    // the order of import.
    header->setSortIndicatorShown(true);
    header->setSortIndicatorClearable(true);
    // The indicator starts cleared; the model treats column -1 as id order, the order of import.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    GridMain->setSortingEnabled(true);
    // One width per Column, in enum order: 13 entries, matching kColumnCount.
    const int widths[BankGridModel::kColumnCount] = {380, 70, 220, 110, 110, 110, 110, 110, 110, 50, 50, 60, 140};
    for (int c = 0; c < BankGridModel::kColumnCount; ++c) GridMain->setColumnWidth(c, widths[c]);
    layout->addWidget(GridMain, 1);

    pnl_footer = new QWidget(this);
    pnl_footer->setObjectName("pnl_footer");
    pnl_footer->setFixedHeight(kFooterHeight);
    // The label is outside any layout; placeCount sets its geometry.
    lbl_count = new QLabel(pnl_footer);
    lbl_count->setObjectName("lbl_count");
    lbl_count->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lbl_count->setAlignment(Qt::AlignCenter);
    layout->addWidget(pnl_footer);

    pnl_bottom = new QWidget(this);
    pnl_bottom->setObjectName("pnl_bottom");
    pnl_bottom->setFixedHeight(kBottomHeight);
    layout->addWidget(pnl_bottom);
    pb_import = new QProgressBar(pnl_bottom);
    pb_import->setObjectName("pb_import");
    pb_import->setRange(0, 0);  // the number of rows is known only at the end
    pb_import->setGeometry(12, (kBottomHeight - 20) / 2, 180, 20);
    pb_import->hide();
    // Shares the import bar's place; runExport hides the import bar so that only one bar shows.
    pb_export = new QProgressBar(pnl_bottom);
    pb_export->setObjectName("pb_export");
    pb_export->setGeometry(12, (kBottomHeight - 20) / 2, 180, 20);
    pb_export->hide();

    // Outside the bottom panel's layout; FormResize centres it.
    pnl_btns = new QWidget(pnl_bottom);
    pnl_btns->setObjectName("pnl_btns");
    auto* row = new QHBoxLayout(pnl_btns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto button = [this, row](const char* name, const QString& caption, QMenu* menu) {
        auto* b = new QPushButton(caption, pnl_btns);
        b->setObjectName(name);
        b->setFont(QFont("华文中宋", 15));
        b->setFixedSize(kButtonWidth, kButtonHeight);
        if (menu) b->setMenu(menu);
        row->addWidget(b);
        return b;
    };
    pm_del = popupMenu("pm_del", this);
    Pm_Clear = popupMenu("Pm_Clear", this);
    Pm_Exp = popupMenu("Pm_Exp", this);
    btn_imp_xls = button("btn_imp_xls", "导入", nullptr);
    btn_add = button("btn_add", "新增", nullptr);
    btn_edit = button("btn_edit", "编辑", nullptr);
    btn_tj = button("btn_tj", "统计", nullptr);
    btn_Clear = button("btn_Clear", "清空", nullptr);
    RzMenuButton1 = button("RzMenuButton1", "清除", Pm_Clear);
    btn_Delete = button("btn_Delete", "删除", pm_del);
    btn_Exp = button("btn_Exp", "导出", Pm_Exp);
    // Fixed once all eight buttons are in the row: 8 × 110 + 7 × 12 = 964 pixels wide and 46 high.
    pnl_btns->setFixedSize(pnl_btns->sizeHint());

    n_delCur = menuEntry(pm_del, "n_delCur", "当前记录");
    del_type3 = menuEntry(pm_del, "del_type3", "问答题");
    N1 = menuEntry(Pm_Clear, "N1", "刷题记录");
    N2 = menuEntry(Pm_Clear, "N2", "收藏");
    N3 = menuEntry(Pm_Clear, "N3", "标记");
    N4 = menuEntry(Pm_Clear, "N4", "选项前导字符");
    N5 = menuEntry(Pm_Clear, "N5", "答题历史");
    N_expGrid = menuEntry(Pm_Exp, "N_expGrid", "表格");
    N_exp_template = menuEntry(Pm_Exp, "N_exp_template", "导入模板");
    N7 = Pm_Exp->addSeparator();
    N7->setObjectName("N7");
    N_Errorjudgment = menuEntry(Pm_Exp, "N_Errorjudgment", "仅选项错误判断题");
    N_RightJudgment = menuEntry(Pm_Exp, "N_RightJudgment", "仅选项正确判断题");
    N_ABCDEF = menuEntry(Pm_Exp, "N_ABCDEF", "全选多选题");
    N_UpdateABCDEF = menuEntry(Pm_Exp, "N_UpdateABCDEF", "更新全选标识");

    connect(edt1, &QLineEdit::textChanged, this, &Tfrm_grid::edt1Change);
    connect(btn_imp_xls, &QPushButton::clicked, this, &Tfrm_grid::btn_imp_xlsClick);
    connect(btn_add, &QPushButton::clicked, this, &Tfrm_grid::btn_addClick);
    connect(btn_edit, &QPushButton::clicked, this, &Tfrm_grid::btn_editClick);
    connect(GridMain, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) editQuestion(model_->idAt(index.row()));
    });
    connect(btn_tj, &QPushButton::clicked, this, &Tfrm_grid::btn_tjClick);
    connect(btn_Clear, &QPushButton::clicked, this, &Tfrm_grid::btn_ClearClick);
    connect(n_delCur, &QAction::triggered, this, &Tfrm_grid::btn_DeleteClick);
    connect(del_type3, &QAction::triggered, this, &Tfrm_grid::del_type3Click);
    // The tags 1, 2 and 3 on N1, N2 and N3 select the cases of N1Click.
    int tag = 1;
    for (QAction* a : {N1, N2, N3}) {
        a->setData(tag++);
        connect(a, &QAction::triggered, this, [this, a] { N1Click(a->data().toInt()); });
    }
    connect(N4, &QAction::triggered, this, &Tfrm_grid::N4Click);
    connect(N5, &QAction::triggered, this, &Tfrm_grid::N5Click);
    connect(N_UpdateABCDEF, &QAction::triggered, this, &Tfrm_grid::N_UpdateABCDEFClick);
    connect(N_expGrid, &QAction::triggered, this, &Tfrm_grid::N_expGridClick);
    connect(N_exp_template, &QAction::triggered, this, &Tfrm_grid::N_exp_templateClick);
    connect(N_Errorjudgment, &QAction::triggered, this, &Tfrm_grid::N_ErrorjudgmentClick);
    connect(N_RightJudgment, &QAction::triggered, this, &Tfrm_grid::N_RightJudgmentClick);
    connect(N_ABCDEF, &QAction::triggered, this, &Tfrm_grid::N_ABCDEFClick);

    // endResetModel emits this after each open, reopen and close, so the count and the current row
    // follow every one of them.
    connect(model_, &BankGridModel::modelReset, this, &Tfrm_grid::gridOpened);
    // Failures are shown with this dialog as parent, once per opening of the model.
    connect(
        model_, &BankGridModel::readFailed, this,
        [this](const QString& message) { context_.errors.show(Status::Error(us(message)), this); },
        Qt::QueuedConnection);
    // Resizing the 题干 column or scrolling sideways moves the count label along with the column.
    connect(header, &QHeaderView::sectionResized, this, &Tfrm_grid::placeCount);
    connect(GridMain->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Tfrm_grid::placeCount);

    pnl_bottom->installEventFilter(this);
    pnl_footer->installEventFilter(this);

    // The first opening is unfiltered; a failure shows in the error box and leaves the grid empty.
    showGridStatus(model_->open(""));
}

// Each keystroke reopens the grid, which recounts the matches and drops the ids and pages already
// read.
void Tfrm_grid::edt1Change() { showGridStatus(model_->open(us(edt1->text()))); }

void Tfrm_grid::btn_addClick() { editQuestion(0); }

void Tfrm_grid::btn_editClick() {
    const std::int64_t id = model_->idAt(GridMain->currentIndex().row());
    if (id != 0) editQuestion(id);  // an empty grid has no current question
}

void Tfrm_grid::editQuestion(std::int64_t id) {
    // A new question starts with the type and outline of the current one.
    QuestionDraft like;
    // Only a new question copies the current question as its starting draft; if the current one
    // cannot be loaded, the draft stays default.
    if (const std::int64_t current = model_->idAt(GridMain->currentIndex().row()); id == 0 && current != 0) {
        if (auto stored = loadQuestion(context_.db, current)) like = *stored;
    }
    Tfrm_edit dialog(context_, id, like, settings_.rightWord, settings_.wrongWord, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The row is taken before reopening, because the reset moves the current row to 0.
    const int row = GridMain->currentIndex().row();
    showGridStatus(model_->reopen());
    // The check is needed because the grid can shrink, for example when the edited question no
    // longer matches the filter.
    if (id != 0 && row >= 0 && row < model_->rowCount()) GridMain->setCurrentIndex(model_->index(row, BankGridModel::col_tm));
}

void Tfrm_grid::btn_tjClick() {
    Tfrm_tj window(context_, this);
    window.exec();
    // 0 means no question was chosen in the statistics window.
    if (window.chosenQuestion() != 0) showQuestion(window.chosenQuestion());
}

bool Tfrm_grid::showQuestion(std::int64_t id) {
    int row = model_->rowOf(id);
    // Clearing the box emits textChanged straight away, and edt1Change reopens the grid unfiltered
    // before the second search runs.
    if (row < 0 && !model_->filter().empty()) {
        edt1->clear();  // reopens the grid unfiltered
        row = model_->rowOf(id);
    }
    // Still false when even the unfiltered grid does not show the question.
    if (row < 0) return false;
    const QModelIndex index = model_->index(row, BankGridModel::col_tm);
    GridMain->setCurrentIndex(index);
    GridMain->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

void Tfrm_grid::btn_ClearClick() { runCommand(BankCommand::EmptyBank); }

void Tfrm_grid::btn_DeleteClick() {
    const std::int64_t id = model_->idAt(GridMain->currentIndex().row());
    if (id == 0) return;  // an empty grid has no current record
    runCommand(BankCommand::DeleteCurrent, id);
}

void Tfrm_grid::del_type3Click() { runCommand(BankCommand::DeleteEssays); }

// The tag comes from the action's data set in the constructor; any other value does nothing.
void Tfrm_grid::N1Click(int tag) {
    switch (tag) {
    case 1: runCommand(BankCommand::ClearDrillRecord); break;
    case 2: runCommand(BankCommand::ClearFavourites); break;
    case 3: runCommand(BankCommand::ClearMarks); break;
    default: break;
    }
}

void Tfrm_grid::N4Click() { runCommand(BankCommand::StripOptionPrefixes); }

void Tfrm_grid::N5Click() {
    // The answers are counted first, so the question can name the number; if counting fails, the
    // error is shown and nothing is cleared.
    auto answers = memory::answerCount(context_.db);
    if (!context_.errors.show(answers.status(), this)) return;
    if (!context_.prompter.confirm(this, kWarningTitle, qs(BankMaintenance::answerHistoryConfirmation(*answers)),
                                   Prompter::Buttons::OkCancel, true))
        return;
    runCommand(BankCommand::ClearAnswerHistory);
}

void Tfrm_grid::N_UpdateABCDEFClick() { runCommand(BankCommand::UpdateOptionCounts); }

void Tfrm_grid::btn_imp_xlsClick() {
    // An empty path means the file dialog was cancelled.
    const QString path = context_.prompter.openFileName(this, QString(), kImportFilter);
    if (path.isEmpty()) return;
    // The file is read once, in the preview; what it shows is what is written.
    Tfrm_imp preview(context_, us(path), settings_.rightWord, settings_.wrongWord, this);
    if (preview.exec() != QDialog::Accepted) return;
    ImportOptions options = preview.choice();
    // Processing events keeps the title and window painted; setBusy has already disabled the
    // controls and blocks closing, so those events cannot start another command.
    options.progress = [this](int runningNumber) {
        setWindowTitle(QString::number(runningNumber));
        QCoreApplication::processEvents();
    };
    // With the model closed it shows no rows, so painting during the import never reads the bank.
    model_->close();
    ImportReport report;
    {
        // The window must take input again however the import ends.
        struct BusyWhileImporting {
            Tfrm_grid* window;
            ~BusyWhileImporting() { window->setBusy(false); }
        } busy{this};
        setBusy(true);
        // If applyImport throws, the guard still clears the busy state before the exception leaves
        // the slot.
        report = applyImport(context_.db, preview.plan(), options);
    }
    // The report is shown whether the import succeeded or failed; the grid then reopens with its
    // filter and order, and the title is restored.
    context_.prompter.inform(this, qs(report.message()));
    showGridStatus(model_->reopen());
    setWindowTitle(kCaption);
}

void Tfrm_grid::N_expGridClick() { runExport(ExportKind::Grid); }

void Tfrm_grid::N_exp_templateClick() { runExport(ExportKind::Template); }

void Tfrm_grid::N_ErrorjudgmentClick() { runExport(ExportKind::FalseJudgements); }

void Tfrm_grid::N_RightJudgmentClick() { runExport(ExportKind::TrueJudgements); }

void Tfrm_grid::N_ABCDEFClick() { runExport(ExportKind::AllOptionsChoice); }

void Tfrm_grid::runExport(ExportKind kind) {
    QString filter;
    // filter receives the name filter picked in the dialog, which decides the file type below.
    const QString path = context_.prompter.saveFileName(this, QString(), kExportFilter, QString(), &filter);
    if (path.isEmpty()) return;
    ExportRequest request;
    request.kind = kind;
    request.fileName = us(path);
    // Any other filter gives ChosenType::None.
    request.chosenType = filter == kXlsxFilter ? ChosenType::Xlsx : filter == kXlsFilter ? ChosenType::Xls : ChosenType::None;
    // The model's filter, not the box's text: after a command that reopens unfiltered the two
    // differ, and the export follows what the grid shows.
    request.gridFilter = model_->filter();
    request.rightWord = settings_.rightWord;
    request.wrongWord = settings_.wrongWord;
    request.progress = [this](int done, int total) {
        // Short exports never show the bar; for example, a total of 2500 returns here at once.
        if (total < kExportProgressRows) return;
        pb_export->setRange(0, total);
        pb_export->setValue(done);
        pb_export->show();
        QCoreApplication::processEvents();
    };
    Result<int> written = 0;
    {
        struct BusyWhileExporting {
            Tfrm_grid* window;
            ~BusyWhileExporting() {
                window->setBusy(false);
                window->pb_export->hide();
            }
        } busy{this};
        setBusy(true);
        // setBusy has just shown the import bar in the same place.
        pb_import->hide();  // the export shows its own bar, and only for long exports
        written = exportSheet(context_.db, request);
    }
    // A failed export stops here, after its error is shown; the success message appears only when
    // the export worked.
    if (!context_.errors.show(written.status(), this)) return;
    context_.prompter.inform(this, kExported);
}

void Tfrm_grid::setBusy(bool busy) {
    // busy_ is read by reject and closeEvent to keep the window open during an import or export.
    busy_ = busy;
    for (QWidget* w : {static_cast<QWidget*>(edt1), static_cast<QWidget*>(GridMain), pnl_btns}) w->setEnabled(!busy);
    // The import bar's 0..0 range shows an indefinite busy bar.
    pb_import->setVisible(busy);
}

void Tfrm_grid::runCommand(BankCommand command, std::int64_t currentId) {
    const BankCommandRule& rule = BankMaintenance::rule(command);
    if (rule.confirmation &&
        !context_.prompter.confirm(this, kWarningTitle, rule.confirmation, Prompter::Buttons::OkCancel, true))
        return;
    // A clearing command asks a second Yes/No question, built from the bank, which defaults to No;
    // a failure to build it shows the error and stops.
    if (rule.clears) {
        const Result<std::string> question = BankMaintenance::clearingQuestion(context_.db, command);
        if (!context_.errors.show(question.status(), this)) return;
        if (!context_.prompter.confirm(this, kWarningTitle, qs(*question), Prompter::Buttons::YesNo, false)) return;
    }
    // The model is closed before its rows are changed under it.
    if (rule.gridAfter != GridAfter::Unchanged) model_->close();
    // A failed statement ends the command: the grid stays closed until the next
    // command or filter change opens it.
    if (!context_.errors.show(BankMaintenance::run(context_.db, command, currentId), this)) return;
    if (rule.gridAfter == GridAfter::Reopen) showGridStatus(model_->reopen());
    // Opens with an empty filter directly, not by clearing the box, so edt1Change does not fire
    // and the box keeps its text.
    if (rule.gridAfter == GridAfter::ReopenUnfiltered) showGridStatus(model_->open(""));
    // The message comes only after a successful run and after the grid has reopened.
    if (rule.message) context_.prompter.inform(this, rule.message);
}

void Tfrm_grid::showGridStatus(const Status& status) { context_.errors.show(status, this); }

void Tfrm_grid::gridOpened() {
    lbl_count->setText(QString::number(model_->recordCount()));
    // An empty grid gets no current index, so the edit and delete buttons find id 0 and do
    // nothing.
    if (model_->recordCount() > 0) GridMain->setCurrentIndex(model_->index(0, BankGridModel::col_tm));
}

void Tfrm_grid::reject() {
    // Escape does nothing while busy.
    if (!busy_) QDialog::reject();
}

void Tfrm_grid::closeEvent(QCloseEvent* event) {
    // The title-bar close is likewise ignored while busy.
    if (busy_) event->ignore();
    else QDialog::closeEvent(event);
}

bool Tfrm_grid::eventFilter(QObject* watched, QEvent* event) {
    // The panels get their sizes from the layout, which may settle after the window's
    // own resize.
    if (event->type() == QEvent::Resize) {
        if (watched == pnl_bottom) FormResize();
        if (watched == pnl_footer) placeCount();
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_grid::FormResize() {
    // Centres the button row; for example, a bottom panel 1200 wide gives x = (1200 − 964) / 2 =
    // 118 and y = (76 − 46) / 2 = 15.
    pnl_btns->move((pnl_bottom->width() - pnl_btns->width()) / 2, (pnl_bottom->height() - pnl_btns->height()) / 2);
    placeCount();
}

void Tfrm_grid::placeCount() {
    const QHeaderView* header = GridMain->horizontalHeader();
    const QPoint inViewport(header->sectionViewportPosition(BankGridModel::col_tm), 0);
    // The column's position in the viewport is mapped through window coordinates into the footer,
    // so the label lines up with the column even after sideways scrolling; scrolled far enough, x
    // becomes negative and the label is partly hidden.
    const QPoint at = pnl_footer->mapFrom(this, GridMain->viewport()->mapTo(this, inViewport));
    lbl_count->setGeometry(at.x(), 0, header->sectionSize(BankGridModel::col_tm), pnl_footer->height());
}

}  // namespace bramel
