#include "bank/BankGridModel.h"

#include "app/QtConvert.h"

namespace bramel {

BankGridModel::BankGridModel(Database& db, QObject* parent) : QAbstractTableModel(parent), db_(db) {
    // The row statement names the columns; a bank it cannot be prepared on shows
    // bare headers and reports why on opening.
    if (auto st = Statement::prepare(db_, statements::kGridRowById)) {
        for (int i = 0; i < st->columnCount(); ++i) headers_ << qs(st->columnName(i));
        rowById_.emplace(std::move(st.value()));
    }
    while (headers_.size() < kColumnCount) headers_ << QString();
}

Status BankGridModel::open(const std::string& filter) {
    beginResetModel();
    filter_ = filter;
    ids_.clear();
    pages_.clear();
    pageOrder_.clear();
    failureReported_ = false;
    const BoundStatement grid = statements::gridFiltered(filter);
    Status status;
    if (auto select = Statement::prepare(db_, statements::idsOf(grid.sql))) {
        status = select->bind(grid.params);
        while (status) {
            auto more = select->step();
            if (!more) status = more.status();
            else if (!more.value()) break;
            else ids_.push_back(select->columnInt(0));
        }
    } else {
        status = select.status();
    }
    if (status && !rowById_) {
        auto st = Statement::prepare(db_, statements::kGridRowById);
        if (st) rowById_.emplace(std::move(st.value()));
        else status = st.status();
    }
    if (!status) ids_.clear();
    endResetModel();
    return status;
}

void BankGridModel::close() {
    beginResetModel();
    ids_.clear();
    pages_.clear();
    pageOrder_.clear();
    endResetModel();
}

std::int64_t BankGridModel::idAt(int row) const {
    if (row < 0 || row >= recordCount()) return 0;
    return ids_[static_cast<size_t>(row)];
}

int BankGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : recordCount(); }

int BankGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

Status BankGridModel::loadPage(int page, std::vector<Row>& rows) const {
    Statement& st = *rowById_;
    const int begin = page * kPageRows;
    const int end = std::min(begin + kPageRows, recordCount());
    for (int r = begin; r < end; ++r) {
        st.reset();
        if (Status s = st.bind(1, Value(ids_[static_cast<size_t>(r)])); !s) return s;
        auto found = st.step();
        if (!found) return found.status();
        // A question deleted by another program since the grid opened shows blank.
        if (found.value())
            for (int c = 0; c < kColumnCount; ++c) rows[static_cast<size_t>(r - begin)][static_cast<size_t>(c)] = st.column(c);
    }
    st.reset();
    return Status::Ok();
}

const BankGridModel::Row& BankGridModel::rowAt(int row) const {
    const int page = row / kPageRows;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        if (pages_.size() >= kCachedPages) {
            pages_.erase(pageOrder_.front());
            pageOrder_.pop_front();
        }
        std::vector<Row> rows(kPageRows);
        // open() leaves no rows without the row statement.
        const Status s = loadPage(page, rows);
        if (!s && !failureReported_) {
            failureReported_ = true;
            // Views ask for data while painting: whoever shows the message must do so
            // after the paint, through a queued connection.
            emit const_cast<BankGridModel*>(this)->readFailed(qs(s.message()));
        }
        it = pages_.emplace(page, std::move(rows)).first;
        pageOrder_.push_back(page);
    }
    return it->second[static_cast<size_t>(row % kPageRows)];
}

QVariant BankGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= kColumnCount) return {};
    const bool flag = index.column() == col_Fav || index.column() == col_Sign;
    if (role == Qt::CheckStateRole && flag)
        return rowAt(index.row())[static_cast<size_t>(index.column())].toBool() ? Qt::Checked : Qt::Unchecked;
    if (flag || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    QString text = qs(rowAt(index.row())[static_cast<size_t>(index.column())].toText());
    // One line per row in the grid; the tooltip keeps the line breaks.
    if (role == Qt::DisplayRole) text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\n', ' ').replace('\r', ' ');
    return text;
}

QVariant BankGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return headers_[section];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags BankGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace bramel
