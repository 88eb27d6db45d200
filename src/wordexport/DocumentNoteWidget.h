#pragma once
// The short note the home panel shows after "导出Word": where the document is, with
// 打开 and 打开所在文件夹, and what went wrong when the program that was to show it
// failed. It blocks nothing and stays until closed or the next export.
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace bramel {

class DocumentNoteWidget : public QFrame {
    Q_OBJECT
public:
    explicit DocumentNoteWidget(QWidget* parent);

    // Shows the note for the document at `path`.
    void showDocument(const QString& path);
    // Adds to the note that showing the document failed, and why.
    void showFailure(const QString& reason);
    const QString& document() const { return document_; }
    // Puts the note at the foot of its parent, as wide as its text needs up to a limit
    // and as high as the text then is; again whenever the parent's size changes.
    void placeAtFoot();

    QLabel* lbl_note;
    QPushButton* btn_open;
    QPushButton* btn_openFolder;
    QPushButton* btn_closeNote;

signals:
    void openRequested(const QString& path);
    void openFolderRequested(const QString& folder);

private:
    QString document_;
};

}  // namespace bramel
