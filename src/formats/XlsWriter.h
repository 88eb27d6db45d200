#pragma once
// The Excel 97-2003 workbook (.xls): BIFF8 records in a compound file. The workbook
// part holds the code page (UTF-16), the fonts, the text number format, the cell
// formats, the one sheet's name and the shared strings; the sheet part holds one
// LABELSST cell per text, in blocks of 32 rows. The cells are kept in memory and the
// file is made in one piece by save().
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/AtomicFile.h"
#include "formats/SheetWriter.h"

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
    std::string bytes() const;

private:
    // The shared-string table's records: SST, then CONTINUE records, each at most 8,224
    // bytes of data; a string's count and flags never part from its first character,
    // nor the halves of a character outside the BMP.
    class StringTable {
    public:
        StringTable();
        uint32_t indexOf(std::string_view utf8);
        // The finished records; the total counts every use of a string.
        std::string records(uint32_t uses) const;

    private:
        void append(const std::u16string& text);
        void startContinue();
        void closeRecord();
        std::string out_;
        size_t recordStart_ = 0;  // of the open record's header
        std::unordered_map<std::string, uint32_t> index_;
    };

    XlsWriter(PendingFile file, std::string sheetName) : file_(std::move(file)), sheetName_(std::move(sheetName)) {}
    void flushBlock();

    PendingFile file_;
    std::string sheetName_;
    StringTable strings_;
    uint32_t uses_ = 0;
    int rows_ = 0;
    size_t columns_ = 0;
    std::string cells_;     // finished row blocks: ROW records, then their cells
    std::string blockRows_; // ROW records of the open block of 32 rows
    std::string blockCells_;
};

}  // namespace bramel
