#pragma once
// The drill panel `pnl_main`: the stem, the option rows, the answer area and the
// button bar, with the drill's actions and their Ctrl shortcuts. The drill itself
// (what each command does) lives in the drill session; this class only shows and
// forwards.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include <array>

#include "settings/DisplaySettings.h"

namespace bramel {

class OptionRowLabel;

class DrillPanel : public QWidget {
    Q_OBJECT
public:
    explicit DrillPanel(QWidget* parent);

    // Fonts and colours of LoadSettings that belong to this panel.
    void applySettings(const DisplaySettings& settings);
    // The drill's shortcuts work only while the panel is shown.
    void setActive(bool active);
    // The row of `tag` (1..6) was clicked or its letter key released.
    void AClick(int tag);
    // Positions that depend on the window's width (FormResize).
    void layoutForWidth(int rightEdgeInWindow);

    QLabel* TG;
    QWidget* pnl;
    std::array<OptionRowLabel*, 6> rows{};
    std::array<QWidget*, 7> spacers{};  // pnl0 .. pnl6
    QWidget* pnl_DA;
    QLabel* input;
    QLabel* Answer;
    QLabel* lbl_jx;
    QTextEdit* jx;
    QLabel* AA;
    QLabel* DA;
    QLabel* SR;
    QWidget* pnl_submit;
    QPushButton* btn_Submit;
    QPushButton* btn_all;
    QPushButton* btn_unAll;
    QPushButton* btn_InvertSel;
    QWidget* pnlBtns;
    QWidget* pnl_btns;
    QPushButton* btn_p;
    QPushButton* btn_Favorite;
    QPushButton* btn_jx;
    QPushButton* btn_Delete;
    QPushButton* btn_card;
    QPushButton* btn_Back;
    QPushButton* btn_Mark;
    QPushButton* btn_next;

    QAction* Act_Next;
    QAction* Act_Pri;
    QAction* act_Submit;
    QAction* act_All;
    QAction* act_unselectAll;
    QAction* act_InvertSelect;
    QAction* act_Fav;
    QAction* act_mark;
    QAction* act_del;

signals:
    void optionActivated(int tag);

private:
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                        QPushButton* button);
    QList<QAction*> actions_;
};

}  // namespace bramel
