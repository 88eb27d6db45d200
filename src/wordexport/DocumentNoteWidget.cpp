/*
 * A dismissable note panel, a child of the widget it floats over, that reports where an export's
 * document was saved and offers to open it or its folder. The constructor builds a wrapped label
 * and three buttons in one row and starts hidden. showDocument stores the path, and showFailure
 * reuses that stored path, so it must follow a showDocument call to name the document. Both then
 * size and place the note at the parent's foot and bring it forward.
 */
#include "wordexport/DocumentNoteWidget.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <algorithm>

namespace bramel {
namespace {

constexpr int kWidest = 760;

}  // namespace

DocumentNoteWidget::DocumentNoteWidget(QWidget* parent) : QFrame(parent) {
    setObjectName("DocumentNote");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet("#DocumentNote { background: #fffbe6; border: 1px solid #e0c060; border-radius: 4px; }");
    lbl_note = new QLabel(this);
    lbl_note->setObjectName("lbl_note");
    lbl_note->setWordWrap(true);
    lbl_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btn_open = new QPushButton("打开", this);
    btn_open->setObjectName("btn_open");
    btn_openFolder = new QPushButton("打开所在文件夹", this);
    btn_openFolder->setObjectName("btn_openFolder");
    btn_closeNote = new QPushButton("×", this);
    btn_closeNote->setObjectName("btn_closeNote");
    btn_closeNote->setFlat(true);
    btn_closeNote->setFixedWidth(28);
    btn_closeNote->setToolTip("关闭");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 6, 6);
    row->addWidget(lbl_note, 1);
    row->addWidget(btn_open);
    row->addWidget(btn_openFolder);
    row->addWidget(btn_closeNote);
    // The lambdas read document_ at click time, so the signals carry the path from the latest
    // showDocument call.
    connect(btn_open, &QPushButton::clicked, this, [this] { emit openRequested(document_); });
    connect(btn_openFolder, &QPushButton::clicked, this,
            [this] { emit openFolderRequested(QFileInfo(document_).absolutePath()); });
    connect(btn_closeNote, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void DocumentNoteWidget::showDocument(const QString& path) {
    document_ = path;
    lbl_note->setText("Word文档已保存为：" + path);
    placeAtFoot();
    show();
    raise();
}

void DocumentNoteWidget::showFailure(const QString& reason) {
    lbl_note->setText("Word文档已保存为：" + document_ + "\n打开失败：" + reason);
    placeAtFoot();
    show();
    raise();
}

void DocumentNoteWidget::placeAtFoot() {
    const QWidget* area = parentWidget();
    // The width is the parent's width less a 10-pixel margin on each side, capped at kWidest. A
    // 500-pixel parent gives 480 at x 10; a 1000-pixel parent gives 760 at x 120.
    const int width = std::min(area->width() - 20, kWidest);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((area->width() - width) / 2, area->height() - height - 8, width, height);
}

}  // namespace bramel
