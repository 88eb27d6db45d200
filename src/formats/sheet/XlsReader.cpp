#include "formats/sheet/XlsReader.h"

#include <filesystem>
#include <system_error>

#include "formats/container/CompoundFile.h"
#include "formats/sheet/XlsStreamFacts.h"

namespace bramel {
namespace {

// The workbook stream is read whole; beyond this a file is no question bank.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{128} << 20;

class GridSink : public XlsCellSink {
public:
    explicit GridSink(SheetGrid& grid) : grid_(grid) {}
    Shared share(std::string_view text) override { return grid_.add(text); }
    void sharedCell(unsigned row, unsigned column, Shared text) override {
        grid_.set(static_cast<int>(row) + 1, static_cast<int>(column) + 1, text);
    }
    void cell(unsigned row, unsigned column, std::string_view text) override {
        grid_.set(static_cast<int>(row) + 1, static_cast<int>(column) + 1, grid_.add(text));
    }
    Status status() const override { return grid_.room(); }

private:
    SheetGrid& grid_;
};

}  // namespace

Result<std::unique_ptr<WorkbookReader>> readXls(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxFileBytes)
        return Status::Error("文件超过 " + std::to_string(kMaxFileBytes >> 20) + " MB，不像是题库工作簿", Status::Kind::TooLarge);
    const auto stream = readWorkbookStream(path);
    if (!stream) return Status::Error("文件已损坏：找不到完整的工作簿数据");
    SheetGrid grid;
    // Most of a workbook stream is its strings, which take about as many bytes as UTF-8.
    grid.reserveText(stream->size());
    GridSink sink(grid);
    auto sheet = readXlsCells(*stream, WorkbookReader::kColumns, sink);
    if (!sheet) return sheet.status();
    return std::unique_ptr<WorkbookReader>(new GridWorkbook(std::move(sheet->name), std::move(grid)));
}

}  // namespace bramel
