/*
 * Puts a workbook or a document behind the same `QuestionSource` interface. `open` chooses by
 * `documentKind`. For a document, `documentQuestions` turns paragraphs into questions; a Word
 * document does this on a second thread through `RulesAlongside` when one can be started.
 * `DocumentSource` then shows those questions as sheet rows from 2 through `DocumentSheet`. A .txt
 * file that cannot be read as a document, or that yields nothing, is opened as a workbook instead.
 */
#include "bank/QuestionSource.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "base/BatchQueue.h"
#include "formats/document/DocumentReader.h"

namespace bramel {
namespace {

// Shared empty lists, so the overrides that have nothing to report can still return references.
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
        // Columns 1 to 10 map to `cells[0]` to `cells[9]`; row 1, rows past the last question and
        // any other column read as empty text.
        return q && column >= 1 && column <= 10 ? std::string_view(q->cells[static_cast<size_t>(column - 1)]) : "";
    }
    const std::string& sheetName() const override { return name_; }
    // One row more than the questions, for row 1.
    std::size_t rowsHeld() const override { return questions_.size() + 1; }
    const DocumentQuestion* at(int row) const {
        // Sheet row 2 is `questions_[0]`; row 1 or any row past the end gives nullptr.
        const long index = static_cast<long>(row) - 2;
        return index >= 0 && index < static_cast<long>(questions_.size()) ? &questions_[static_cast<size_t>(index)] : nullptr;
    }

private:
    std::string name_;
    // A reference into the owning `DocumentSource`'s `questions_`, which is declared before this
    // sheet so it is filled before the sheet binds to it.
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
        // 0 for a row that holds no question.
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
    // With no slash, `rfind` gives npos, and npos+1 wraps to 0, so the whole path is kept. For
    // example, "/q/bank.v2.docx" gives "bank.v2". A leading dot is not cut, so ".docx" stays
    // whole.
    std::string name = path.substr(path.rfind('/') + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Runs the document rules on a thread of their own over the paragraphs handed to it:
// a Word document's first paragraphs become questions on the second core while the
// rest of the document is still being read.
class RulesAlongside {
public:
    // Throws std::system_error when no thread can be had.
    explicit RulesAlongside(const std::string& fileOutline) : reader_(fileOutline), thread_([this] { run(); }) {}
    // Joining here means the thread is finished even when `finish` is never reached, for example
    // when the read throws.
    ~RulesAlongside() { close(); }
    RulesAlongside(const RulesAlongside&) = delete;
    RulesAlongside& operator=(const RulesAlongside&) = delete;

    // Called from `readDocument`'s callback on the caller's thread, once for each batch of
    // paragraphs read.
    void take(DocumentParagraphs&& paragraphs) { waiting_.push(std::move(paragraphs)); }

    // The questions of everything taken, once the rules have read it; what the rules
    // threw (running out of memory) is thrown here.
    DocumentQuestions finish() {
        // The join must come before `failure_` is looked at, because the worker thread writes it.
        close();
        if (failure_) std::rethrow_exception(failure_);
        return reader_.finish();
    }

private:
    void close() {
        // After the first close the thread is no longer joinable, so the destructor's close after
        // `finish` does nothing.
        if (!thread_.joinable()) return;
        // Closing the queue is what ends `run`'s pop loop, so that the join can return.
        waiting_.close();
        thread_.join();
    }

    void run() {
        try {
            DocumentParagraphs next;
            while (waiting_.pop(next)) reader_.read(std::move(next));
        } catch (...) {
            // The exception is kept rather than let out of the thread, where it would end the
            // program; `finish` rethrows it on the caller's thread.
            failure_ = std::current_exception();
        }
    }

    DocumentQuestionReader reader_;
    BatchQueue<DocumentParagraphs> waiting_;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once the rest is made
};

// The document's questions; a Word document's read by the rules as it is read.
Result<DocumentQuestions> documentQuestions(const std::string& path, DocumentKind kind, const std::string& name) {
    // Left empty when the thread cannot be started, which sends the document down the path of
    // reading everything first.
    std::optional<RulesAlongside> rules;
    if (kind == DocumentKind::Docx) {
        try {
            rules.emplace(name);
        } catch (const std::system_error&) {
            // No second thread: the rules read the paragraphs after them.
        }
    }
    if (rules) {
        const Status read = readDocument(path, [&rules](DocumentParagraphs&& batch) { rules->take(std::move(batch)); });
        // Finished even when the read failed, so the thread is joined and its own failure rethrown
        // before the read status is returned.
        DocumentQuestions questions = rules->finish();
        if (!read) return read;
        return questions;
    }
    // Every other document kind, or a Word document without a second thread, is read whole before
    // the rules run over it.
    auto paragraphs = readDocument(path);
    if (!paragraphs) return paragraphs.status();
    return readDocumentQuestions(*paragraphs, name);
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
    const std::string name = stemOf(path);
    auto questions = documentQuestions(path, kind, name);
    // A text file that fails as a document is opened as a workbook, for example as CSV; any other
    // document's failure is returned as it is.
    if (!questions) return kind == DocumentKind::Text ? workbook(path) : Result<std::unique_ptr<QuestionSource>>(questions.status());
    // A .txt file in which the rules found neither questions nor unreadable ones is taken to be a
    // workbook.
    if (kind == DocumentKind::Text && questions->questions.empty() && questions->unreadable.empty()) return workbook(path);
    return std::unique_ptr<QuestionSource>(std::make_unique<DocumentSource>(name, std::move(*questions)));
}

std::string QuestionSource::placeName(int row) const {
    // Row 12 of a workbook gives "第12行"; a document row gives its question's paragraph, for
    // example "第5段".
    return "第" + std::to_string(placeOf(row)) + (isDocument() ? "段" : "行");
}

std::string QuestionSource::unreadableList() const {
    std::string out;
    for (const UnreadableQuestion& q : unreadable())
        out += "第" + std::to_string(q.paragraph) + "段“" + q.text + "”：" + q.reason + "\n";
    return out;
}

}  // namespace bramel
