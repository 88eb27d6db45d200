/*
 * Reads an OpenDocument spreadsheet package into a SheetGrid. readOds first streams settings.xml
 * through SettingsHandler to learn the active table's name, then streams content.xml through
 * ContentHandler. ContentHandler follows one top-level table and gathers each cell's text and
 * repeat count into a per-row array. When the row ends, it copies that array into the grid once
 * for each time the row repeats. The first error a handler meets is kept in error_ and given back
 * through status(). When the named table is absent, content.xml is parsed a second time into a
 * fresh grid with no name wanted, so the first table is read.
 */
#include "formats/sheet/OdsReader.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "formats/sheet/CellText.h"

namespace bramel {
namespace {

// Spreadsheets stop at this many rows; repeats past it are padding, not data.
constexpr long kMaxRows = 1048576;

// The repeat attribute as a count: 1 when it is absent, not a number, out of range for long, zero
// or negative. from_chars stops at the first non-digit, so "3x" counts as 3.
long repeatCount(const XmlElement& e, const char* attribute) {
    std::string text;
    long n = 1;
    if (!e.attribute(attribute, text)) return 1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && n > 0 ? n : 1;
}

// settings.xml: <config:config-item config:name="ActiveTable">Sheet2</config:config-item>
class SettingsHandler : public XmlHandler {
public:
    std::string activeTable;
    // Any element start or end clears inActive_, so only text directly inside the item is kept.
    // found_ makes every later ActiveTable item ignored.
    void start(const XmlElement& e) override {
        inActive_ = e.is("config-item") && e.attribute("name") == "ActiveTable" && !found_;
    }
    void end(std::string_view) override {
        if (inActive_) found_ = true;
        inActive_ = false;
    }
    void text(std::string_view chars) override {
        if (inActive_) activeTable.append(chars);
    }

private:
    bool inActive_ = false, found_ = false;
};

// Only elements inside the chosen table at nesting depth 1 are looked at. A table nested deeper
// raises tableDepth_, and its contents are skipped.
class ContentHandler : public XmlHandler {
public:
    ContentHandler(SheetGrid& grid, std::string activeTable) : grid_(grid), wanted_(std::move(activeTable)) {}
    std::string tableName;
    bool foundTable = false;

    void start(const XmlElement& e) override {
        if (e.is("table")) {
            ++tableDepth_;
            // Picks the first top-level table whose name matches wanted_, or simply the first when
            // wanted_ is empty. foundTable keeps every later table from being read.
            if (tableDepth_ == 1 && !foundTable && (wanted_.empty() || e.attribute("name") == wanted_)) {
                foundTable = reading_ = true;
                tableName = e.attribute("name");
            }
            return;
        }
        if (!reading_ || tableDepth_ != 1) return;
        if (inCell_) {
            startInCell(e);
        } else if (e.is("table-row")) {
            rowRepeat_ = repeatCount(e, "number-rows-repeated");
            column_ = 0;
            // Each row starts with no handles, so a column the row does not fill stays empty
            // rather than keeping the previous row's text.
            rowCells_.fill({});
            rowHasText_ = false;
        } else if (e.is("table-cell") || e.is("covered-table-cell")) {
            startCell(e);
        }
    }

    void end(std::string_view name) override {
        if (name == "table") {
            // Leaving the chosen table stops reading for good, since foundTable is already set.
            if (tableDepth_ == 1) reading_ = false;
            --tableDepth_;
            return;
        }
        if (!reading_ || tableDepth_ != 1) return;
        if (inCell_) {
            if (name == "table-cell" || name == "covered-table-cell") finishCell();
            else if (name == "annotation") --annotation_;
            else if (name == "p" || name == "h") inParagraph_ = false;
        } else if (name == "table-row") {
            finishRow();
        }
    }

    void text(std::string_view chars) override {
        // Only text inside a paragraph or heading of the cell, and outside any annotation, becomes
        // cell text.
        if (inParagraph_ && annotation_ == 0) append(chars);
    }

    Status status() const override { return error_.empty() ? Status::Ok() : Status::Error(error_); }

private:
    void startCell(const XmlElement& e) {
        inCell_ = true;
        columnRepeat_ = repeatCount(e, "number-columns-repeated");
        valueType_ = e.attribute("value-type");
        value_.clear();
        // Typed cells take their value from attributes. Their text content is still collected, but
        // finishCell uses it only for string and untyped cells.
        if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency") e.attribute("value", value_);
        else if (valueType_ == "boolean") e.attribute("boolean-value", value_);
        else if (valueType_ == "date") e.attribute("date-value", value_);
        else if (valueType_ == "time") e.attribute("time-value", value_);
        text_.clear();
        overlong_ = false;
        paragraphs_ = 0;
        annotation_ = 0;
    }

    void startInCell(const XmlElement& e) {
        if (e.is("annotation")) {
            ++annotation_;
        } else if (annotation_ > 0) {
            return;
        } else if (e.is("p") || e.is("h")) {
            // Paragraphs after the first are joined by a newline: two paragraphs "a" and "b" give
            // "a\nb".
            if (paragraphs_++ > 0) append("\n");
            inParagraph_ = true;
        } else if (e.is("s")) {
            // A run of spaces is expanded to at most 1000 spaces, however large its count.
            append(std::string(static_cast<size_t>(std::min(repeatCount(e, "c"), 1000L)), ' '));
        } else if (e.is("tab")) {
            append("\t");
        } else if (e.is("line-break")) {
            append("\n");
        }
    }

    // A cell's text is kept up to what a cell may hold; past it only the excess is noted.
    void append(std::string_view chars) {
        // Whole chunks only: a chunk that would pass the limit is dropped entirely, not cut at the
        // limit.
        if (text_.size() + chars.size() <= celltext::kMaxCellBytes) {
            text_.append(chars);
            return;
        }
        overlong_ = true;
        // A cell the import reads is refused at once, without reading the rest of it.
        if (column_ < SheetGrid::kColumns && error_.empty())
            error_ = celltext::tooLongMessage(row_ + 1, column_ + 1, celltext::kMaxCellBytes + 1);
    }

    void finishCell() {
        inCell_ = inParagraph_ = false;
        std::string out;
        if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency")
            out = celltext::generalNumber(value_);
        else if (valueType_ == "boolean") out = celltext::boolean(value_ == "true" || value_ == "1");
        else if (valueType_ == "date") out = celltext::isoDate(value_);
        else if (valueType_ == "time") out = celltext::isoDuration(value_);
        else out = text_;
        // Typed values are checked too, after conversion. An overlong cell's length is reported as
        // kMaxCellBytes + 1, since the rest was never counted; otherwise its character count is
        // reported.
        if (column_ < SheetGrid::kColumns && (overlong_ || celltext::tooLongForCell(out)) && error_.empty())
            error_ = celltext::tooLongMessage(row_ + 1, column_ + 1,
                                              overlong_ ? celltext::kMaxCellBytes + 1 : celltext::characterCount(out));
        // An empty cell stores nothing, yet it still moves column_ on below.
        if (!out.empty() && column_ < SheetGrid::kColumns) {
            // One stored text serves every repeated column, and columns past kColumns are dropped.
            // Example: a cell repeated 3 times at column_ 10 fills 0-based columns 10 and 11 and
            // moves column_ to 13.
            const SheetGrid::Text t = grid_.add(out);
            for (long i = 0; i < columnRepeat_ && column_ + i < SheetGrid::kColumns; ++i)
                rowCells_[static_cast<size_t>(column_ + i)] = t;
            rowHasText_ = true;
        }
        // Each cell moves the column on by at most 2^20 places, whatever its repeat count.
        column_ += std::min(columnRepeat_, 1L << 20);
    }

    void finishRow() {
        if (rowHasText_) {
            // Grid rows are 1-based, hence row_ + r + 1, and copies stop at kMaxRows. Example:
            // row_ 1048570 with rowRepeat_ 100 writes 6 copies and sets row_ to kMaxRows. A row
            // without text only advances row_.
            for (long r = 0; r < rowRepeat_ && row_ + r < kMaxRows; ++r)
                for (int c = 0; c < SheetGrid::kColumns; ++c)
                    if (rowCells_[static_cast<size_t>(c)])
                        grid_.set(static_cast<int>(row_ + r + 1), c + 1, rowCells_[static_cast<size_t>(c)]);
        }
        row_ = std::min(row_ + rowRepeat_, kMaxRows);
        // Memory use is checked once per row, after its copies are written. Only the first error
        // is kept.
        if (Status room = grid_.room(); !room && error_.empty()) error_ = room.message();
    }

    SheetGrid& grid_;
    std::string wanted_;
    int tableDepth_ = 0;
    bool reading_ = false;

    long row_ = 0;  // rows finished so far
    long rowRepeat_ = 1;
    long column_ = 0;  // columns finished so far in this row
    // Handles of the current row's cells by 0-based column; 0 is an empty cell.
    std::array<SheetGrid::Text, SheetGrid::kColumns> rowCells_{};
    bool rowHasText_ = false;

    bool inCell_ = false, inParagraph_ = false;
    long columnRepeat_ = 1;
    int paragraphs_ = 0, annotation_ = 0;
    std::string valueType_, value_, text_;
    bool overlong_ = false;
    std::string error_;
};

}  // namespace

Result<std::unique_ptr<WorkbookReader>> readOds(const ZipPackage& package) {
    SettingsHandler settings;
    // settings.xml is optional; without it, activeTable stays empty and the first table is read.
    if (const auto stored = package.find("settings.xml")) {
        if (Status s = package.parseXml(*stored, settings, ZipPackage::kMaxOtherPart); !s) return s;
    }
    const auto content = package.find("content.xml");
    if (!content) return Status::Error("不是 OpenDocument 表格：缺少 content.xml");

    SheetGrid grid;
    ContentHandler handler(grid, settings.activeTable);
    if (Status s = package.parseXml(*content, handler, ZipPackage::kMaxCellsPart); !s) return s;
    if (!handler.foundTable && !settings.activeTable.empty()) {
        // The settings name a table the content does not have: fall back to the first.
        grid = SheetGrid();
        // The fresh grid drops whatever the first pass stored, and an empty name matches the first
        // top-level table.
        ContentHandler first(grid, "");
        if (Status s = package.parseXml(*content, first, ZipPackage::kMaxCellsPart); !s) return s;
        if (!first.foundTable) return Status::Error("工作簿中没有工作表");
        return std::unique_ptr<WorkbookReader>(new GridWorkbook(first.tableName, std::move(grid)));
    }
    if (!handler.foundTable) return Status::Error("工作簿中没有工作表");
    return std::unique_ptr<WorkbookReader>(new GridWorkbook(handler.tableName, std::move(grid)));
}

}  // namespace bramel
