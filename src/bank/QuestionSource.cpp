#include "bank/QuestionSource.h"

#include "formats/document/DocumentReader.h"

namespace bramel {
namespace {

const std::vector<std::string> kNoWarnings;
const std::vector<UnreadableQuestion> kNoneUnreadable;

class WorkbookSource : public QuestionSource {
public:
    explicit WorkbookSource(std::unique_ptr<WorkbookReader> sheet) : sheet_(std::move(sheet)) {}
    const WorkbookReader& sheet() const override { return *sheet_; }
    bool isDocument() const override { return false; }
    int placeOf(int row) const override { return row; }
    const std::vector<std::string>& documentWarnings(int) const override { return kNoWarnings; }
    const std::vector<UnreadableQuestion>& unreadable() const override { return kNoneUnreadable; }

private:
    std::unique_ptr<WorkbookReader> sheet_;
};

// The document's questions as sheet rows from 2 on.
class DocumentSheet : public WorkbookReader {
public:
    DocumentSheet(std::string name, const std::vector<DocumentQuestion>& questions)
        : name_(std::move(name)), questions_(questions) {}
    std::string_view cell(int row, int column) const override {
        const auto* q = at(row);
        return q && column >= 1 && column <= 10 ? std::string_view(q->cells[static_cast<size_t>(column - 1)]) : "";
    }
    const std::string& sheetName() const override { return name_; }
    std::size_t rowsHeld() const override { return questions_.size() + 1; }
    const DocumentQuestion* at(int row) const {
        const long index = static_cast<long>(row) - 2;
        return index >= 0 && index < static_cast<long>(questions_.size()) ? &questions_[static_cast<size_t>(index)] : nullptr;
    }

private:
    std::string name_;
    const std::vector<DocumentQuestion>& questions_;
};

class DocumentSource : public QuestionSource {
public:
    DocumentSource(std::string name, DocumentQuestions questions)
        : questions_(std::move(questions)), sheet_(std::move(name), questions_.questions) {}
    const WorkbookReader& sheet() const override { return sheet_; }
    bool isDocument() const override { return true; }
    int placeOf(int row) const override {
        const auto* q = sheet_.at(row);
        return q ? q->paragraph : 0;
    }
    const std::vector<std::string>& documentWarnings(int row) const override {
        const auto* q = sheet_.at(row);
        return q ? q->warnings : kNoWarnings;
    }
    const std::vector<UnreadableQuestion>& unreadable() const override { return questions_.unreadable; }

private:
    DocumentQuestions questions_;
    DocumentSheet sheet_;
};

std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

Result<std::unique_ptr<QuestionSource>> workbook(const std::string& path) {
    auto reader = openWorkbook(path);
    if (!reader) return reader.status();
    return std::unique_ptr<QuestionSource>(std::make_unique<WorkbookSource>(std::move(*reader)));
}

}  // namespace

Result<std::unique_ptr<QuestionSource>> QuestionSource::open(const std::string& path) {
    const DocumentKind kind = documentKind(path);
    if (kind == DocumentKind::NotADocument) return workbook(path);
    auto paragraphs = readDocument(path);
    if (!paragraphs) return kind == DocumentKind::Text ? workbook(path) : Result<std::unique_ptr<QuestionSource>>(paragraphs.status());
    const std::string name = stemOf(path);
    DocumentQuestions questions = readDocumentQuestions(*paragraphs, name);
    if (kind == DocumentKind::Text && questions.questions.empty() && questions.unreadable.empty()) return workbook(path);
    return std::unique_ptr<QuestionSource>(std::make_unique<DocumentSource>(name, std::move(questions)));
}

std::string QuestionSource::placeName(int row) const {
    return "第" + std::to_string(placeOf(row)) + (isDocument() ? "段" : "行");
}

std::string QuestionSource::unreadableList() const {
    std::string out;
    for (const UnreadableQuestion& q : unreadable())
        out += "第" + std::to_string(q.paragraph) + "段“" + q.text + "”：" + q.reason + "\n";
    return out;
}

}  // namespace bramel
