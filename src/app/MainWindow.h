#pragma once
// The main window `TfrmMain`: the home panel with its six buttons and the drill
// panel, the margins around them, the letter keys and the settings loader.
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QWidget>

#include "settings/DisplaySettings.h"
#include "ui/AppContext.h"
#include "wordexport/DocumentNoteWidget.h"
#include "wordexport/WordExportDialog.h"

class QLabel;

namespace bramel {

class DrillPanel;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(AppContext& context);

    void LoadSettings();
    const DisplaySettings& settings() const { return settings_; }
    bool drilling() const { return stack_->currentWidget() == reinterpret_cast<QWidget*>(drill_); }
    // Brings the drill panel (true) or the home panel (false) to the front.
    void showDrillPanel(bool drill);

    DrillPanel* drillPanel() const { return drill_; }
    AppContext& context() { return context_; }
    // How "导出Word" and its note open the document and its folder; tests put their own
    // in their place.
    DocumentOpener openDocument = openInWordProcessor;
    DocumentOpener openFolder = openWithDesktop;

    QWidget* pnl_top;
    QWidget* pnl_left;
    QWidget* pnl_right;
    QWidget* pnl_Home;
    QWidget* pnl_HomeHome;
    QLabel* lbl_Title;
    QPushButton* btn_st;
    QPushButton* btn_tk;
    QPushButton* btn_exp;
    QPushButton* btn_set;
    QPushButton* btn_about;
    QPushButton* btn_Quit;
    DocumentNoteWidget* exportNote;

public slots:
    void btn_stClick();
    void btn_BackClick();
    void btn_tkClick();
    void btn_expClick();
    void btn_setClick();
    void btn_aboutClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void FormResize();
    // Opens `path` with `opener`; a failure shows in the export note.
    void openFromNote(const DocumentOpener& opener, const QString& path);
    void FormKeyUp(QKeyEvent* event);

    AppContext& context_;
    DisplaySettings settings_;
    QStackedWidget* stack_;
    DrillPanel* drill_;
    // Letter keys pressed while Ctrl was held: their release must not answer.
    QSet<int> pressedWithCtrl_;
    bool toldReadOnly_ = false;
};

}  // namespace bramel
