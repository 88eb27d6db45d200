#pragma once
// The statistics grid's rows: whatever columns the count table has, in its order, headed
// by their names; the first column blank where it repeats the row above. Read-only.
#include <QAbstractTableModel>

#include "bank/CountStatistics.h"

namespace bramel {

class CountTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CountTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows `table`: columns and rows are built anew.
    void setTable(CountTable table);
    // No columns and no rows until the next show.
    void clear() { setTable({}); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    CountTable table_;
};

}  // namespace bramel
