#pragma once
// The exam dialog `Tfrm_exam` "模拟考试": the paper's settings (per type the number of
// questions and their points, partial credit, time limit, pass mark, scope), kept in
// section "Exam" of the settings file; the past exams with a chart of their scores,
// any of them opened in review; and the commands 开始考试, 继续上次考试 (after a crash or
// a window closed before 交卷) and 导出试卷.
#include <QDialog>

#include <array>
#include <functional>

#include "exam/ExamSettings.h"
#include "settings/DisplaySettings.h"
#include "ui/AppContext.h"
#include "wordexport/WordExportDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace bramel {

class ChapterListBox;
class ExamHistoryChart;
class ExamSession;
class Tfrm_paper;

class Tfrm_exam : public QDialog {
    Q_OBJECT
public:
    // `display` gives the paper its option order and the window its colours and words.
    Tfrm_exam(AppContext& context, const DisplaySettings& display, QWidget* parent);

    ExamSettings settingsFromControls() const;
    // How an exam window is shown; tests drive it in its place.
    std::function<void(Tfrm_paper&)> runPaper;
    // How 导出试卷 opens the document it wrote.
    DocumentOpener openDocument = openInWordProcessor;

    std::array<QSpinBox*, 4> counts{};  // Single, Multi, Judge, Essay
    std::array<QSpinBox*, 4> points{};  // SinglePoints, …
    QCheckBox* HalfCredit;
    QSpinBox* Minutes;
    QSpinBox* PassMark;
    QButtonGroup* Scope;
    ChapterListBox* Chapters = nullptr;
    QLabel* lbl_total;
    QTableWidget* lst_history;
    ExamHistoryChart* chart;
    QPushButton* btn_view;
    QPushButton* btn_start;
    QPushButton* btn_resume;
    QPushButton* btn_paper;
    QPushButton* btn_close;

public slots:
    void btn_startClick();
    void btn_resumeClick();
    void btn_viewClick();
    void btn_paperClick();
    void refresh();

private:
    void showSettings(const ExamSettings& s);
    void updateTotal();
    bool saveSettings();
    void sit(std::unique_ptr<ExamSession> session);

    AppContext& context_;
    DisplaySettings display_;
    std::vector<std::int64_t> historyIds_;
    std::int64_t unfinished_ = 0;
};

}  // namespace bramel
