#include "bank/ImportPreviewDialog.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QThread>
#include <QVBoxLayout>

#include "bank/BankMatch.h"
#include "bank/ImportPreviewModel.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

// Questions handed to the window at a time: few enough that the grid shows the first
// ones at once, enough that a 100,000-row sheet arrives in some fifty steps.
constexpr int kStretch = 2000;

}  // namespace

Tfrm_imp::Tfrm_imp(AppContext& context, const std::string& path, const std::string& rightWord,
                   const std::string& wrongWord, QWidget* parent)
    : QDialog(parent), context_(context), stop_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName("frm_imp");
    setWindowTitle("导入预览");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 680);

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
    // Rows of one height and fixed column widths: the view never measures 100,000 rows.
    GridPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[ImportPreviewModel::kColumnCount] = {50, 45, 90, 320, 60, 90, 90, 90, 90, 70, 70, 160, 320};
    for (int c = 0; c < ImportPreviewModel::kColumnCount; ++c) GridPreview->setColumnWidth(c, widths[c]);
    layout->addWidget(GridPreview, 1);

    auto* status = new QHBoxLayout;
    pb_read = new QProgressBar(this);
    pb_read->setObjectName("pb_read");
    pb_read->setRange(0, 0);  // how many questions the file holds is known only at its end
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
    showSummary();
    updateButtons();

    ImportReading::Options options;
    options.rightWord = rightWord;
    options.wrongWord = wrongWord;
    options.bankPath = context_.db.path();
    worker_ = QThread::create([this, path, options, stop = stop_] {
        auto reading = ImportReading::open(path, options);
        if (!reading) {
            const std::string failure = ImportReport::unreadable(reading.message()).message();
            QMetaObject::invokeMethod(this, [this, failure] { readingEnded(failure); }, Qt::QueuedConnection);
            return;
        }
        bool more = true;
        while (more && !*stop) {
            auto part = std::make_shared<ImportPlan>();
            more = (*reading)->readMore(*part, kStretch);
            QMetaObject::invokeMethod(this, [this, part] { partRead(std::move(*part)); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(this, [this] { readingEnded({}); }, Qt::QueuedConnection);
    });
    worker_->start();
}

Tfrm_imp::~Tfrm_imp() {
    // The worker posts to this window: it must be gone first. A workbook being opened
    // is read to its end (the one step that cannot stop halfway).
    *stop_ = true;
    worker_->wait();
    delete worker_;
}

const ImportPlan& Tfrm_imp::plan() const { return model_->plan(); }

ImportOptions Tfrm_imp::choice() const {
    ImportOptions options;
    options.emptyFirst = rb_replace->isChecked();
    options.updateExisting = rb_update->isChecked();
    options.skipUnreadable = chk_skip->isChecked();
    return options;
}

void Tfrm_imp::partRead(ImportPlan&& part) {
    for (const UnreadableQuestion& bad : part.unreadable)
        lst_bad->addItem(qs(part.where(bad.paragraph) + "：" + bad.reason + (bad.text.empty() ? "" : "（" + bad.text + "）")));
    model_->append(std::move(part));
    showSummary();
}

void Tfrm_imp::readingEnded(const std::string& failure) {
    reading_ = false;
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
    const ImportPlan& p = plan();
    QString text = QString("%1 条可导入，%2 条警告").arg(p.questions.size()).arg(p.warningCount);
    if (!p.unreadable.empty()) text += QString("，%1 道无法识别").arg(p.unreadable.size());
    if (reading_) text = "正在读取… " + text;
    lbl_summary->setText(text);
}

void Tfrm_imp::modeChange() {
    lbl_update->clear();
    if (rb_update->isChecked() && !reading_ && !failed_) {
        const auto match = matchBank(context_.db, plan());
        if (!context_.errors.show(match.status(), this)) return;
        lbl_update->setText(QString("新增 %1 条，修改 %2 条，不变 %3 条").arg(match->appended).arg(match->updated).arg(match->unchanged));
    }
    updateButtons();
}

void Tfrm_imp::updateButtons() {
    btn_ok->setEnabled(!reading_ && !failed_ && (plan().unreadable.empty() || chk_skip->isChecked()));
}

}  // namespace bramel
