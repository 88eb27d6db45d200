#pragma once
// "章节": the bank's outlines as a check list with "全选" and "全不选". What is checked
// is a list of outlines; none checked means every chapter. Used wherever questions are
// limited to chapters (the drill's settings, the exam's paper).
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

namespace bramel {

class ChapterListBox : public QGroupBox {
    Q_OBJECT
public:
    ChapterListBox(const QString& name, QWidget* parent);

    // The outlines offered, in this order, all unchecked.
    void setOutlines(const std::vector<std::string>& outlines);
    // Checks these outlines and no others. One the list does not offer (the bank no
    // longer holds it) is added, checked and marked, so that it can be unchecked.
    void setCheckedChapters(const std::vector<std::string>& chapters);
    // The checked outlines in list order.
    std::vector<std::string> checkedChapters() const;
    void checkAll(bool checked);

    QListWidget* list() const { return list_; }
    QPushButton* btn_ChaptersAll;
    QPushButton* btn_ChaptersNone;

private:
    QListWidgetItem* addItem(const std::string& outline, const QString& note);

    QListWidget* list_;
};

}  // namespace bramel
