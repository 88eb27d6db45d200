#pragma once
// The edit dialog `Tfrm_edit` "编辑题目" (or "新增题目"): one question's type, outline, stem,
// options A–F, answer and explanation. 保存 checks the texts like an import row
// (QuestionEdit.h): a refusal is told with its reason and the dialog stays open; a
// question that passes is written in one statement and the dialog closes accepted.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <cstdint>

#include "bank/QuestionEdit.h"
#include "ui/AppContext.h"

namespace bramel {

class Tfrm_edit : public QDialog {
    Q_OBJECT
public:
    // Question `id` of the bank, or a new one when `id` is 0 (type and outline taken
    // from `model`, when given, so a run of new questions is quick to type).
    Tfrm_edit(AppContext& context, std::int64_t id, const QuestionDraft& model, const std::string& rightWord,
              const std::string& wrongWord, QWidget* parent);

    // The id saved (the new one after 新增); 0 until saved.
    std::int64_t savedId() const { return savedId_; }

    QComboBox* cbb_type;
    QLineEdit* edt_gy;
    QPlainTextEdit* mmo_tm;
    std::array<QLineEdit*, 6> edt_options;  // edt_A .. edt_F
    QLineEdit* edt_da;
    QPlainTextEdit* mmo_jx;
    QPushButton* btn_save;
    QPushButton* btn_cancel;

public slots:
    void btn_saveClick();

private:
    QuestionDraft draft() const;
    void fill(const QuestionDraft& d);
    void typeChange();

    AppContext& context_;
    std::int64_t id_;
    std::string rightWord_;
    std::string wrongWord_;
    std::int64_t savedId_ = 0;
};

}  // namespace bramel
