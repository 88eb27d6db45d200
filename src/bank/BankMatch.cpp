#include "bank/BankMatch.h"

#include <string_view>
#include <unordered_map>

namespace bramel {
namespace {

struct Key {
    int type;
    std::string_view stem;  // trimmed
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<std::string_view>()(k.stem) * 31 + static_cast<size_t>(k.type); }
};

// The plan's questions still waiting for a bank question of their key, in plan order:
// the first and last waiting, chained through `next`.
struct Waiting {
    int first;
    int last;
};

bool differs(const ImportedQuestion& q, const Statement& bank) {
    // Columns: id, 题型, 题干, 纲要, 答案, 解析, A..F.
    if (bank.columnText(3) != q.outline || bank.columnText(4) != q.answer || bank.columnText(5) != q.explanation)
        return true;
    for (size_t k = 0; k < q.options.size(); ++k)
        if (bank.columnText(6 + static_cast<int>(k)) != q.options[k].value_or(std::string_view())) return true;
    return false;
}

}  // namespace

Result<BankMatch> matchBank(Database& db, const ImportPlan& plan) {
    const int count = static_cast<int>(plan.questions.size());
    BankMatch match;
    match.ids.assign(static_cast<size_t>(count), 0);
    match.changed.assign(static_cast<size_t>(count), false);
    std::vector<int> next(static_cast<size_t>(count), -1);
    std::unordered_map<Key, Waiting, KeyHash> waiting;
    waiting.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const ImportedQuestion& q = plan.questions[static_cast<size_t>(i)].question;
        const auto [at, isNew] = waiting.try_emplace(Key{q.type, ImportRules::trimmed(q.stem)}, Waiting{i, i});
        if (!isNew) {
            next[static_cast<size_t>(at->second.last)] = i;
            at->second.last = i;
        }
    }

    auto bank = Statement::prepare(db, statements::kQuestionsToMatch);
    if (!bank) return bank.status();
    for (;;) {
        auto row = bank->step();
        if (!row) return row.status();
        if (!*row) break;
        const auto found = waiting.find(Key{static_cast<int>(bank->columnInt(1)), ImportRules::trimmed(bank->columnText(2))});
        if (found == waiting.end()) continue;
        const int i = found->second.first;
        match.ids[static_cast<size_t>(i)] = bank->columnInt(0);
        match.changed[static_cast<size_t>(i)] = differs(plan.questions[static_cast<size_t>(i)].question, *bank);
        // The key in the map views the plan's texts, never the row's, so it outlives the step.
        if (next[static_cast<size_t>(i)] < 0) waiting.erase(found);
        else found->second.first = next[static_cast<size_t>(i)];
    }
    for (int i = 0; i < count; ++i) {
        if (match.ids[static_cast<size_t>(i)] == 0) ++match.appended;
        else if (match.changed[static_cast<size_t>(i)]) ++match.updated;
        else ++match.unchanged;
    }
    return match;
}

}  // namespace bramel
