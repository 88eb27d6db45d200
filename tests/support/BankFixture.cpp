/*
 * Opens a bank in the test's temporary folder and inserts question rows through that connection;
 * ini is built from dir, so dir must stay declared before ini in the class.
 */
#include "support/BankFixture.h"

#include <stdexcept>

namespace bramel::test {

BankFixture::BankFixture() : ini(dir.file(kSettingsFileName)) { reopen(); }

void BankFixture::reopen() {
    // The old connection closes before the new one opens on the same file.
    db.reset();
    auto opened = Database::open(dir.file(kBankFileName));
    // A bank that cannot be opened throws with the open's message, so the test stops during
    // construction.
    if (!opened) throw std::runtime_error(opened.message());
    db = std::move(opened.value());
}

std::int64_t BankFixture::add(const QuestionRow& q) {
    std::vector<std::string> fields = {"纲要", "题型", "题干", "答案", "解析"};
    std::vector<Value> values = {Value(q.outline), Value(q.type), Value(q.stem), Value(q.answer),
                                 Value(q.explanation)};
    const char* letters[] = {"A", "B", "C", "D", "E", "F"};
    // Only the first six options get letter columns; letters with no option stay out of the
    // insert.
    for (size_t i = 0; i < q.options.size() && i < 6; ++i) {
        fields.emplace_back(letters[i]);
        values.emplace_back(q.options[i]);
    }
    if (Status s = db->execute(statements::insertRow(fields), values); !s) throw std::runtime_error(s.message());
    return db->lastInsertId();
}

}  // namespace bramel::test
