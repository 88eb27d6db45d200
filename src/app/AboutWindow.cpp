/*
 * Builds the modal about dialog: a title with the version in a larger bold font, a word-wrapped
 * paragraph on use, storage and reporting, and an OK button that closes it through accept().
 */
#include "app/AboutWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace bramel {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_about");
    setWindowTitle("关于 Bramel");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString("Bramel %1").arg(BRAMEL_VERSION), this);
    title->setObjectName("lbl_product");
    QFont f = title->font();
    // Eight points above the inherited size, so the title scales with the dialog's font.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* text = new QLabel(
        "题库刷题工具：从电子表格导入题库，逐题练习单选、多选、判断和问答题，"
        "记录每次作答、收藏和标记，并可管理、统计和导出题库。\n\n"
        "题库保存在工作文件夹的 qbk.db 中，设置保存在 bramel.ini 中。\n\n"
        "发现问题？请在 Bramel 项目的问题列表中报告，写明操作步骤，并附上出错时显示的信息。",
        this);
    text->setObjectName("lbl_about");
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Accepting ends the exec() loop the caller runs.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(460, 260);
}

}  // namespace bramel
