#include "formats/sheet/XlsxReader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/sheet/CellText.h"

namespace bramel {
namespace {

constexpr int kMaxRow = 1048576;  // a sheet's last row
// More sheets, relationships or shared strings than this are no real workbook; the
// lists stay small whatever a crafted part holds.
constexpr std::size_t kMaxEntries = 65536;
constexpr std::size_t kMaxSharedStrings = std::size_t{8} << 20;

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// --- relationships ---------------------------------------------------------------

struct Relationship {
    std::string type;
    std::string target;
};

class RelationshipsHandler : public XmlHandler {
public:
    std::map<std::string, Relationship> byId;
    void start(const XmlElement& e) override {
        if (!e.is("Relationship") || e.attribute("TargetMode") == "External") return;
        if (byId.size() < kMaxEntries) byId[e.attribute("Id")] = {e.attribute("Type"), e.attribute("Target")};
        else tooMany_ = true;
    }
    void end(std::string_view) override {}
    void text(std::string_view) override {}
    Status status() const override {
        return tooMany_ ? Status::Error("部件之间的关系超过 " + std::to_string(kMaxEntries) + " 个") : Status::Ok();
    }

    const Relationship* ofType(std::string_view suffix) const {
        for (const auto& [id, r] : byId)
            if (endsWith(r.type, suffix)) return &r;
        return nullptr;
    }

private:
    bool tooMany_ = false;
};

std::string relationshipsPartOf(const std::string& part) {
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

// --- workbook ----------------------------------------------------------------------

class WorkbookHandler : public XmlHandler {
public:
    struct Sheet {
        std::string name;
        std::string relationshipId;
    };
    std::vector<Sheet> sheets;
    int activeTab = 0;
    bool epoch1904 = false;
    // Whether the part is a workbook at all: a Word document or a presentation is a
    // package of the same kind, its main part another.
    bool isWorkbook = false;

    void start(const XmlElement& e) override {
        if (!sawRoot_) {
            sawRoot_ = true;
            isWorkbook = e.is("workbook");
        }
        if (e.is("sheet")) {
            if (sheets.size() < kMaxEntries) sheets.push_back({e.attribute("name"), e.attribute("id")});
        } else if (e.is("workbookView") && !sawView_) {
            sawView_ = true;
            std::string tab;
            if (e.attribute("activeTab", tab)) parseNumber(tab, activeTab);
        } else if (e.is("workbookPr")) {
            const std::string v = e.attribute("date1904");
            epoch1904 = v == "1" || v == "true";
        }
    }
    void end(std::string_view) override {}
    void text(std::string_view) override {}

private:
    bool sawRoot_ = false;
    bool sawView_ = false;
};

// --- styles: which cell formats show dates ------------------------------------------

class StylesHandler : public XmlHandler {
public:
    std::vector<bool> dateStyle;  // by cell format index (the cell's s attribute)

    void start(const XmlElement& e) override {
        if (e.is("numFmt")) {
            int id = 0;
            if (parseNumber(e.attribute("numFmtId"), id)) customDate_[id] = celltext::isDateFormat(e.attribute("formatCode"));
        } else if (e.is("cellXfs")) {
            inCellFormats_ = true;
        } else if (e.is("xf") && inCellFormats_) {
            int id = 0;
            parseNumber(e.attribute("numFmtId"), id);
            const auto custom = customDate_.find(id);
            dateStyle.push_back(custom != customDate_.end() ? custom->second : celltext::isBuiltinDateFormat(id));
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs") inCellFormats_ = false;
    }
    void text(std::string_view) override {}

private:
    std::map<int, bool> customDate_;
    bool inCellFormats_ = false;
};

// --- shared strings ------------------------------------------------------------------

// The text of an <si> or <is>: every <t>, rich runs included, phonetic hints left out.
class StringItemText {
public:
    void start(const XmlElement& e) {
        if (e.is("rPh")) ++phonetic_;
        else if (e.is("t") && phonetic_ == 0) inText_ = true;
    }
    void end(std::string_view name) {
        if (name == "rPh") --phonetic_;
        else if (name == "t") inText_ = false;
    }
    void text(std::string_view chars) {
        if (!inText_) return;
        if (buffer_.size() + chars.size() > celltext::kMaxCellBytes) overlong_ = true;
        else buffer_.append(chars);
    }
    // Whether the text ran past what a cell may hold.
    bool overlong() const { return overlong_ || celltext::tooLongForCell(buffer_); }
    // Stores the text read in the grid and starts afresh.
    SheetGrid::Text takeInto(SheetGrid& grid) {
        // Escapes are rare: most texts go into the grid as read.
        const SheetGrid::Text t = buffer_.find("_x") == std::string::npos ? grid.add(buffer_)
                                                                          : grid.add(celltext::unescapeXlsx(buffer_));
        clear();
        return t;
    }
    void clear() {
        buffer_.clear();
        overlong_ = false;
    }

private:
    std::string buffer_;
    bool overlong_ = false;
    int phonetic_ = 0;
    bool inText_ = false;
};

class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(SheetGrid& grid) : grid_(grid) {}
    // A string longer than a cell may hold; a cell that shows it is refused.
    static constexpr SheetGrid::Text kOverlong = ~SheetGrid::Text{0};
    std::vector<SheetGrid::Text> handles;

    void start(const XmlElement& e) override {
        if (e.is("si")) inItem_ = true;
        else if (inItem_) item_.start(e);
    }
    void end(std::string_view name) override {
        if (name == "si") {
            if (item_.overlong()) {
                item_.clear();
                handles.push_back(kOverlong);
            } else {
                handles.push_back(item_.takeInto(grid_));
            }
            inItem_ = false;
            // Only a new string can fill the grid or the list: the parser asks after every tag.
            full_ = handles.size() > kMaxSharedStrings || !grid_.room();
        } else if (inItem_) {
            item_.end(name);
        }
    }
    void text(std::string_view chars) override {
        if (inItem_) item_.text(chars);
    }
    Status status() const override {
        if (!full_) return Status::Ok();
        if (handles.size() > kMaxSharedStrings)
            return Status::Error("共享字符串超过 " + std::to_string(kMaxSharedStrings) + " 个，无法导入", Status::Kind::TooLarge);
        return grid_.room();
    }

private:
    SheetGrid& grid_;
    StringItemText item_;
    bool inItem_ = false;
    bool full_ = false;
};

// --- the sheet -------------------------------------------------------------------------

// A cell's t attribute: any other value is read as a number.
enum class CellType { Number, Shared, Inline, Boolean, Text, Date };

CellType typeNamed(std::string_view t) {
    if (t == "s") return CellType::Shared;
    if (t == "inlineStr") return CellType::Inline;
    if (t == "b") return CellType::Boolean;
    if (t == "str" || t == "e") return CellType::Text;
    if (t == "d") return CellType::Date;
    return CellType::Number;
}

class SheetHandler : public XmlHandler {
public:
    // Without `shared` (read beside them, readSideBySide), a shared-string cell keeps
    // the string's position as a pending handle.
    SheetHandler(SheetGrid& grid, const std::vector<SheetGrid::Text>* shared, const std::vector<bool>& dateStyle,
                 bool epoch1904)
        : grid_(grid), shared_(shared), dateStyle_(dateStyle), epoch1904_(epoch1904) {}

    void start(const XmlElement& e) override {
        if (inCell_) {
            if (e.is("v")) inValue_ = true;
            else if (e.is("is")) inInline_ = true;
            else if (inInline_) inline_.start(e);
            return;
        }
        if (e.is("c")) {
            startCell(e);
        } else if (e.is("row")) {
            int r = 0;
            const auto number = e.valueOf("r");
            row_ = number && parseNumber(*number, r) && r > 0 ? r : row_ + 1;
            row_ = std::min(row_, kMaxRow + 1);  // rows past a sheet's last are never read
            column_ = 0;
        }
    }

    void end(std::string_view name) override {
        if (!inCell_) return;
        if (name == "c") {
            finishCell();
        } else if (name == "v") {
            inValue_ = false;
        } else if (name == "is") {
            inInline_ = false;
        } else if (inInline_) {
            inline_.end(name);
        }
    }

    void text(std::string_view chars) override {
        if (!wanted_) return;
        if (inValue_) {
            if (value_.size() + chars.size() > celltext::kMaxCellBytes) valueOverlong_ = true;
            else value_.append(chars);
        } else if (inInline_) {
            inline_.text(chars);
        }
        // No need to read the rest of a text that is refused anyway.
        if (valueOverlong_ || inline_.overlong()) refuseTooLong(celltext::kMaxCellBytes + 1);
    }

    Status status() const override { return error_.empty() ? Status::Ok() : Status::Error(error_); }

private:
    void startCell(const XmlElement& e) {
        inCell_ = true;
        value_.clear();
        valueOverlong_ = false;
        if (row_ < 1 || row_ > kMaxRow) {
            wanted_ = false;
            return;
        }
        int column = 0;
        if (const auto reference = e.valueOf("r")) {
            for (char ch : *reference) {
                if (ch < 'A' || ch > 'Z') break;
                column = column * 26 + (ch - 'A' + 1);
                if (column > 16384) break;
            }
        }
        column_ = column > 0 ? column : column_ + 1;
        wanted_ = column_ <= SheetGrid::kColumns;
        if (!wanted_) return;
        type_ = typeNamed(e.valueOf("t").value_or(""));
        style_ = -1;
        if (const auto style = e.valueOf("s")) parseNumber(*style, style_);
    }

    void finishCell() {
        inCell_ = inValue_ = inInline_ = false;
        if (!wanted_) return;
        SheetGrid::Text text = 0;
        if (type_ == CellType::Shared) {
            size_t index = 0;
            if (value_.empty()) return;
            if (!shared_) {
                // A position that cannot be one ends this reading; the reading one after
                // the other names it.
                if (!parseNumber(std::string_view(value_), index) || index >= SheetGrid::kPending) {
                    if (error_.empty()) error_ = "共享字符串的位置有误";
                    return;
                }
                grid_.set(row_, column_, static_cast<SheetGrid::Text>(index) | SheetGrid::kPending);
                return;
            }
            const std::vector<SheetGrid::Text>& shared = *shared_;
            if (!parseNumber(std::string_view(value_), index) || index >= shared.size()) {
                if (error_.empty())
                    error_ = "工作表第 " + std::to_string(row_) + " 行第 " + std::to_string(column_) +
                             " 列引用了不存在的共享字符串 " + value_;
                return;
            }
            if (shared[index] == SharedStringsHandler::kOverlong) return refuseTooLong(celltext::kMaxCellBytes + 1);
            text = shared[index];
            if (celltext::tooLongForCell(grid_.text(text))) return refuseTooLong(celltext::characterCount(grid_.text(text)));
        } else if (type_ == CellType::Inline) {
            if (inline_.overlong()) return refuseTooLong(celltext::kMaxCellBytes + 1);
            text = inline_.takeInto(grid_);
        } else if (type_ == CellType::Boolean) {
            if (!value_.empty()) text = grid_.add(celltext::boolean(value_ != "0" && value_ != "false"));
        } else if (valueOverlong_ || celltext::tooLongForCell(value_)) {
            return refuseTooLong(valueOverlong_ ? celltext::kMaxCellBytes + 1 : celltext::characterCount(value_));
        } else if (type_ == CellType::Text) {
            text = grid_.add(celltext::unescapeXlsx(value_));
        } else if (type_ == CellType::Date) {
            text = grid_.add(celltext::isoDate(value_));
        } else if (!value_.empty()) {
            double serial = 0;
            const bool isDate = style_ >= 0 && static_cast<size_t>(style_) < dateStyle_.size() &&
                                dateStyle_[static_cast<size_t>(style_)] && parseNumber(std::string_view(value_), serial);
            text = grid_.add(isDate ? celltext::serialDate(serial, epoch1904_) : celltext::generalNumber(value_));
        }
        if (text) grid_.set(row_, column_, text);
        if (Status room = grid_.room(); !room && error_.empty()) error_ = room.message();
    }

    void refuseTooLong(std::size_t chars) {
        if (error_.empty()) error_ = celltext::tooLongMessage(row_, column_, chars);
    }

    SheetGrid& grid_;
    const std::vector<SheetGrid::Text>* shared_;
    const std::vector<bool>& dateStyle_;
    bool epoch1904_;

    int row_ = 0;
    int column_ = 0;
    bool inCell_ = false, inValue_ = false, inInline_ = false, wanted_ = false;
    CellType type_ = CellType::Number;
    int style_ = -1;
    std::string value_;
    bool valueOverlong_ = false;
    StringItemText inline_;
    std::string error_;
};

// A shared strings part this large is read on a thread of its own, beside the sheet.
constexpr std::size_t kSideBySideFrom = std::size_t{1} << 20;

// The shared strings read on a thread of their own (from the package opened once more)
// while the sheet is read here: the two largest parts take about as long each, and the
// machine has a second core. The strings' grid then takes the sheet's rows. nullopt
// when anything fails (the package cannot be opened again, no thread, any fault in a
// part or a cell): the reading one after the other then says what is wrong, so a
// faulty workbook is refused in the very words it always was.
std::optional<SheetGrid> readSideBySide(const ZipPackage& package, const std::string& sharedPart,
                                        const std::optional<std::string>& stylesPart, const std::string& sheetPart,
                                        bool epoch1904) {
    StylesHandler styles;
    if (stylesPart && !package.parseXml(*stylesPart, styles, ZipPackage::kMaxOtherPart)) return std::nullopt;
    auto again = package.openAgain();
    if (!again) return std::nullopt;
    SheetGrid strings;
    if (const auto size = package.recordedSize(sharedPart)) strings.reserveText(*size);
    SharedStringsHandler shared(strings);
    Status sharedRead;
    std::thread reader;
    try {
        reader = std::thread([&] { sharedRead = (*again)->parseXml(sharedPart, shared, ZipPackage::kMaxCellsPart); });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    SheetGrid cells;
    SheetHandler sheet(cells, nullptr, styles.dateStyle, epoch1904);
    const Status sheetRead = package.parseXml(sheetPart, sheet, ZipPackage::kMaxCellsPart);
    reader.join();
    if (!sharedRead || !sheetRead) return std::nullopt;
    const Status adopted = strings.adoptRows(std::move(cells), [&](SheetGrid::Text index) -> Result<SheetGrid::Text> {
        if (index >= shared.handles.size()) return Status::Error("共享字符串不存在");
        const SheetGrid::Text text = shared.handles[index];
        if (text == SharedStringsHandler::kOverlong || celltext::tooLongForCell(strings.text(text)))
            return Status::Error("共享字符串过长");
        return text;
    });
    if (!adopted || !strings.room()) return std::nullopt;
    return strings;
}

Result<RelationshipsHandler> readRelationships(const ZipPackage& package, const std::string& part) {
    RelationshipsHandler rels;
    const auto stored = package.find(relationshipsPartOf(part));
    if (!stored) return rels;  // a part without relationships
    if (Status s = package.parseXml(*stored, rels, ZipPackage::kMaxOtherPart); !s) return s;
    return rels;
}

}  // namespace

std::string resolvePartPath(const std::string& sourcePart, const std::string& target) {
    std::string path;
    if (!target.empty() && target[0] == '/') {
        path = target.substr(1);
    } else {
        const auto slash = sourcePart.rfind('/');
        path = (slash == std::string::npos ? "" : sourcePart.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

Result<std::unique_ptr<WorkbookReader>> readXlsx(const ZipPackage& package) {
    // The package relationships name the workbook part; old writers may omit them.
    auto root = readRelationships(package, "");
    if (!root) return root.status();
    std::string workbookPart = "xl/workbook.xml";
    if (const Relationship* r = root->ofType("/officeDocument")) workbookPart = resolvePartPath("", r->target);
    const auto storedWorkbook = package.find(workbookPart);
    if (!storedWorkbook) return Status::Error("不是 Excel 工作簿：找不到工作簿部件 " + workbookPart);

    WorkbookHandler workbook;
    if (Status s = package.parseXml(*storedWorkbook, workbook, ZipPackage::kMaxOtherPart); !s) return s;
    if (!workbook.isWorkbook) return Status::Error(kNotAWorkbook);
    if (workbook.sheets.empty()) return Status::Error("工作簿中没有工作表");
    auto rels = readRelationships(package, workbookPart);
    if (!rels) return rels.status();

    const size_t tab = workbook.activeTab >= 0 && static_cast<size_t>(workbook.activeTab) < workbook.sheets.size()
                           ? static_cast<size_t>(workbook.activeTab)
                           : 0;
    const auto& sheet = workbook.sheets[tab];
    const auto sheetRel = rels->byId.find(sheet.relationshipId);
    if (sheetRel == rels->byId.end()) return Status::Error("工作表“" + sheet.name + "”在工作簿中没有对应的部件");
    const auto storedSheet = package.find(resolvePartPath(workbookPart, sheetRel->second.target));
    if (!storedSheet) return Status::Error("缺少工作表“" + sheet.name + "”的部件 " + sheetRel->second.target);

    const auto partOfType = [&](std::string_view type) -> std::optional<std::string> {
        const Relationship* r = rels->ofType(type);
        return r ? package.find(resolvePartPath(workbookPart, r->target)) : std::nullopt;
    };
    const auto sharedPart = partOfType("/sharedStrings");
    const auto stylesPart = partOfType("/styles");
    if (sharedPart && package.recordedSize(*sharedPart).value_or(0) >= kSideBySideFrom) {
        if (auto grid = readSideBySide(package, *sharedPart, stylesPart, *storedSheet, workbook.epoch1904))
            return std::unique_ptr<WorkbookReader>(new GridWorkbook(sheet.name, std::move(*grid)));
    }

    SheetGrid grid;
    SharedStringsHandler shared(grid);
    if (sharedPart) {
        // The strings' text is never longer than their part: one arena of that size
        // spares the copies and fresh pages of an arena doubled again and again.
        if (const auto size = package.recordedSize(*sharedPart)) grid.reserveText(*size);
        if (Status s = package.parseXml(*sharedPart, shared, ZipPackage::kMaxCellsPart); !s) return s;
    }
    StylesHandler styles;
    if (stylesPart) {
        if (Status s = package.parseXml(*stylesPart, styles, ZipPackage::kMaxOtherPart); !s) return s;
    }
    SheetHandler cells(grid, &shared.handles, styles.dateStyle, workbook.epoch1904);
    if (Status s = package.parseXml(*storedSheet, cells, ZipPackage::kMaxCellsPart); !s) return s;
    return std::unique_ptr<WorkbookReader>(new GridWorkbook(sheet.name, std::move(grid)));
}

}  // namespace bramel
