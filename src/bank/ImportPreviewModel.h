#pragma once
// The rows of the import preview: every question read so far, with where it stands in
// the file, its type, texts and warnings. It grows a stretch at a time as the reading
// goes on; what it holds is exactly what the import writes.
#include <QAbstractTableModel>

#include <memory>

#include "bank/ImportPlan.h"

namespace bramel {

class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { col_pos, col_type, col_gy, col_tm, col_da, col_A, col_B, col_C, col_D, col_E, col_F, col_jx,
                  col_warn, kColumnCount };

    explicit ImportPreviewModel(QObject* parent = nullptr)
        : QAbstractTableModel(parent), plan_(std::make_shared<ImportPlan>()) {}

    // Adds a later stretch of the same reading.
    void append(ImportPlan&& part);
    const ImportPlan& plan() const { return *plan_; }
    // The plan for work on another thread once the reading has ended, when it no longer
    // changes: it stays alive for that work even when the preview is closed first.
    std::shared_ptr<const ImportPlan> sharedPlan() const { return plan_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const ReadQuestion& read, int column) const;

    std::shared_ptr<ImportPlan> plan_;
};

}  // namespace bramel
