#pragma once
// A titled group of radio buttons laid out row by row in a fixed number of columns,
// of which at most one is selected; the selection is an item index.
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

namespace bramel {

class RadioGroupBox : public QGroupBox {
    Q_OBJECT
public:
    RadioGroupBox(const QString& name, const QString& caption, const QStringList& items, int columns,
                  QWidget* parent);

    // -1 when no item is selected.
    int itemIndex() const { return group_->checkedId(); }
    // An index above the last item selects the last; a negative one clears the selection.
    void setItemIndex(int index);

    int columns() const { return columns_; }
    QList<QRadioButton*> buttons() const { return buttons_; }

private:
    QButtonGroup* group_;
    QList<QRadioButton*> buttons_;
    int columns_;
};

}  // namespace bramel
