#pragma once
// The drill panel `pnl_main`: the stem, the option rows, the answer area and the
// button bar, with the drill's actions and their Ctrl shortcuts. The drill session
// decides what each command does; this panel forwards clicks, keys and actions to it,
// shows its failures through the error display and renders what it says to show.
// Measuring text belongs here: the stem's font is fitted to its 120 pixels.
#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QWidget>

#include <array>
#include <functional>

#include "drill/DrillSession.h"
#include "settings/DisplaySettings.h"
#include "settings/FontPreview.h"
#include "ui/AppContext.h"

namespace bramel {

class OptionRowLabel;

class DrillPanel : public QWidget {
    Q_OBJECT
public:
    DrillPanel(AppContext& context, QWidget* parent);

    // Fonts and colours of LoadSettings that belong to this panel.
    void applySettings(const DisplaySettings& settings);
    // The drill's shortcuts work only while the panel is shown.
    void setActive(bool active);
    // Positions that depend on the window's width (FormResize).
    void layoutForWidth(int rightEdgeInWindow);

    // Starts a drill with `settings` and shows its first question; on failure no drill
    // is open and the failure is returned for the caller to show.
    Status startDrill(const DisplaySettings& settings);
    void closeDrill();
    DrillSession& session() { return session_; }
    // Where the settings dialog previews a chosen font.
    FontPreviewTargets fontPreview() const { return {{TG, AA, DA, SR}, jx}; }

    QLabel* TG;
    QWidget* pnl;
    std::array<OptionRowLabel*, 6> rows{};
    std::array<QWidget*, 7> spacers{};  // pnl0 .. pnl6
    QWidget* pnl_DA;
    QScrollArea* scb_DA;  // holds input, Answer, lbl_jx and jx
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
    // Where the submit buttons stand, for a question-and-answer question whose answer
    // is shown: "不会", "模糊", "会" (keys 1, 2, 3).
    QWidget* pnl_rate;
    std::array<QPushButton*, 3> btn_rate{};
    // "错题本：再答对 k 次即可移出" below the answer area.
    QLabel* lbl_wrongBook;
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
    std::array<QAction*, 3> act_rate{};

public slots:
    // The row of `tag` (1..6) was clicked or its letter key released.
    void AClick(int tag);
    void btn_DeleteClick();
    void btn_cardClick();

signals:
    // A row was activated by a click or its letter, whether or not a drill takes it.
    void optionActivated(int tag);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                        QPushButton* button);
    // Runs a session command, shows its failure, and renders what was reached.
    void run(const std::function<Status()>& command);
    // Runs a session command that cannot fail and renders what it changed.
    void apply(const std::function<void()>& command);
    void render();
    void fitStem();
    void stackRows();
    // Stacks the explanation below the wrapped answer texts and sizes what scrolls.
    void fitAnswerTexts();
    void UpdateFlagButtons(bool favourite, bool marked);
    QColor paintColor(drill::RowPaint paint) const;

    AppContext& context_;
    DrillSession session_;
    DisplaySettings settings_;
    QList<QAction*> actions_;
    // The question whose stem was last fitted, and the size it started from.
    int stemFittedFor_ = 0;
    int stemFontSize_ = 12;
    // Favourite set/unset, mark set/unset.
    QIcon favouriteIcons_[2];
    QIcon markIcons_[2];
};

}  // namespace bramel
