/*
 * Builds the chapter check list. Each item shows a one-line form of an outline and keeps the exact
 * outline bytes in its data, so checking and reading back work on the stored outline, not the
 * shown text. setOutlines fills the list, setCheckedChapters then checks items by exact byte
 * match, and checkedChapters reads the checks back in list order.
 */
#include "settings/ChapterListBox.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui/QtConvert.h"

namespace bramel {
namespace {

// The outline itself travels in the item's data; the text is only what one line can show.
constexpr int kOutlineRole = Qt::UserRole;

// Runs of CR and LF become one space, so "第一章\r\n概述" shows as "第一章 概述"; the empty outline gets a
// caption of its own.
QString shownOutline(const std::string& outline) {
    if (outline.empty()) return "（无纲要）";
    QString text = qs(outline);
    text.replace(QRegularExpression("[\\r\\n]+"), " ");
    return text;
}

}  // namespace

ChapterListBox::ChapterListBox(const QString& name, QWidget* parent) : QGroupBox("章节", parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("lst_Chapters");
    column->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout();
    btn_ChaptersAll = new QPushButton("全选", this);
    btn_ChaptersAll->setObjectName("btn_ChaptersAll");
    btn_ChaptersNone = new QPushButton("全不选", this);
    btn_ChaptersNone->setObjectName("btn_ChaptersNone");
    buttons->addWidget(btn_ChaptersAll);
    buttons->addWidget(btn_ChaptersNone);
    buttons->addStretch(1);
    column->addLayout(buttons);
    setToolTip("不选任何章节即为全部章节");
    connect(btn_ChaptersAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(btn_ChaptersNone, &QPushButton::clicked, this, [this] { checkAll(false); });
}

QListWidgetItem* ChapterListBox::addItem(const std::string& outline, const QString& note) {
    auto* item = new QListWidgetItem(shownOutline(outline) + note, list_);
    // Kept as the std::string's bytes rather than as QString text, so an outline reads back byte
    // for byte even when it is not valid UTF-8.
    item->setData(kOutlineRole, QByteArray::fromStdString(outline));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

void ChapterListBox::setOutlines(const std::vector<std::string>& outlines) {
    list_->clear();
    for (const std::string& outline : outlines) addItem(outline, QString());
}

void ChapterListBox::setCheckedChapters(const std::vector<std::string>& chapters) {
    // Unchecking first makes the result exactly these chapters; a duplicate in `chapters` finds
    // the same item and checks it again.
    checkAll(false);
    for (const std::string& chapter : chapters) {
        const QByteArray wanted = QByteArray::fromStdString(chapter);
        QListWidgetItem* found = nullptr;
        for (int i = 0; i < list_->count() && !found; ++i)
            if (list_->item(i)->data(kOutlineRole).toByteArray() == wanted) found = list_->item(i);
        // Appended after the bank's outlines, already checked by the next line.
        if (!found) found = addItem(chapter, "（题库中已无）");
        found->setCheckState(Qt::Checked);
    }
}

std::vector<std::string> ChapterListBox::checkedChapters() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            out.push_back(list_->item(i)->data(kOutlineRole).toByteArray().toStdString());
    return out;
}

void ChapterListBox::checkAll(bool checked) {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace bramel
