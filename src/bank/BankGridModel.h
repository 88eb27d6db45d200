#pragma once
// The bank grid's rows. Opening counts the rows of the grid statement; their ids are
// read in the grid's order a stretch at a time, as far as the view has looked, and the
// shown fields only for the rows the view asks for, a small page at a time, with a
// few pages kept. So on a bank of 100,000 questions a change of the filter costs about
// what counting the matches costs, and scrolling reads only what comes into view.
#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/Database.h"

namespace bramel {

class BankGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns, left to right; each shows the field its header names.
    enum Column { col_tm, col_da, col_jx, col_A, col_B, col_C, col_D, col_E, col_F, col_Fav, col_Sign,
                  col_type, col_gy, kColumnCount };

    explicit BankGridModel(Database& db, QObject* parent = nullptr);

    // Opens the grid narrowed to questions whose 题干, 答案 or A..E contain `filter`
    // (empty: every question whose type has a tmlx row). On failure the grid is empty.
    Status open(const std::string& filter);
    // Opens again with the filter and order in force.
    Status reopen() { return open(filter_); }
    // Orders the grid by `column` (a Column; -1: by id, the order of import) and opens
    // it again. The bank sorts; the grid still reads only what the view shows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Empties the grid until the next open.
    void close();
    int recordCount() const { return count_; }
    // The filter the grid was last opened with.
    const std::string& filter() const { return filter_; }
    // The question shown on `row`; 0 outside the grid or when it cannot be read.
    std::int64_t idAt(int row) const;
    // The row showing question `id`, reading ids as far as it takes; -1 when the grid does
    // not show it.
    int rowOf(std::int64_t id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Rows could not be read; they show blank. Said once per opening.
    void readFailed(const QString& message);

private:
    using Row = std::array<Value, kColumnCount>;
    static constexpr int kPageRows = 64;
    static constexpr size_t kCachedPages = 16;

    void forget();
    // Reads ids until `needed` are known or the grid has no more.
    Status readIds(int needed) const;
    // The selection of the `wanted` ids after those known, in the grid's order.
    BoundStatement nextIds(int wanted) const;
    const Row& rowAt(int row) const;
    Status loadPage(int page, std::vector<Row>& rows) const;
    void reportOnce(const Status& failure) const;

    Database& db_;
    mutable std::optional<Statement> rowById_;
    mutable std::optional<Statement> idsAfter_;
    QStringList headers_;
    std::string filter_;
    int sortColumn_ = -1;
    bool descending_ = false;
    int count_ = 0;
    mutable std::vector<std::int64_t> ids_;  // of the first rows, in grid order
    mutable bool allIdsRead_ = false;
    mutable std::map<int, std::vector<Row>> pages_;
    mutable std::deque<int> pageOrder_;  // oldest first, for eviction
    mutable bool failureReported_ = false;
};

}  // namespace bramel
