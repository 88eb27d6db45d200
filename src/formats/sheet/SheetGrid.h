#pragma once
// The cells of one sheet that the import reads (columns 1..kColumns), kept compact:
// all texts in one arena, each row a small array of text handles. A 100,000-row sheet
// costs its texts plus 48 bytes a row, and nothing for empty rows.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace bramel {

class SheetGrid {
public:
    static constexpr int kColumns = 12;
    using Text = std::uint32_t;  // handle of a stored text; 0 is the empty text

    // The most a grid may take, as allocated (texts, their handles, rows). A workbook
    // that needs more is refused: a few megabytes of zip can claim gigabytes of cells.
    static constexpr std::size_t kMaxBytes = std::size_t{128} << 20;

    // A cell's handle with this bit stands for a text the grid does not hold yet
    // (adoptRows); the rest of it says which.
    static constexpr Text kPending = Text{1} << 31;

    SheetGrid();
    // Makes room for about `bytes` of text at once, sparing the copies of a growing
    // arena; within kMaxBytes / 2, so a reserve alone never exhausts the grid's room.
    void reserveText(std::size_t bytes);
    // Stores a text and returns its handle (the same text stored twice gets two).
    Text add(std::string_view text);
    // Puts a stored text at 1-based (row, column); columns beyond kColumns are ignored.
    // Rows usually come in ascending order; others are sorted in when read.
    void set(int row, int column, Text text);
    // The text at 1-based (row, column); empty outside the stored cells.
    std::string_view cell(int row, int column) const;
    std::string_view text(Text t) const;
    // The rows holding at least one stored cell.
    std::size_t rowCount() const;
    // Ok while the grid is within kMaxBytes; readers ask after each cell they store.
    Status room() const;
    // Takes the rows of `sheet`, a grid read apart from this one, which has no rows:
    // their texts are copied here, and each pending handle becomes the handle (of this
    // grid) `resolve` gives for it. Fails as `resolve` first fails; the grid is then
    // of no use.
    Status adoptRows(SheetGrid&& sheet, const std::function<Result<Text>(Text pending)>& resolve);

private:
    struct Row {
        int number;
        std::array<Text, kColumns> cells;
    };
    const Row* find(int row) const;
    void sortRows() const;

    std::string arena_;
    std::vector<std::size_t> starts_;  // text t spans [starts_[t], starts_[t+1])
    mutable std::vector<Row> rows_;
    mutable bool sorted_ = true;
    mutable std::size_t lastFound_ = 0;  // rows are mostly read in order
};

}  // namespace bramel
