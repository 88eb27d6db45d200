#pragma once
// The import preview `Tfrm_imp` "导入预览": the file is read once, on a worker thread, and
// every question shows in the grid as it is read, with its warnings and
// "N 条可导入，M 条警告" below; while a workbook is being opened (read whole before its
// first row can show) the bar runs and the text names the file and the seconds spent.
// The user chooses how the questions go into the bank (appended, after emptying the
// bank, or updating the questions already there, with the counts of new, changed and
// unchanged ones, worked out on another thread and shown when ready) and whether to
// skip the questions the rules could not read; 导入 accepts, 取消 rejects at any time,
// without waiting for the work under way. The dialog writes nothing: the caller writes
// plan() with choice() when it is accepted.
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <memory>

#include "bank/BankMatch.h"
#include "bank/Importer.h"
#include "ui/AppContext.h"

namespace bramel {

class ImportPreviewModel;

class Tfrm_imp : public QDialog {
    Q_OBJECT
public:
    // Starts reading the file at `path` with the judgement words in force.
    Tfrm_imp(AppContext& context, const std::string& path, const std::string& rightWord, const std::string& wrongWord,
             QWidget* parent);
    ~Tfrm_imp() override;

    // Whether the file is still being read.
    bool reading() const { return reading_; }
    const ImportPlan& plan() const;
    // How the plan is to be written: appended, after emptying, or updating.
    ImportOptions choice() const;

    QLabel* lbl_file;
    QTableView* GridPreview;
    QProgressBar* pb_read;
    QLabel* lbl_summary;
    QListWidget* lst_bad;
    QCheckBox* chk_skip;
    QRadioButton* rb_append;
    QRadioButton* rb_replace;
    QRadioButton* rb_update;
    QLabel* lbl_update;
    QPushButton* btn_ok;
    QPushButton* btn_cancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Link;
    enum class Counting { NotStarted, Running, Done };

    void startReading(const std::string& path, const std::string& rightWord, const std::string& wrongWord);
    void showOpening();
    void opened();
    void partRead(ImportPlan&& part);
    void readingEnded(const std::string& failure);
    void showSummary();
    void modeChange();
    void startCounting();
    void countsReady(const Result<BankMatch>& match);
    void updateButtons();
    void fitColumns();

    AppContext& context_;
    ImportPreviewModel* model_;
    // Shared with the work on other threads, which outlives the window when it is closed first.
    std::shared_ptr<Link> link_;
    QString fileName_;
    qint64 fileSize_ = 0;
    QElapsedTimer openingClock_;
    QTimer* openingTick_;
    bool opening_ = true;
    bool reading_ = true;
    bool failed_ = false;
    Counting counting_ = Counting::NotStarted;
    QString counts_;
};

}  // namespace bramel
