#include "bank/ImportPreviewDialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QThreadPool>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

#include "bank/ImportPreviewModel.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

// Questions handed to the window at a time: few enough that the grid shows the first
// ones at once, enough that a 100,000-row sheet arrives in some fifty steps.
constexpr int kStretch = 2000;

// How the grid's width is shared: a number of pixels for the short columns, a weight
// for the texts, so that every column (the warnings last) shows without scrolling
// sideways; the whole text of a cell is in its tooltip.
struct ColumnShare {
    int pixels;
    double weight;
};
constexpr ColumnShare kShares[ImportPreviewModel::kColumnCount] = {
    {46, 0}, {42, 0}, {0, 1}, {0, 3}, {52, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 0.7}, {0, 0.7}, {0, 1.4}, {0, 3}};
// Below this a weighted column would show nothing useful: the grid scrolls sideways instead.
constexpr int kNarrowestText = 36;

}  // namespace

// The window's end of the work on other threads: the work posts to the window only
// while it stands, and a stop ends a reading at its next stretch. The window cuts the
// link when it goes; events already posted to it go with it.
struct Tfrm_imp::Link {
    std::mutex mutex;
    Tfrm_imp* window;
    std::atomic<bool> stop{false};

    explicit Link(Tfrm_imp* w) : window(w) {}
    template <typename F>
    void post(F&& act) {
        std::lock_guard lock(mutex);
        if (window) QMetaObject::invokeMethod(window, std::forward<F>(act), Qt::QueuedConnection);
    }
    void cut() {
        std::lock_guard lock(mutex);
        window = nullptr;
        stop = true;
    }
};

Tfrm_imp::Tfrm_imp(AppContext& context, const std::string& path, const std::string& rightWord,
                   const std::string& wrongWord, QWidget* parent)
    : QDialog(parent), context_(context), link_(std::make_shared<Link>(this)) {
    setObjectName("frm_imp");
    setWindowTitle("导入预览");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(qMin(1400, room.width() - 40), qMin(760, room.height() - 60));

    auto* layout = new QVBoxLayout(this);
    lbl_file = new QLabel(QFileInfo(qs(path)).fileName(), this);
    lbl_file->setObjectName("lbl_file");
    layout->addWidget(lbl_file);

    model_ = new ImportPreviewModel(this);
    GridPreview = new QTableView(this);
    GridPreview->setObjectName("GridPreview");
    GridPreview->setModel(model_);
    GridPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPreview->setWordWrap(false);
    GridPreview->verticalHeader()->hide();
    // Rows of one height and column widths set from the view's width: the view never
    // measures 100,000 rows.
    GridPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridPreview->setTextElideMode(Qt::ElideRight);
    GridPreview->viewport()->installEventFilter(this);
    layout->addWidget(GridPreview, 1);

    auto* status = new QHBoxLayout;
    pb_read = new QProgressBar(this);
    pb_read->setObjectName("pb_read");
    pb_read->setRange(0, 0);  // how many questions the file holds is known only at its end: the bar runs
    pb_read->setFixedWidth(180);
    status->addWidget(pb_read);
    lbl_summary = new QLabel(this);
    lbl_summary->setObjectName("lbl_summary");
    status->addWidget(lbl_summary, 1);
    layout->addLayout(status);

    lst_bad = new QListWidget(this);
    lst_bad->setObjectName("lst_bad");
    lst_bad->setMaximumHeight(90);
    lst_bad->hide();
    layout->addWidget(lst_bad);
    chk_skip = new QCheckBox(this);
    chk_skip->setObjectName("chk_skip");
    chk_skip->hide();
    layout->addWidget(chk_skip);

    auto* modes = new QHBoxLayout;
    rb_append = new QRadioButton("追加到题库", this);
    rb_append->setObjectName("rb_append");
    rb_replace = new QRadioButton("导入前删除现存所有记录", this);
    rb_replace->setObjectName("rb_replace");
    rb_update = new QRadioButton("更新已有题目", this);
    rb_update->setObjectName("rb_update");
    rb_append->setChecked(true);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {rb_append, rb_replace, rb_update}) {
        group->addButton(b);
        modes->addWidget(b);
    }
    lbl_update = new QLabel(this);
    lbl_update->setObjectName("lbl_update");
    modes->addWidget(lbl_update, 1);
    btn_ok = new QPushButton("导入", this);
    btn_ok->setObjectName("btn_ok");
    btn_cancel = new QPushButton("取消", this);
    btn_cancel->setObjectName("btn_cancel");
    modes->addWidget(btn_ok);
    modes->addWidget(btn_cancel);
    layout->addLayout(modes);

    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on) modeChange();
    });
    connect(chk_skip, &QCheckBox::toggled, this, &Tfrm_imp::updateButtons);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    openingTick_ = new QTimer(this);
    openingTick_->setInterval(1000);
    connect(openingTick_, &QTimer::timeout, this, &Tfrm_imp::showOpening);
    const QFileInfo file(qs(path));
    fileName_ = file.fileName();
    fileSize_ = file.size();
    openingClock_.start();
    openingTick_->start();
    showOpening();
    updateButtons();
    startReading(path, rightWord, wrongWord);
}

Tfrm_imp::~Tfrm_imp() {
    // A workbook being opened cannot stop halfway: it is read to its end on its own, and
    // what it posts afterwards goes nowhere.
    link_->cut();
}

void Tfrm_imp::startReading(const std::string& path, const std::string& rightWord, const std::string& wrongWord) {
    ImportReading::Options options;
    options.rightWord = rightWord;
    options.wrongWord = wrongWord;
    options.bankPath = context_.db.path();
    QThreadPool::globalInstance()->start([link = link_, path, options] {
        auto reading = ImportReading::open(path, options);
        if (!reading) {
            const std::string failure = ImportReport::unreadable(reading.message()).message();
            link->post([link, failure] { link->window->readingEnded(failure); });
            return;
        }
        link->post([link] { link->window->opened(); });
        bool more = true;
        while (more && !link->stop) {
            auto part = std::make_shared<ImportPlan>();
            more = (*reading)->readMore(*part, kStretch);
            link->post([link, part] { link->window->partRead(std::move(*part)); });
        }
        link->post([link] { link->window->readingEnded({}); });
    });
}

const ImportPlan& Tfrm_imp::plan() const { return model_->plan(); }

ImportOptions Tfrm_imp::choice() const {
    ImportOptions options;
    options.emptyFirst = rb_replace->isChecked();
    options.updateExisting = rb_update->isChecked();
    options.skipUnreadable = chk_skip->isChecked();
    return options;
}

void Tfrm_imp::showOpening() {
    lbl_summary->setText(QString("正在打开 %1（%2 MB）… 已用 %3 秒")
                             .arg(fileName_)
                             .arg(static_cast<double>(fileSize_) / (1024.0 * 1024.0), 0, 'f', 1)
                             .arg(openingClock_.elapsed() / 1000));
}

void Tfrm_imp::opened() {
    opening_ = false;
    openingTick_->stop();
    showSummary();
}

void Tfrm_imp::partRead(ImportPlan&& part) {
    for (const UnreadableQuestion& bad : part.unreadable)
        lst_bad->addItem(qs(part.where(bad.paragraph) + "：" + bad.reason + (bad.text.empty() ? "" : "（" + bad.text + "）")));
    model_->append(std::move(part));
    showSummary();
}

void Tfrm_imp::readingEnded(const std::string& failure) {
    opening_ = reading_ = false;
    openingTick_->stop();
    pb_read->hide();
    if (!failure.empty()) {
        failed_ = true;
        lbl_summary->setText(qs(failure));
        updateButtons();
        context_.prompter.inform(this, qs(failure));
        reject();
        return;
    }
    const int bad = lst_bad->count();
    lst_bad->setVisible(bad > 0);
    chk_skip->setVisible(bad > 0);
    chk_skip->setText(QString("跳过 %1 道无法识别的题目").arg(bad));
    showSummary();
    modeChange();
}

void Tfrm_imp::showSummary() {
    if (opening_) return showOpening();
    const ImportPlan& p = plan();
    QString text = QString("%1 条可导入，%2 条警告").arg(p.questions.size()).arg(p.warningCount);
    if (!p.unreadable.empty()) text += QString("，%1 道无法识别").arg(p.unreadable.size());
    if (reading_) text = "正在读取… " + text;
    lbl_summary->setText(text);
}

void Tfrm_imp::modeChange() {
    lbl_update->clear();
    if (rb_update->isChecked() && !reading_ && !failed_) {
        if (counting_ == Counting::NotStarted) startCounting();
        lbl_update->setText(counting_ == Counting::Done ? counts_ : QString("正在与题库比对…"));
    }
    updateButtons();
}

// Matching 100,000 questions against a bank of as many takes a while: it runs on its
// own connection, on the plan the reading left, which no longer changes. The bank does
// not change either while this modal window is open, so the counts are worked out once.
void Tfrm_imp::startCounting() {
    counting_ = Counting::Running;
    QThreadPool::globalInstance()->start([link = link_, plan = model_->sharedPlan(), bankPath = context_.db.path()] {
        auto bank = Database::open(bankPath, Database::Access::ReadOnly);
        Result<BankMatch> match = bank ? matchBank(**bank, *plan) : Result<BankMatch>(bank.status());
        link->post([link, match = std::move(match)] { link->window->countsReady(match); });
    });
}

void Tfrm_imp::countsReady(const Result<BankMatch>& match) {
    counting_ = Counting::Done;
    // A bank that could not be read is told once; the import itself reads it again.
    if (context_.errors.show(match.status(), this))
        counts_ = QString("新增 %1 条，修改 %2 条，不变 %3 条").arg(match->appended).arg(match->updated).arg(match->unchanged);
    if (rb_update->isChecked()) lbl_update->setText(counts_);
}

void Tfrm_imp::updateButtons() {
    btn_ok->setEnabled(!reading_ && !failed_ && (plan().unreadable.empty() || chk_skip->isChecked()));
}

bool Tfrm_imp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GridPreview->viewport() && event->type() == QEvent::Resize) fitColumns();
    return QDialog::eventFilter(watched, event);
}

void Tfrm_imp::fitColumns() {
    int fixed = 0;
    double weights = 0;
    for (const ColumnShare& share : kShares) {
        fixed += share.pixels;
        weights += share.weight;
    }
    const double unit = qMax(0, GridPreview->viewport()->width() - fixed) / weights;
    for (int c = 0; c < ImportPreviewModel::kColumnCount; ++c) {
        const ColumnShare& share = kShares[c];
        GridPreview->setColumnWidth(c, share.pixels ? share.pixels : qMax(kNarrowestText, static_cast<int>(unit * share.weight)));
    }
}

}  // namespace bramel
