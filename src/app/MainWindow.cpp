#include "app/MainWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AboutWindow.h"
#include "bank/BankWindow.h"
#include "drill/DrillPanel.h"
#include "exam/ExamDialog.h"
#include "settings/SettingsDialog.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

constexpr int kMargin = 19;
constexpr int kHomeWidth = 667;
// Room for a fourth row of buttons, which holds 模拟考试 alone, within a window of 800×600.
constexpr int kHomeHeight = 530;
constexpr int kHomeButtonWidth = 233;
constexpr int kHomeButtonHeight = 87;
constexpr int kHomeTop = 40;

QWidget* strip(const char* name, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

}  // namespace

TfrmMain::TfrmMain(AppContext& context) : QWidget(nullptr), context_(context) {
    setObjectName("frmMain");
    setWindowTitle("Bramel");
    setFont(QFont("宋体", 9));
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    pnl_top = strip("pnl_top", this);
    pnl_top->setFixedHeight(kMargin);
    outer->addWidget(pnl_top);
    auto* middle = new QHBoxLayout();
    middle->setSpacing(0);
    pnl_left = strip("pnl_left", this);
    pnl_left->setFixedWidth(kMargin);
    pnl_right = strip("pnl_right", this);
    pnl_right->setFixedWidth(kMargin);
    stack_ = new QStackedWidget(this);
    middle->addWidget(pnl_left);
    middle->addWidget(stack_, 1);
    middle->addWidget(pnl_right);
    outer->addLayout(middle, 1);

    pnl_Home = strip("pnl_Home", stack_);
    pnl_HomeHome = strip("pnl_HomeHome", pnl_Home);
    pnl_HomeHome->setFixedSize(kHomeWidth, kHomeHeight);
    pnl_HomeHome->move(0, kHomeTop);
    lbl_Title = new QLabel("Bramel", pnl_HomeHome);
    lbl_Title->setObjectName("lbl_Title");
    lbl_Title->setFont(QFont("华文新魏", 48));
    lbl_Title->setStyleSheet("color: lime;");
    lbl_Title->setAlignment(Qt::AlignCenter);
    lbl_Title->setGeometry(0, 20, kHomeWidth, 110);

    const auto homeButton = [this](const char* name, const QString& caption, int column, int row) {
        auto* b = new QPushButton(caption, pnl_HomeHome);
        b->setObjectName(name);
        b->setFont(QFont("微软雅黑", 22));
        const int gap = kHomeWidth - 2 * kHomeButtonWidth;
        b->setGeometry(column == 0 ? gap / 3 : kHomeWidth - gap / 3 - kHomeButtonWidth,
                       140 + row * (kHomeButtonHeight + 13), kHomeButtonWidth, kHomeButtonHeight);
        return b;
    };
    btn_st = homeButton("btn_st", "开始刷题", 0, 0);
    btn_tk = homeButton("btn_tk", "题库管理", 1, 0);
    btn_exp = homeButton("btn_exp", "导出Word", 0, 1);
    btn_set = homeButton("btn_set", "设置", 1, 1);
    btn_about = homeButton("btn_about", "关于", 0, 2);
    btn_Quit = homeButton("btn_Quit", "退出", 1, 2);
    btn_ks = homeButton("btn_ks", "模拟考试", 0, 3);
    // Alone in its row, in the middle under the two columns.
    btn_ks->move((kHomeWidth - kHomeButtonWidth) / 2, btn_ks->y());
    connect(btn_st, &QPushButton::clicked, this, &TfrmMain::btn_stClick);
    connect(btn_tk, &QPushButton::clicked, this, &TfrmMain::btn_tkClick);
    connect(btn_exp, &QPushButton::clicked, this, &TfrmMain::btn_expClick);
    connect(btn_set, &QPushButton::clicked, this, &TfrmMain::btn_setClick);
    connect(btn_about, &QPushButton::clicked, this, &TfrmMain::btn_aboutClick);
    connect(btn_Quit, &QPushButton::clicked, this, &QWidget::close);
    exportNote = new DocumentNoteWidget(pnl_Home);
    connect(exportNote, &DocumentNoteWidget::openRequested, this,
            [this](const QString& path) { openFromNote(openDocument, path); });
    connect(exportNote, &DocumentNoteWidget::openFolderRequested, this,
            [this](const QString& folder) { openFromNote(openFolder, folder); });
    connect(btn_ks, &QPushButton::clicked, this, &TfrmMain::btn_ksClick);

    drill_ = new DrillPanel(context_, stack_);
    stack_->addWidget(pnl_Home);
    stack_->addWidget(drill_);
    connect(drill_->btn_Back, &QPushButton::clicked, this, &TfrmMain::btn_BackClick);
    connect(drill_, &DrillPanel::backRequested, this, &TfrmMain::btn_BackClick);

    // The groups are centred in their containers, which the layouts resize after
    // this window's own resize event; follow theirs too.
    for (QWidget* container : {pnl_Home, static_cast<QWidget*>(drill_), drill_->pnlBtns, pnl_right})
        container->installEventFilter(this);

    // Nothing of the home panel or of a drill is ever cut off; the option rows scroll.
    setMinimumSize(2 * kMargin + qMax(kHomeWidth, drill_->minimumWidth()),
                   kMargin + qMax(kHomeTop + kHomeHeight, drill_->minimumHeight()));

    // FormCreate
    LoadSettings();
    showDrillPanel(false);
    resize(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmMain::LoadSettings() {
    settings_ = readDisplaySettings(context_.settings);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(settings_.backColor));
    setPalette(p);
    drill_->applySettings(settings_);
    update();
}

void TfrmMain::showDrillPanel(bool drill) {
    stack_->setCurrentWidget(drill ? static_cast<QWidget*>(drill_) : pnl_Home);
    drill_->setActive(drill);
    pressedWithCtrl_.clear();
}

void TfrmMain::btn_stClick() {
    // A refused selection leaves the home panel in front.
    if (!context_.errors.show(drill_->startDrill(settings_), this)) return;
    showDrillPanel(true);
}

void TfrmMain::btn_BackClick() {
    drill_->closeDrill();
    showDrillPanel(false);
    setWindowTitle("Bramel");
}

void TfrmMain::btn_tkClick() {
    // Created for this one run and freed when it ends, however it ends.
    Tfrm_grid grid(context_, settings_, this);
    grid.exec();
}

void TfrmMain::btn_expClick() {
    WordExportDialog exporter(context_, this);
    const QString document = exporter.run(settings_.rightWord, settings_.wrongWord);
    if (document.isEmpty()) return;
    // Where the document is, whatever the word processor does: it may show no window,
    // or there may be none.
    exportNote->showDocument(document);
    openFromNote(openDocument, document);
}

void TfrmMain::openFromNote(const DocumentOpener& opener, const QString& path) {
    if (!opener) return;
    // The program may fail long after this window is gone.
    opener(path, [note = QPointer<DocumentNoteWidget>(exportNote)](const QString& reason) {
        if (note) note->showFailure(reason);
    });
}

void TfrmMain::btn_setClick() {
    Tfrm_set dialog(context_, drill_->fontPreview(), this);
    dialog.exec();
    // Also after Cancel: a font previewed in the dialog gives way to the stored one.
    LoadSettings();
}

void TfrmMain::btn_aboutClick() {
    AboutWindow about(this);
    about.exec();
}

void TfrmMain::btn_ksClick() {
    Tfrm_exam exam(context_, settings_, this);
    exam.openDocument = openDocument;
    exam.exec();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The drill on screen is kept for the next start to continue.
    if (drilling()) drill_->closeDrill();
    QWidget::closeEvent(event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) FormResize();
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::FormResize() {
    drill_->layoutForWidth(pnl_right->x());
    pnl_HomeHome->move((pnl_Home->width() - pnl_HomeHome->width()) / 2, pnl_HomeHome->y());
    exportNote->placeAtFoot();
}

bool TfrmMain::event(QEvent* event) {
    // A bank that cannot be written says why once, over the window, and the window goes
    // on for viewing; every command that would write is then refused with the same words.
    if (event->type() == QEvent::Show && !toldReadOnly_ && context_.db.readOnly()) {
        toldReadOnly_ = true;
        QTimer::singleShot(0, this, [this] { context_.errors.show(context_.db.writeRefusal(), this); });
    }
    // Every key press is offered to the shortcuts first, and a Ctrl+letter shortcut
    // then eats the press: only this offer is sure to pass here.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        if (key >= Qt::Key_A && key <= Qt::Key_F && (press->modifiers() & Qt::ControlModifier))
            pressedWithCtrl_.insert(key);
    }
    return QWidget::event(event);
}

void TfrmMain::keyReleaseEvent(QKeyEvent* event) {
    FormKeyUp(event);
    QWidget::keyReleaseEvent(event);
}

void TfrmMain::FormKeyUp(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    const int key = event->key();
    if (key < Qt::Key_A || key > Qt::Key_F) return;
    // People let go of Ctrl a moment before the letter: a Ctrl+letter shortcut must
    // not become a click on that row as well.
    const bool ctrlAtPress = pressedWithCtrl_.remove(key);
    if (ctrlAtPress || (event->modifiers() & Qt::ControlModifier) || !drilling()) return;
    drill_->AClick(key - Qt::Key_A + 1);
}

}  // namespace bramel
