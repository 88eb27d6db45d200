#pragma once
// The bank window `Tfrm_grid` "题库管理": every question of the bank in a grid, the
// filter box over it, the count under 题干, and the maintenance commands below. What
// each command asks and runs is BankMaintenance's; this window asks, shows and
// refreshes.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "bank/BankMaintenance.h"
#include "bank/SpreadsheetExport.h"
#include "settings/DisplaySettings.h"
#include "ui/AppContext.h"

namespace bramel {

class BankGridModel;

class Tfrm_grid : public QDialog {
    Q_OBJECT
public:
    // `settings` are the main window's loaded settings; the import takes its judgement
    // words from them.
    Tfrm_grid(AppContext& context, const DisplaySettings& settings, QWidget* parent);

    BankGridModel* model() const { return model_; }
    // Makes question `id` the grid's current row, in view; a filter that hides it is
    // cleared first. False when the bank has no such question.
    bool showQuestion(std::int64_t id);

    QLineEdit* edt1;
    QTableView* GridMain;
    QWidget* pnl_footer;
    QLabel* lbl_count;
    QWidget* pnl_bottom;
    QProgressBar* pb_import;
    QProgressBar* pb_export;
    QWidget* pnl_btns;
    QPushButton* btn_imp_xls;
    QPushButton* btn_add;
    QPushButton* btn_edit;
    QPushButton* btn_tj;
    QPushButton* btn_Clear;
    QPushButton* RzMenuButton1;
    QPushButton* btn_Delete;
    QPushButton* btn_Exp;
    QMenu* pm_del;
    QMenu* Pm_Clear;
    QMenu* Pm_Exp;
    QAction* n_delCur;
    QAction* del_type3;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
    QAction* N5;  // "答题历史"
    QAction* N_expGrid;
    QAction* N_exp_template;
    QAction* N7;
    QAction* N_Errorjudgment;
    QAction* N_RightJudgment;
    QAction* N_ABCDEF;
    QAction* N_UpdateABCDEF;

public slots:
    void edt1Change();
    void btn_addClick();
    // The current row's question in the edit dialog; also a double-click on a row.
    void btn_editClick();
    void btn_tjClick();
    void btn_ClearClick();
    void btn_DeleteClick();
    void del_type3Click();
    // "刷题记录", "收藏" and "标记", told apart by their tag 1, 2, 3.
    void N1Click(int tag);
    void N4Click();
    void N5Click();
    void N_UpdateABCDEFClick();
    void btn_imp_xlsClick();
    void N_expGridClick();
    void N_exp_templateClick();
    void N_ErrorjudgmentClick();
    void N_RightJudgmentClick();
    void N_ABCDEFClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runCommand(BankCommand command, std::int64_t currentId = 0);
    // Question `id` (0: a new one) in the edit dialog; the grid shows what was saved.
    void editQuestion(std::int64_t id);
    // Asks for the file and its type and writes the export; says so when it succeeded.
    void runExport(ExportKind kind);
    void showGridStatus(const Status& status);
    // While busy the window takes no input but keeps repainting.
    void setBusy(bool busy);
    void gridOpened();
    void FormResize();
    // Keeps the count under the 题干 column as columns resize and the grid scrolls.
    void placeCount();

    AppContext& context_;
    DisplaySettings settings_;
    BankGridModel* model_;
    bool busy_ = false;  // a long command runs and repaints the window meanwhile
};

}  // namespace bramel
