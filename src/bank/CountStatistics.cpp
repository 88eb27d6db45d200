/*
 * Turns the rows of a count view into a table of column names and values, then derives from that
 * table the text the grid shows and the bars the chart draws. countQuestions steps the prepared
 * statement to its end and copies every column of each row. shownText and firstLevelBars read only
 * that table; keyColumns tells firstLevelBars where the three figures start for a mode. A mode
 * outside the known range is treated as mode 0 throughout.
 */
#include "bank/CountStatistics.h"

#include "store/Statements.h"

namespace bramel {
namespace {

// Out-of-range modes such as -1 or 4 become 0.
int knownMode(int mode) { return mode >= 0 && mode < static_cast<int>(kCountModeNames.size()) ? mode : 0; }

// How many grouping keys lead the rows of a mode's view; 数量, 已做 and 做错 follow them.
size_t keyColumns(int mode) { return knownMode(mode) < 2 ? 1 : 2; }

}  // namespace

// The first match wins, so "2" and "题型-纲要" both give 2.
int countModeNamed(const std::string& name) {
    for (size_t i = 0; i < kCountModeNames.size(); ++i)
        if (name == kCountModeNames[i] || name == std::to_string(i)) return static_cast<int>(i);
    return -1;
}

std::string CountTable::shownText(size_t row, size_t column) const {
    if (row >= rows.size() || column >= rows[row].size()) return {};
    // Rows ("A",1) then ("A",2) show "A" then "", while their other columns show in full.
    if (column == 0 && row > 0 && rows[row][0] == rows[row - 1][0]) return {};
    return rows[row][column].toText();
}

Result<CountTable> countQuestions(Database& db, int mode) {
    auto st = Statement::prepare(db, statements::countQuery(knownMode(mode)));
    if (!st) return st.status();
    CountTable table;
    for (int c = 0; c < st->columnCount(); ++c) table.columns.push_back(st->columnName(c));
    for (;;) {
        auto more = st->step();
        // A failed step returns its status, and the rows read so far are dropped.
        if (!more) return more.status();
        if (!more.value()) break;
        std::vector<Value> row;
        row.reserve(table.columns.size());
        for (int c = 0; c < st->columnCount(); ++c) row.push_back(st->column(c));
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::vector<CountBar> firstLevelBars(const CountTable& table, int mode) {
    const size_t keys = keyColumns(mode);
    std::vector<CountBar> bars;
    // Mode 2 has two key columns, so a table with fewer than five columns gives no bars.
    if (table.columns.size() < keys + 3) return bars;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        // Only consecutive rows merge: rows (X,a,3,2,1) and (X,b,4,1,0) make one bar X with 7, 3
        // and 1, but an X after a Y starts a second X bar.
        if (r == 0 || !(row[0] == table.rows[r - 1][0])) bars.push_back({row[0].toText(), 0, 0, 0});
        bars.back().count += row[keys].toInt();
        bars.back().answered += row[keys + 1].toInt();
        bars.back().wrong += row[keys + 2].toInt();
    }
    return bars;
}

}  // namespace bramel
