#include "settings/RadioGroupBox.h"

#include <QGridLayout>

#include "settings/SettingsDialogRules.h"

namespace bramel {

RadioGroupBox::RadioGroupBox(const QString& name, const QString& caption, const QStringList& items, int columns,
                             QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(columns) {
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        // Unnamed on purpose: the buttons are parts of the group, not settings of their own.
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        grid->addWidget(button, i / columns, i % columns);
        buttons_ << button;
    }
}

void RadioGroupBox::setItemIndex(int index) {
    const int shown = radioGroupIndexShown(index, static_cast<int>(buttons_.size()));
    if (shown >= 0) {
        buttons_[shown]->setChecked(true);
        return;
    }
    // An exclusive group never lets its checked button go by itself.
    group_->setExclusive(false);
    for (auto* b : buttons_) b->setChecked(false);
    group_->setExclusive(true);
}

}  // namespace bramel
