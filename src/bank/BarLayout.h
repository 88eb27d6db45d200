#pragma once
// Where the statistics chart draws its bars: one row per group, the label on the left,
// the bar's length in proportion to the group's count, its answered part split into a
// right and a wrong stretch at its start, the count written after it. Pure arithmetic,
// so the chart paints what a test can check.
#include <vector>

#include "bank/CountStatistics.h"

namespace bramel {

struct BarPlace {
    int top = 0;          // of the row; the bar is centred in it
    int barTop = 0;
    int barHeight = 0;
    int barLength = 0;    // the whole count; 0 only for a count of 0
    int rightLength = 0;  // answered right, from the bar's start
    int wrongLength = 0;  // answered wrong, right after the right stretch
};

struct BarLayout {
    int labelLeft = 0;
    int labelWidth = 0;
    int barLeft = 0;
    int barSpan = 0;  // the length of the longest bar
    int rowHeight = 0;
    int height = 0;   // of everything, margins included
    std::vector<BarPlace> bars;
};

inline constexpr int kChartMargin = 8;
inline constexpr int kChartGap = 6;

// The layout of `bars` in a chart `width` wide whose labels need `labelWidth` and whose
// count texts `numberWidth`, a row `rowHeight` high. The longest bar fills the room left
// between label and count; every other bar is shorter in proportion, but one with a
// count is at least one unit long so that it shows.
BarLayout layoutBars(const std::vector<CountBar>& bars, int width, int labelWidth, int numberWidth, int rowHeight);

}  // namespace bramel
