#include "bank/BarLayout.h"

#include <algorithm>
#include <cmath>

namespace bramel {
namespace {

// `part` of `whole` in units of `span`, rounded to the nearest unit.
int scaled(std::int64_t part, std::int64_t whole, int span) {
    if (whole <= 0) return 0;
    return static_cast<int>(std::llround(static_cast<double>(part) * span / static_cast<double>(whole)));
}

}  // namespace

BarLayout layoutBars(const std::vector<CountBar>& bars, int width, int labelWidth, int numberWidth, int rowHeight) {
    BarLayout out;
    out.labelLeft = kChartMargin;
    out.labelWidth = std::max(0, labelWidth);
    out.barLeft = out.labelLeft + out.labelWidth + kChartGap;
    out.barSpan = std::max(1, width - out.barLeft - kChartGap - std::max(0, numberWidth) - kChartMargin);
    out.rowHeight = std::max(1, rowHeight);
    out.height = 2 * kChartMargin + static_cast<int>(bars.size()) * out.rowHeight;
    std::int64_t most = 0;
    for (const CountBar& b : bars) most = std::max(most, b.count);
    const int thickness = std::max(1, out.rowHeight * 2 / 3);
    for (size_t i = 0; i < bars.size(); ++i) {
        const CountBar& b = bars[i];
        BarPlace p;
        p.top = kChartMargin + static_cast<int>(i) * out.rowHeight;
        p.barTop = p.top + (out.rowHeight - thickness) / 2;
        p.barHeight = thickness;
        p.barLength = b.count > 0 ? std::max(1, scaled(b.count, most, out.barSpan)) : 0;
        // Shares of the bar's own length, so a bar drawn longer than its count would give
        // is shaded in the same proportions; both ends are scaled, not both lengths, so
        // no rounding gap opens between the stretches.
        const std::int64_t right = std::clamp<std::int64_t>(b.answered - b.wrong, 0, b.count);
        const std::int64_t answered = std::clamp<std::int64_t>(b.answered, right, b.count);
        p.rightLength = scaled(right, b.count, p.barLength);
        p.wrongLength = scaled(answered, b.count, p.barLength) - p.rightLength;
        out.bars.push_back(p);
    }
    return out;
}

}  // namespace bramel
