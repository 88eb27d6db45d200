#pragma once
// Where the answer card puts its cells and how high it is. Cell n (1-based) is the
// n-th question of the drill set; ten cells make a row.
#include <limits>

namespace bramel::card {

inline constexpr int kLeft = 40;
inline constexpr int kTop = 20;
inline constexpr int kGap = 20;
inline constexpr int kCellWidth = 35;
inline constexpr int kCellHeight = 25;
inline constexpr int kPerRow = 10;
inline constexpr int kCardWidth = 640;
inline constexpr int kMaxCardHeight = 768;

struct Rect {
    int left, top, width, height;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

Rect cellRect(int n);
// The cell under a point of the card's client area, 0 when the point hits none of
// the `count` cells.
int cellAt(int x, int y, int count);

struct CardSize {
    int height;         // of the card
    bool scrolls;       // the cells do not fit and the card scrolls
    int contentHeight;  // of the area the cells are painted on
};
// The last cell's bottom b decides: a card b + 50 high, or 768 high with a scroll bar
// when b + 20 is more than 768. A card without cells is as high as one with one row.
// A card higher than `room` (what the screen holds) is that high and scrolls.
CardSize cardSize(int count, int room = std::numeric_limits<int>::max());

}  // namespace bramel::card
