#pragma once
// The Excel 97-2003 workbook (.xls): BIFF8 records in a compound file. The workbook
// part holds the code page (UTF-16), the fonts, the text number format, the cell
// formats, the one sheet's name and the shared strings; the sheet part holds one
// LABELSST cell per text, in blocks of 32 rows. The cells are kept in memory and the
// file is made in one piece by save(). After a failed addRow the writer takes no more
// rows.
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "base/AtomicFile.h"
#include "formats/sheet/SheetWriter.h"

namespace bramel {

class XlsWriter : public SheetWriter {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr size_t kMaxColumns = 256;

    // `sheetName`: at most 31 characters, none of []:*?/\ .
    static Result<std::unique_ptr<SheetWriter>> create(const std::string& path, std::string sheetName);
    Status addRow(const std::vector<std::string_view>& cells) override;
    Status save() override;
    // The file's bytes, as save() writes them.
    std::string bytes();

    // Index of a found text, or kMissing.
    static constexpr uint32_t kMissing = UINT32_MAX;

private:
    // The shared-string table's records: SST, then CONTINUE records, each at most 8,224
    // bytes of data; a string's count and flags never part from its first character,
    // nor the halves of a character outside the BMP.
    class StringTable {
    public:
        StringTable();
        // The index of `utf8`, which is added when new: a copy is kept, the view of
        // which `text()` gives. A new text that is not UTF-8 or longer than `maxUnits`
        // UTF-16 code units is not added: kMissing, and `units` says which (SIZE_MAX:
        // not UTF-8, else its length).
        uint32_t indexOf(std::string_view utf8, uint32_t hash, size_t maxUnits, size_t& units);
        static uint32_t hashOf(std::string_view text);
        // Starts loading where indexOf will look first for `hash`: the table is larger
        // than the caches, and a row's lookups can wait for memory together.
        void prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
        std::string_view text(uint32_t index) const { return texts_[index]; }
        // The records; the total counts every use of a string. The views stay valid
        // as long as the table is not changed.
        std::vector<std::string_view> records(uint32_t uses);

    private:
        struct Slot {
            uint32_t hash;
            uint32_t index;  // + 1; 0: empty
        };
        void grow();
        uint32_t add(std::string_view utf8, uint32_t hash, size_t slot, size_t units, bool ascii);
        // Appends the text's count, flags and characters, breaking records as needed.
        void append(std::string_view utf8, size_t units, bool ascii);
        void startContinue();
        void closeRecord();
        std::string out_;
        size_t recordStart_ = 0;  // of the open record's header
        // Open addressing over the texts seen, which live in blocks that never move.
        std::vector<Slot> slots_;
        std::vector<std::string_view> texts_;
        std::vector<std::unique_ptr<char[]>> blocks_;
        char* free_ = nullptr;  // in the last block
        size_t blockLeft_ = 0;
    };

    XlsWriter(PendingFile file, std::string sheetName) : file_(std::move(file)), sheetName_(std::move(sheetName)) {}
    void flushBlock();
    // The workbook stream, in pieces that stay valid until the writer changes.
    std::vector<std::string_view> stream();

    PendingFile file_;
    std::string sheetName_;
    StringTable strings_;
    uint32_t uses_ = 0;
    int rows_ = 0;
    size_t columns_ = 0;
    std::string cells_;     // finished row blocks: ROW records, then their cells
    std::string blockRows_; // ROW records of the open block of 32 rows
    std::string blockCells_;
    // Each column's last text: a column often repeats its text from row to row.
    std::vector<uint32_t> lastInColumn_;
    std::vector<uint32_t> hashes_;  // of the row being added
    std::string globals_, sheetStart_, sheetEnd_;  // made by stream()
    Status failed_;
};

}  // namespace bramel
