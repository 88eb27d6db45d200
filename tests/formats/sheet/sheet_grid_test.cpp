// The grid every reader fills: rows in any order, the same row in several parts, and
// the ceiling past which a reader refuses the workbook.
#include <gtest/gtest.h>

#include "formats/sheet/SheetGrid.h"

using namespace bramel;

TEST(SheetGrid, RowsInAnyOrderAndInPartsReadAsOne) {
    SheetGrid grid;
    // Backwards, so every row arrives out of order; row 3 comes in two parts.
    for (int row = 50000; row >= 1; --row) grid.set(row, 1, grid.add(std::to_string(row)));
    grid.set(3, 2, grid.add("second part"));
    grid.set(3, 1, grid.add("rewritten"));
    EXPECT_EQ(grid.cell(1, 1), "1");
    EXPECT_EQ(grid.cell(3, 1), "rewritten");
    EXPECT_EQ(grid.cell(3, 2), "second part");
    EXPECT_EQ(grid.cell(50000, 1), "50000");
    EXPECT_EQ(grid.cell(50001, 1), "");
    EXPECT_EQ(grid.cell(2, 2), "");
    EXPECT_EQ(grid.rowCount(), 50000u);  // row 3's parts are one row
}

TEST(SheetGrid, RefusesToGrowPastItsCeiling) {
    SheetGrid grid;
    const std::string megabyte(1 << 20, 'x');
    size_t added = 0;
    while (grid.room() && added < 2 * (SheetGrid::kMaxBytes >> 20)) grid.add(megabyte), ++added;
    EXPECT_FALSE(grid.room());
    EXPECT_NE(grid.room().message().find("128 MB"), std::string::npos);
    EXPECT_GE(added, (SheetGrid::kMaxBytes >> 20) / 2);  // what a real sheet may hold stays well within
    EXPECT_LE(added, (SheetGrid::kMaxBytes >> 20) + 1);
}
