#pragma once
// The settings dialog `Tfrm_set` "选项". Every control that holds a setting is named
// like its key; one load step and one save step walk the controls and treat each by
// its kind, so a new setting needs nothing but a new control named after its key.
// Only the explanation font has keys of its own: its label loads from the drill
// window, not from the file.
#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QTabWidget>

#include "settings/FontPreview.h"
#include "ui/AppContext.h"

namespace bramel {

class ChapterListBox;
class FontLabel;

class Tfrm_set : public QDialog {
    Q_OBJECT
public:
    // A chosen font is previewed on `preview` until LoadSettings replaces it.
    Tfrm_set(AppContext& context, const FontPreviewTargets& preview, QWidget* parent);

    QTabWidget* PageControl1;
    QPushButton* btn_ok;
    QPushButton* btn_cancel;
    FontLabel* JX;
    ChapterListBox* Chapters;

public slots:
    void btn_okClick();
    void TGDblClick(FontLabel* label);
    void JXClick();
    void fGYMCClick(FontLabel* label);

private:
    void buildDrillPage(QWidget* page);
    void buildExportPage(QWidget* page);
    void buildImportPage(QWidget* page);
    void FormCreate();
    // The dialog's settings controls in the order they were made.
    QList<QWidget*> settingsControls() const;
    void chooseFont(FontLabel* label);
    // Where a chosen font is previewed: Tags 1 to 4 the font carriers, 0 the explanation box.
    QWidget* previewTarget(int tag) const;
    FontLabel* fontLabel(const QString& name, const QString& caption, int tag, QWidget* parent);

    AppContext& context_;
    FontPreviewTargets preview_;
};

}  // namespace bramel
