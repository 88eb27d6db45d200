#include "bank/BankGridModel.h"

#include <algorithm>

#include "ui/QtConvert.h"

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
    forget();
    filter_ = filter;
    const auto prepare = [this](std::optional<Statement>& slot, const std::string& sql) {
        auto st = Statement::prepare(db_, sql);
        if (st) slot.emplace(std::move(st.value()));
        return st.status();
    };
    Status status;
    if (!rowById_) status = prepare(rowById_, statements::kGridRowById);
    if (status) status = prepare(idsAfter_, nextIds(0).sql);
    if (status) {
        const BoundStatement count = statements::gridCount(filter);
        auto n = db_.scalar(count.sql, count.params);
        if (n) count_ = static_cast<int>(n->toInt());
        else status = n.status();
    }
    if (!status) forget();
    endResetModel();
    return status;
}

void BankGridModel::close() {
    beginResetModel();
    forget();
    endResetModel();
}

void BankGridModel::forget() {
    count_ = 0;
    ids_.clear();
    allIdsRead_ = false;
    idsAfter_.reset();
    pages_.clear();
    pageOrder_.clear();
    failureReported_ = false;
}

Status BankGridModel::readIds(int needed) const {
    while (static_cast<int>(ids_.size()) < needed && !allIdsRead_) {
        const int known = static_cast<int>(ids_.size());
        // Stretches grow with what is known: a jump to the end reads in few steps.
        const int wanted = std::max({needed - known, known, kPageRows});
        const BoundStatement next = nextIds(wanted);
        Statement& st = *idsAfter_;
        st.reset();
        if (Status s = st.bind(next.params); !s) return s;
        for (;;) {
            auto more = st.step();
            if (!more) return more.status();
            if (!more.value()) break;
            ids_.push_back(st.columnInt(0));
        }
        // Reset at once: a finished statement must not hold the bank's read snapshot.
        st.reset();
        if (static_cast<int>(ids_.size()) - known < wanted) allIdsRead_ = true;
    }
    return Status::Ok();
}

BoundStatement BankGridModel::nextIds(int wanted) const {
    // In id order the next stretch starts after the last id known; in another order it
    // starts at the number of rows known.
    if (sortColumn_ < 0) return statements::gridIdsAfter(filter_, ids_.empty() ? 0 : ids_.back(), wanted);
    return statements::gridIdsSorted(filter_, static_cast<size_t>(sortColumn_), descending_,
                                     static_cast<std::int64_t>(ids_.size()), wanted);
}

void BankGridModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column >= 0 && column < kColumnCount ? column : -1;
    descending_ = order == Qt::DescendingOrder;
    if (Status s = reopen(); !s) reportOnce(s);
}

std::int64_t BankGridModel::idAt(int row) const {
    if (row < 0 || row >= recordCount()) return 0;
    if (Status s = readIds(row + 1); !s) reportOnce(s);
    // Questions deleted by another program since the grid opened leave the last rows without one.
    return row < static_cast<int>(ids_.size()) ? ids_[static_cast<size_t>(row)] : 0;
}

int BankGridModel::rowOf(std::int64_t id) const {
    for (size_t row = 0;; ++row) {
        if (row == ids_.size()) {
            if (allIdsRead_ || static_cast<int>(row) >= recordCount()) return -1;
            if (Status s = readIds(static_cast<int>(row) + 1); !s) {
                reportOnce(s);
                return -1;
            }
            if (row == ids_.size()) return -1;
        }
        if (ids_[row] == id) return static_cast<int>(row);
    }
}

int BankGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : recordCount(); }

int BankGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

Status BankGridModel::loadPage(int page, std::vector<Row>& rows) const {
    const int begin = page * kPageRows;
    const int end = std::min(begin + kPageRows, recordCount());
    if (Status s = readIds(end); !s) return s;
    Statement& st = *rowById_;
    for (int r = begin; r < end && r < static_cast<int>(ids_.size()); ++r) {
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
        if (Status s = loadPage(page, rows); !s) reportOnce(s);
        it = pages_.emplace(page, std::move(rows)).first;
        pageOrder_.push_back(page);
    }
    return it->second[static_cast<size_t>(row % kPageRows)];
}

void BankGridModel::reportOnce(const Status& failure) const {
    if (failureReported_) return;
    failureReported_ = true;
    // Views ask for data while painting: whoever shows the message must do so after
    // the paint, through a queued connection.
    emit const_cast<BankGridModel*>(this)->readFailed(qs(failure.message()));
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
