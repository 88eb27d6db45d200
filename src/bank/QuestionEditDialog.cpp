/*
 * Builds the question form, fills it either from the stored question or from a model for a new
 * one, and saves on 保存. `fill` puts a draft into the widgets, `draft` reads them back, and
 * `typeChange` enables the option fields only for choice types. A save runs the draft through
 * `checkedQuestion` and then `saveQuestion`. `savedId_` is set only after a successful write, just
 * before the dialog closes accepted.
 */
#include "bank/QuestionEditDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/DisplaySettings.h"
#include "ui/QtConvert.h"

namespace bramel {

Tfrm_edit::Tfrm_edit(AppContext& context, std::int64_t id, const QuestionDraft& model, const std::string& rightWord,
                     const std::string& wrongWord, QWidget* parent)
    : QDialog(parent), context_(context), id_(id), rightWord_(rightWord), wrongWord_(wrongWord) {
    setObjectName("frm_edit");
    setWindowTitle(id == 0 ? "新增题目" : "编辑题目");
    resize(640, 600);

    auto* form = new QFormLayout;
    cbb_type = new QComboBox(this);
    cbb_type->setObjectName("cbb_type");
    // The combo box index is used as the question type in both `fill` and `draft`, so the names
    // must stay in type order 0..3.
    for (const char* name : kTypeNames) cbb_type->addItem(QString::fromUtf8(name));
    form->addRow("题型", cbb_type);
    edt_gy = new QLineEdit(this);
    edt_gy->setObjectName("edt_gy");
    form->addRow("纲要", edt_gy);
    mmo_tm = new QPlainTextEdit(this);
    mmo_tm->setObjectName("mmo_tm");
    form->addRow("题干", mmo_tm);
    for (size_t k = 0; k < edt_options.size(); ++k) {
        const QString letter(QChar('A' + static_cast<int>(k)));
        edt_options[k] = new QLineEdit(this);
        edt_options[k]->setObjectName("edt_" + letter);
        form->addRow(letter, edt_options[k]);
    }
    edt_da = new QLineEdit(this);
    edt_da->setObjectName("edt_da");
    form->addRow("答案", edt_da);
    mmo_jx = new QPlainTextEdit(this);
    mmo_jx->setObjectName("mmo_jx");
    form->addRow("解析", mmo_jx);

    btn_save = new QPushButton("保存", this);
    btn_save->setObjectName("btn_save");
    btn_save->setDefault(true);
    btn_cancel = new QPushButton("取消", this);
    btn_cancel->setObjectName("btn_cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);

    connect(btn_save, &QPushButton::clicked, this, &Tfrm_edit::btn_saveClick);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbb_type, &QComboBox::currentIndexChanged, this, &Tfrm_edit::typeChange);

    // A new question takes only its type and outline from the model; stem, options, answer and
    // explanation start blank.
    if (id == 0) {
        QuestionDraft fresh;
        fresh.type = model.type;
        fresh.outline = model.outline;
        fill(fresh);
    } else if (auto stored = loadQuestion(context_.db, id)) {
        fill(*stored);
    } else {
        context_.errors.show(stored.status(), this);
        btn_save->setEnabled(false);
    }
}

void Tfrm_edit::fill(const QuestionDraft& d) {
    // A type outside the combo box's range shows as type 0.
    cbb_type->setCurrentIndex(d.type >= 0 && d.type < cbb_type->count() ? d.type : 0);
    edt_gy->setText(qs(d.outline));
    mmo_tm->setPlainText(qs(d.stem));
    for (size_t k = 0; k < edt_options.size(); ++k) edt_options[k]->setText(qs(d.options[k]));
    edt_da->setText(qs(d.answer));
    mmo_jx->setPlainText(qs(d.explanation));
    // Called directly because `setCurrentIndex` with the index already shown emits no change,
    // which leaves the option fields in their old state.
    typeChange();
}

QuestionDraft Tfrm_edit::draft() const {
    QuestionDraft d;
    d.type = cbb_type->currentIndex();
    d.outline = us(edt_gy->text());
    d.stem = us(mmo_tm->toPlainText());
    for (size_t k = 0; k < edt_options.size(); ++k) d.options[k] = us(edt_options[k]->text());
    d.answer = us(edt_da->text());
    d.explanation = us(mmo_jx->toPlainText());
    return d;
}

void Tfrm_edit::typeChange() {
    // True/false and essay questions have no options; what was typed stays until saved.
    const bool choice = cbb_type->currentIndex() < 2;
    for (QLineEdit* option : edt_options) option->setEnabled(choice);
}

void Tfrm_edit::btn_saveClick() {
    const auto checked = checkedQuestion(draft(), rightWord_, wrongWord_);
    // A refused draft keeps the dialog open with everything as typed, so the user can correct it.
    if (!checked) {
        context_.prompter.inform(this, qs("无法保存：" + checked.message()));
        return;
    }
    const auto saved = saveQuestion(context_.db, id_, *checked);
    // A failed write is reported and the dialog stays open, with `savedId_` still 0.
    if (!context_.errors.show(saved.status(), this)) return;
    savedId_ = *saved;
    accept();
}

}  // namespace bramel
