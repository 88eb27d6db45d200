/*
 * Builds the modal options dialog on drill, export and import pages from controls whose object
 * names are their settings keys. FormCreate and btn_okClick walk the same list of controls, found
 * by a pre-order search that stops at each control, from last to first: one loads every control
 * from the ini file, with the default in force for a missing key, the other gathers every value
 * and writes them all in one call, keeping the dialog open when that fails. Font labels pick fonts
 * through the Prompter and preview them on the widgets handed in at construction.
 */
#include "settings/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "formats/ini/ChaptersText.h"
#include "settings/BankOutlines.h"
#include "settings/ChapterListBox.h"
#include "settings/ColorBox.h"
#include "settings/DisplaySettings.h"
#include "settings/FontLabel.h"
#include "settings/IntegerBox.h"
#include "settings/KeyDefaults.h"
#include "settings/RadioGroupBox.h"
#include "settings/SettingsDialogRules.h"
#include "ui/QtConvert.h"

namespace bramel {
namespace {

constexpr int kIntegerBoxWidth = 70;

// The name given is the settings key the box loads from and saves to.
QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// Its name makes no key: a plain QGroupBox is not a settings control, so the search goes on into
// its children.
QGroupBox* groupBox(const char* name, const QString& caption, QWidget* parent) {
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    return g;
}

bool isSettingsControl(const QWidget* w) {
    // The object name is the settings key, so an unnamed widget, such as a radio group's own
    // buttons, is never a setting. A font label counts only with a positive tag: the explanation
    // label (0) is left out and saved under JX by hand, while the export labels (99) are included.
    if (w->objectName().isEmpty()) return false;
    if (auto* label = qobject_cast<const FontLabel*>(w)) return label->tag() > 0;
    return qobject_cast<const ChapterListBox*>(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const RadioGroupBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || qobject_cast<const ColorBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// Pre-order, not descending into a settings control: a radio group's buttons and a
// drop-down box's edit line are parts of their control, not settings of their own.
void collectSettingsControls(const QObject* parent, QList<QWidget*>& found) {
    // children() keeps the order the widgets were made in, so the list follows the order in which
    // the pages were built.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        if (isSettingsControl(w))
            found << w;
        else
            collectSettingsControls(w, found);
    }
}

// An editable box selects an item only while its text is exactly that item.
int selectedItem(const QComboBox* box) {
    // findText gives -1 for a text matching no item, so a typed text that names no pair is stored
    // as -1.
    return box->isEditable() ? box->findText(box->currentText()) : box->currentIndex();
}

// Radio buttons of one group exclude each other, yet the file may hold both clear, or
// both set: checking one clears the other, so the one loaded last, the first in the
// form, stays checked.
void setRadioChecked(QRadioButton* button, bool checked) {
    if (checked) {
        button->setChecked(true);
        return;
    }
    // With auto-exclusivity on, unchecking the checked button does nothing; it is turned off just
    // long enough to clear the button.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

}  // namespace

Tfrm_set::Tfrm_set(AppContext& context, const FontPreviewTargets& preview, QWidget* parent)
    : QDialog(parent), context_(context), preview_(preview) {
    setObjectName("frm_set");
    setWindowTitle("选项");
    setModal(true);

    auto* column = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    column->addWidget(PageControl1);
    // Each page is made without a parent; addTab reparents it into the tab widget, so its controls
    // lie under the dialog for the control search.
    const auto addPage = [this](const char* name, const QString& caption) {
        auto* page = new QWidget;
        page->setObjectName(name);
        PageControl1->addTab(page, caption);
        return page;
    };
    buildDrillPage(addPage("TabSheet1", "刷题"));
    buildExportPage(addPage("TabSheet2", "导出"));
    buildImportPage(addPage("TabSheet3", "导入"));

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btn_ok = new QPushButton("确定", this);
    btn_ok->setObjectName("btn_ok");
    btn_ok->setDefault(true);
    btn_cancel = new QPushButton("取消", this);
    btn_cancel->setObjectName("btn_cancel");
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    column->addLayout(buttons);
    connect(btn_ok, &QPushButton::clicked, this, &Tfrm_set::btn_okClick);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last, because FormCreate finds the controls by walking the children, and all three
    // pages must exist by then.
    FormCreate();
}

void Tfrm_set::buildDrillPage(QWidget* page) {
    auto* sides = new QHBoxLayout(page);
    auto* column = new QVBoxLayout();
    sides->addLayout(column, 1);
    Chapters = new ChapterListBox("Chapters", page);
    Chapters->setMinimumWidth(220);
    auto outlines = bankOutlines(context_.db);
    // The list is filled only when show lets the status through; otherwise it stays empty, and
    // FormCreate then adds each stored chapter as one no longer in the bank.
    if (context_.errors.show(outlines.status(), parentWidget())) Chapters->setOutlines(outlines.value());
    sides->addWidget(Chapters);
    column->addWidget(new RadioGroupBox(
        "Stfw", "范围", {"全部", "收藏", "做错", "未做", "标志", "收+标", "错题本", "今日复习"}, 6, page));
    column->addWidget(new RadioGroupBox("tmlx", "题型",
                                        {"单", "多", "判", "问答", "选择", "单多判", "全部", "全选多选", "正确判断",
                                         "错误判断"},
                                        5, page));
    auto* modeRow = new QHBoxLayout();
    modeRow->addWidget(new RadioGroupBox("STmode", "模式", {"刷题模式", "背题模式"}, 2, page), 1);
    modeRow->addWidget(checkBox("ShowGyOnTitle", "标题显示纲要", page));
    column->addLayout(modeRow);

    auto* others = groupBox("GroupBox1", "其他选项", page);
    auto* othersGrid = new QGridLayout(others);
    othersGrid->addWidget(checkBox("RandomTm", "题目乱序", others), 0, 0);
    othersGrid->addWidget(checkBox("RandomOptions", "选项乱序", others), 0, 1);
    othersGrid->addWidget(checkBox("Skip", "自动切题", others), 1, 0);
    othersGrid->addWidget(checkBox("AutoFavorite", "做错自动收藏", others), 1, 1);
    column->addWidget(others);

    auto* memory = groupBox("GroupBox5", "记忆", page);
    auto* memoryRow = new QHBoxLayout(memory);
    auto* retention = new QDoubleSpinBox(memory);
    retention->setObjectName("Retention");
    retention->setRange(kLowestRetention, kHighestRetention);
    retention->setDecimals(2);
    retention->setSingleStep(0.01);
    retention->setValue(memory::kDefaultRetention);  // shown while the file holds none
    auto* masterCount = new QSpinBox(memory);
    masterCount->setObjectName("MasterCount");
    // No value is set here: FormCreate shows the listed default 2 for a missing MasterCount, while
    // Retention, listed nowhere, falls back on the 0.90 set above.
    masterCount->setRange(kLowestMasterCount, kHighestMasterCount);
    const auto labelled = [&](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, memory);
        label->setBuddy(box);
        memoryRow->addWidget(label);
        memoryRow->addWidget(box);
    };
    labelled("目标记忆率", retention);
    labelled("掌握所需连对次数", masterCount);
    memoryRow->addStretch(1);
    column->addWidget(memory);

    auto* looks = groupBox("GroupBox2", "颜色字体", page);
    auto* looksGrid = new QGridLayout(looks);
    const auto colour = [&](const char* name, const QString& caption, int row, int col) {
        auto* label = new QLabel(caption, looks);
        auto* box = new ColorBox(name, context_.prompter, looks);
        label->setBuddy(box);
        looksGrid->addWidget(label, row, col, Qt::AlignRight);
        looksGrid->addWidget(box, row, col + 1, Qt::AlignLeft);
    };
    colour("BackColor", "背景", 0, 0);
    colour("CheckedColor", "选择", 0, 2);
    colour("CorrectColor", "正确", 1, 0);
    colour("ErrorColor", "错误", 1, 2);
    auto* fonts = new QHBoxLayout();
    fonts->addWidget(fontLabel("TG", "题干", 1, looks));
    fonts->addWidget(fontLabel("AA", "选项", 2, looks));
    fonts->addWidget(fontLabel("da", "答案", 3, looks));
    fonts->addWidget(fontLabel("sr", "输入", 4, looks));
    // The explanation label, tag 0, is kept as a member because the control search skips it;
    // FormCreate and btn_okClick handle it by hand.
    JX = fontLabel("JX", "解析", 0, looks);
    fonts->addWidget(JX);
    looksGrid->addLayout(fonts, 2, 0, 1, 4);
    column->addWidget(looks);
    column->addStretch(1);
}

void Tfrm_set::buildExportPage(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->addWidget(new RadioGroupBox("dtfw", "导出范围",
                                        {"全部", "收藏", "做错", "未做", "标志", "收+标", "问答", "全选多选",
                                         "正确判断", "错误判断"},
                                        5, page));

    auto* options = groupBox("GroupBox3", "选项", page);
    auto* lines = new QVBoxLayout(options);
    const auto radio = [&](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, options);
        r->setObjectName(name);
        lines->addWidget(r);
    };
    const auto text = [&](const QString& caption) -> QWidget* { return new QLabel(caption, options); };
    const auto integer = [&](const char* name) -> QWidget* {
        auto* box = new IntegerBox(name, options);
        box->setFixedWidth(kIntegerBoxWidth);
        return box;
    };
    // Each rule reads as a sentence with its values in the gaps.
    const auto line = [&](std::initializer_list<QWidget*> parts) {
        auto* row = new QHBoxLayout();
        for (QWidget* part : parts) row->addWidget(part);
        row->addStretch(1);
        lines->addLayout(row);
    };
    // The two radios share the group box as parent and so exclude each other, yet each is stored
    // under its own boolean key.
    radio("EveryLine", "每个选项一行");
    radio("Smart", "智能调整");
    line({text("1.任一选项长度超过"), integer("OneOver"), text("，每个选项一行")});
    line({text("2.A+B+C+D+E+F<"), integer("All_Lessthan"), text("时一行,Tab间隔")});
    line({text("Tab键辅助值：(选项长度+"), integer("tab3"), text(") *"), integer("tab4")});
    line({text("3.A+B 且 C+D 长度<"), integer("AB_Lessthan"), text("两行")});
    // Named Tab1 and Tab2 while the defaults table lists tab1 and tab2; the lookup ignores case,
    // so a missing key still shows 2 and 10.
    line({text("Tab键辅助值：(选项A长度+"), integer("Tab1"), text(") *"), integer("Tab2")});
    column->addWidget(options);

    auto* fonts = groupBox("GroupBox4", "字体", page);
    auto* fontRow = new QHBoxLayout(fonts);
    fontRow->addWidget(checkBox("TG_id_bold", "题干小标号加粗", fonts));
    // Design fonts as the Word export's own defaults for these keys.
    FontLabel* headings = fontLabel("fGYMC", "纲要", 99, fonts);
    headings->setFont(QFont("黑体"));
    FontLabel* questions = fontLabel("fTmnr", "题目内容", 99, fonts);
    questions->setFont(QFont("宋体"));
    fontRow->addWidget(headings);
    fontRow->addWidget(questions);
    fontRow->addStretch(1);
    column->addWidget(fonts);
    column->addStretch(1);
}

void Tfrm_set::buildImportPage(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    auto* row = new QHBoxLayout();
    auto* caption = new QLabel("对错", page);
    auto* box = new QComboBox(page);
    box->setObjectName("RightError");
    // Editable, but NoInsert keeps typed text from becoming an item, so item indexes stay those of
    // the word table.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // In the order of the judgement-word table, so the stored index names the pair shown.
    for (size_t i = 0; i < kRightWords.size(); ++i) box->addItem(qs(kRightWords[i]) + qs(kWrongWords[i]));
    caption->setBuddy(box);
    row->addWidget(caption);
    row->addWidget(box);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

FontLabel* Tfrm_set::fontLabel(const QString& name, const QString& caption, int tag, QWidget* parent) {
    // Tags 1 to 4, the drill window's carriers, open on a double click; the explanation (0) and
    // the export labels (99) open on a single click.
    const bool carrier = tag >= 1 && tag <= 4;
    auto* label = new FontLabel(name, caption, tag,
                                carrier ? FontLabel::Trigger::DoubleClick : FontLabel::Trigger::Click, parent);
    // The design font is the one its target shows, so a stored empty name changes nothing.
    if (QWidget* target = previewTarget(tag)) label->setFont(QFont(target->font().family()));
    // JXClick takes no argument and always edits JX, the only tag-0 label; every other label
    // passes itself.
    if (carrier)
        connect(label, &FontLabel::fontRequested, this, &Tfrm_set::TGDblClick);
    else if (tag == 0)
        connect(label, &FontLabel::fontRequested, this, &Tfrm_set::JXClick);
    else
        connect(label, &FontLabel::fontRequested, this, &Tfrm_set::fGYMCClick);
    return label;
}

QList<QWidget*> Tfrm_set::settingsControls() const {
    QList<QWidget*> found;
    collectSettingsControls(this, found);
    return found;
}

void Tfrm_set::FormCreate() {
    PageControl1->setCurrentIndex(0);
    const IniFile& ini = context_.settings;
    const QList<QWidget*> controls = settingsControls();
    // Walked from last to first, so of the two export radios EveryLine is loaded after Smart and
    // stays checked when the file sets both.
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        QWidget* w = *it;
        const std::string key = us(w->objectName());
        // A key the file does not hold shows the value in force, not its kind's zero.
        const int missing = defaultInForce(key, 0);
        // IntegerBox is tested before QLineEdit, as it is one. A font label reads four keys built
        // from its name, for example fTmnr_FontSize, which takes the listed ftmnr_fontSize value 9
        // when missing; a double spin box keeps its current value when the key holds no number.
        if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(ini.readBool(key, missing != 0));
        else if (auto* g = qobject_cast<RadioGroupBox*>(w))
            g->setItemIndex(ini.readInteger(key, missing));
        else if (auto* n = qobject_cast<IntegerBox*>(w))
            n->setValue(ini.readInteger(key, missing));
        else if (auto* t = qobject_cast<QLineEdit*>(w))
            t->setText(qs(ini.readString(key, "")));
        else if (auto* d = qobject_cast<QComboBox*>(w))
            d->setCurrentIndex(dropDownIndexShown(ini.readInteger(key, missing), d->count()));
        else if (auto* r = qobject_cast<QRadioButton*>(w))
            setRadioChecked(r, ini.readBool(key, missing != 0));
        else if (auto* b = qobject_cast<ColorBox*>(w))
            b->setColor(ini.readInteger(key, missing));
        else if (auto* l = qobject_cast<FontLabel*>(w))
            l->setFontSpec(readFont(ini, key));
        else if (auto* n = qobject_cast<QSpinBox*>(w))
            n->setValue(ini.readInteger(key, missing));
        else if (auto* r = qobject_cast<QDoubleSpinBox*>(w))
            r->setValue(readDecimal(ini, key, r->value()));
        else if (auto* chapters = qobject_cast<ChapterListBox*>(w))
            chapters->setCheckedChapters(TextToChapters(ini.readWholeString(key, "")));
    }
    // JX is no settings control, so it shows the explanation box's font, not one read from the
    // file.
    if (preview_.explanation) copyFont(preview_.explanation, JX);
}

void Tfrm_set::btn_okClick() {
    SettingsEntries entries;
    const QList<QWidget*> controls = settingsControls();
    // The same controls FormCreate loaded, each written under its own object name.
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        QWidget* w = *it;
        const std::string key = us(w->objectName());
        // A radio group with nothing selected stores -1; a double spin box stores fixed text with
        // its decimals, 0.9 as "0.90", which QString::number writes with a dot whatever the
        // locale.
        if (auto* c = qobject_cast<QCheckBox*>(w))
            entries.addBool(key, c->isChecked());
        else if (auto* g = qobject_cast<RadioGroupBox*>(w))
            entries.addInteger(key, g->itemIndex());
        else if (auto* n = qobject_cast<IntegerBox*>(w))
            entries.addInteger(key, n->value());
        else if (auto* t = qobject_cast<QLineEdit*>(w))
            entries.addText(key, us(t->text()));
        else if (auto* d = qobject_cast<QComboBox*>(w))
            entries.addInteger(key, selectedItem(d));
        else if (auto* r = qobject_cast<QRadioButton*>(w))
            entries.addBool(key, r->isChecked());
        else if (auto* b = qobject_cast<ColorBox*>(w))
            entries.addInteger(key, b->color());
        else if (auto* l = qobject_cast<FontLabel*>(w))
            entries.addFont(key, l->fontSpec());
        else if (auto* n = qobject_cast<QSpinBox*>(w))
            entries.addInteger(key, n->value());
        else if (auto* r = qobject_cast<QDoubleSpinBox*>(w))
            entries.addText(key, us(QString::number(r->value(), 'f', r->decimals())));
        else if (auto* chapters = qobject_cast<ChapterListBox*>(w))
            entries.addText(key, ChaptersToText(chapters->checkedChapters()));
    }
    // Added by hand because the control search skips tag 0.
    entries.addFont("JX", JX->fontSpec());
    // All keys or none: a refused write leaves the file as it was and the dialog open.
    if (!context_.errors.show(context_.settings.writeAll(entries.entries()), this)) return;
    accept();
}

// Every font request, whatever its trigger, ends in chooseFont on the label concerned.
void Tfrm_set::TGDblClick(FontLabel* label) { chooseFont(label); }

void Tfrm_set::JXClick() { chooseFont(JX); }

void Tfrm_set::fGYMCClick(FontLabel* label) { chooseFont(label); }

void Tfrm_set::chooseFont(FontLabel* label) {
    // A local copy of the label's colour goes to the chooser, and whatever it holds afterwards is
    // applied together with the new font.
    QColor color = label->textColor();
    const std::optional<QFont> font = context_.prompter.chooseFont(this, label->font(), color);
    // With no font chosen, the label and its preview stay as they were.
    if (!font) return;
    label->setFontAndColor(*font, color);
    // A preview on the drill window until LoadSettings replaces it when the dialog closes.
    if (QWidget* target = previewTarget(label->tag())) copyFont(label, target);
}

QWidget* Tfrm_set::previewTarget(int tag) const {
    // Tag 1 is carriers[0], TG; tag 99 and any other tag have no preview, and a carrier left null
    // gives none either.
    if (tag >= 1 && tag <= 4) return preview_.carriers[tag - 1];
    return tag == 0 ? preview_.explanation : nullptr;
}

}  // namespace bramel
