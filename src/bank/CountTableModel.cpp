/*
 * A read-only Qt table model over one CountTable. setTable replaces the whole table between the
 * reset signals, and every read goes through that table, with display text taken from shownText.
 */
#include "bank/CountTableModel.h"

#include "ui/QtConvert.h"

namespace bramel {

void CountTableModel::setTable(CountTable table) {
    // The begin and end calls must bracket the swap so that views drop rows and indexes taken from
    // the old table.
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int CountTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int CountTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
}

QVariant CountTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<size_t>(index.row());
    const auto column = static_cast<size_t>(index.column());
    // shownText itself returns empty text for a cell outside the table.
    if (role == Qt::DisplayRole) return qs(table_.shownText(row, column));
    // Numbers line up on their last digit, whatever column holds them.
    if (role == Qt::TextAlignmentRole && row < table_.rows.size() && column < table_.rows[row].size() &&
        table_.rows[row][column].isInt())
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CountTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1, whatever the table holds.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(table_.columns.size())) return {};
    return qs(table_.columns[static_cast<size_t>(section)]);
}

}  // namespace bramel
