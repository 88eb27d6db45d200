#pragma once
// The counts of the statistics window: the bank counted by one of four modes through its
// count view, the cells as the grid shows them, and the bars of the chart below it.
// The window shows what these return and counts nothing itself.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "store/Database.h"

namespace bramel {

// The modes in the order of the mode box; the index is the mode.
inline constexpr std::array<const char*, 4> kCountModeNames = {"题型", "纲要", "题型-纲要", "纲要-题型"};
// The mode named `name`, either its index ("0".."3") or its item ("题型-纲要"); -1 for neither.
int countModeNamed(const std::string& name);

// The result of one count view: its column names in its order, and its rows.
struct CountTable {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;

    // The text of a cell as the grid shows it: the first column is blank where it repeats
    // the row above, so a group's key shows once, on its first row.
    std::string shownText(size_t row, size_t column) const;
};

// Runs the count view of `mode` (0..3; another value counts as 0). On failure the
// database's message; nothing is changed.
Result<CountTable> countQuestions(Database& db, int mode);

// One bar of the chart: a group of the first grouping level and its figures.
struct CountBar {
    std::string label;
    std::int64_t count = 0;
    std::int64_t answered = 0;
    std::int64_t wrong = 0;
};
// The groups of the first grouping level of `table`, counted by `mode`, in the table's
// order: consecutive rows sharing the first column make one bar with their figures
// added. A table without the figures after its keys gives no bars.
std::vector<CountBar> firstLevelBars(const CountTable& table, int mode);

}  // namespace bramel
