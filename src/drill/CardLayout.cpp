/*
 * Converts between cell numbers and pixel positions on the answer card, and sizes the card from
 * its last cell. Painting, hit-testing and sizing all use one pitch of a cell plus a 20-pixel gap,
 * so they agree on where each cell is.
 */
#include "drill/CardLayout.h"

namespace bramel::card {

Rect cellRect(int n) {
    const int index = n - 1;
    return {kLeft + (index % kPerRow) * (kCellWidth + kGap), kTop + (index / kPerRow) * (kCellHeight + kGap),
            kCellWidth, kCellHeight};
}

int cellAt(int x, int y, int count) {
    if (x < kLeft || y < kTop) return 0;
    const int column = (x - kLeft) / (kCellWidth + kGap);
    const int row = (y - kTop) / (kCellHeight + kGap);
    if (column >= kPerRow) return 0;
    const int n = row * kPerRow + column + 1;
    if (n > count) return 0;
    const Rect r = cellRect(n);
    // A point in the gap to the right of or below a cell maps to that cell's pitch but misses it:
    // x = 80, y = 30 gives cell 1, whose right edge is 75, so the result is 0.
    return x < r.right() && y < r.bottom() ? n : 0;
}

CardSize cardSize(int count, int room) {
    const int bottom = cellRect(count > 0 ? count : 1).bottom();
    const CardSize size =
        bottom + 20 > kMaxCardHeight ? CardSize{kMaxCardHeight, true, bottom + kTop} : CardSize{bottom + 50, false, bottom + 50};
    if (size.height > room) return {room, true, size.contentHeight};
    return size;
}

}  // namespace bramel::card
