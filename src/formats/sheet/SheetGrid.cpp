/*
 * Stores a sheet's texts back to back in arena_, with starts_ marking where each text ends, so a
 * 32-bit handle names a span. rows_ is an append-only list of fixed-width rows: set() only appends
 * a row or overwrites the last one. When set() sees a row arrive out of order, the first call to
 * cell() or rowCount() sorts and merges the rows once. find() then looks rows up by trying the
 * last hit and the row after it before a binary search. adoptRows moves another grid's rows in,
 * renumbering or resolving their handles.
 */
#include "formats/sheet/SheetGrid.h"

#include <algorithm>

namespace bramel {

// Two leading zeros make handle 0 the empty text and let handle 1 span starts_[1]..starts_[2].
// After add("abc"), starts_ is {0,0,3} and the handle is 1.
SheetGrid::SheetGrid() : starts_{0, 0} {}

void SheetGrid::reserveText(std::size_t bytes) { arena_.reserve(std::min(bytes, kMaxBytes / 2)); }

SheetGrid::Text SheetGrid::add(std::string_view text) {
    // An empty text gets handle 0 and takes no arena space.
    if (text.empty()) return 0;
    arena_.append(text);
    starts_.push_back(arena_.size());
    return static_cast<Text>(starts_.size() - 2);
}

std::string_view SheetGrid::text(Text t) const {
    // Handle 0 and any handle this grid never gave both read as empty.
    if (t == 0 || t + 1 >= starts_.size()) return {};
    return std::string_view(arena_).substr(starts_[t], starts_[t + 1] - starts_[t]);
}

std::size_t SheetGrid::rowCount() const {
    if (!sorted_) sortRows();  // merges the parts of a row written in pieces
    return rows_.size();
}

Status SheetGrid::room() const {
    // Counted by capacity, not size, since capacity is what is actually allocated.
    const std::size_t used = arena_.capacity() + starts_.capacity() * sizeof(std::size_t) + rows_.capacity() * sizeof(Row);
    if (used <= kMaxBytes) return Status::Ok();
    return Status::Error("工作表的内容超过 " + std::to_string(kMaxBytes >> 20) + " MB，无法导入", Status::Kind::TooLarge);
}

void SheetGrid::set(int row, int column, Text text) {
    if (row < 1 || column < 1 || column > kColumns) return;
    if (rows_.empty() || rows_.back().number != row) {
        // A row out of order is sorted in (and merged with an earlier part of itself)
        // once, when the grid is first read: a sheet written backwards costs one sort.
        if (!rows_.empty() && rows_.back().number > row) sorted_ = false;
        rows_.push_back(Row{row, {}});
    }
    rows_.back().cells[static_cast<size_t>(column - 1)] = text;
}

Status SheetGrid::adoptRows(SheetGrid&& sheet, const std::function<Result<Text>(Text)>& resolve) {
    // Text t (1..) of `sheet` becomes text t + offset here.
    const auto offset = static_cast<Text>(starts_.size() - 2);
    const std::size_t base = arena_.size();
    arena_.append(sheet.arena_);
    for (std::size_t t = 2; t < sheet.starts_.size(); ++t) starts_.push_back(base + sheet.starts_[t]);
    for (Row& row : sheet.rows_) {
        for (Text& cell : row.cells) {
            if (cell == 0) continue;
            // Handles without the pending bit name texts already copied in above, so only the
            // offset is added.
            if (!(cell & kPending)) {
                cell += offset;
                continue;
            }
            auto resolved = resolve(cell & ~kPending);
            if (!resolved) return resolved.status();
            cell = *resolved;
        }
    }
    rows_ = std::move(sheet.rows_);
    sorted_ = sheet.sorted_;
    // Positions in the old rows no longer apply to the adopted ones.
    lastFound_ = 0;
    return Status::Ok();
}

void SheetGrid::sortRows() const {
    // The sort is stable, so parts of one row keep the order they were set in, and the merge below
    // lets the later part win.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (kept > 0 && rows_[kept - 1].number == rows_[i].number) {
            for (std::size_t c = 0; c < rows_[i].cells.size(); ++c)
                if (rows_[i].cells[c]) rows_[kept - 1].cells[c] = rows_[i].cells[c];  // the later text wins
        } else {
            rows_[kept++] = rows_[i];
        }
    }
    rows_.resize(kept);
    sorted_ = true;
}

const SheetGrid::Row* SheetGrid::find(int row) const {
    if (!sorted_) sortRows();
    // Reading row by row hits lastFound_ or the row after it, which spares the binary search.
    for (std::size_t i = lastFound_; i < rows_.size() && i <= lastFound_ + 1; ++i)
        if (rows_[i].number == row) return &rows_[lastFound_ = i];
    auto it = std::lower_bound(rows_.begin(), rows_.end(), row, [](const Row& r, int n) { return r.number < n; });
    if (it == rows_.end() || it->number != row) return nullptr;
    lastFound_ = static_cast<std::size_t>(it - rows_.begin());
    return &*it;
}

std::string_view SheetGrid::cell(int row, int column) const {
    if (column < 1 || column > kColumns) return {};
    const Row* r = find(row);
    return r ? text(r->cells[static_cast<size_t>(column - 1)]) : std::string_view{};
}

}  // namespace bramel
