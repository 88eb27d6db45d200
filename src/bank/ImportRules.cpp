#include "bank/ImportRules.h"

#include <algorithm>

#include "base/Gbk.h"

namespace bramel {
namespace {

size_t utf8Length(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Blank as trimmed sees it: spaces and control characters.
bool isBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string bracketed(std::string_view answer) {
    std::string out;
    out.reserve(answer.size() + 2);
    return out.append("[").append(answer).append("]");
}

}  // namespace

ImportRules::ImportRules(std::string separator, std::string rightWord, std::string wrongWord)
    : separator_(std::move(separator)), rightWord_(std::move(rightWord)), wrongWord_(std::move(wrongWord)) {}

std::string_view ImportRules::trimmed(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlankByte(text[begin])) ++begin;
    while (end > begin && isBlankByte(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string ImportRules::halfWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string ch(text.substr(i, len));
        i += len;
        if (len == 1) {
            out += ch;
            continue;
        }
        const auto gbk = gbk::fromUtf8(ch);
        if (gbk && gbk->size() == 2 && static_cast<unsigned char>((*gbk)[0]) == 0xA1 &&
            static_cast<unsigned char>((*gbk)[1]) == 0xA1) {
            out += "   ";
        } else if (gbk && gbk->size() == 2 && static_cast<unsigned char>((*gbk)[0]) == 0xA3 &&
                   static_cast<unsigned char>((*gbk)[1]) >= 0xA1) {
            // 0xA3A1..0xA3FE are the full-width forms of 0x21..0x7E.
            out += static_cast<char>(static_cast<unsigned char>((*gbk)[1]) - 0x80);
        } else {
            out += ch;  // including characters GBK cannot hold
        }
    }
    return out;
}

std::optional<std::string> ImportRules::optionLetters(std::string_view answer) {
    // halfWidth has made the full-width letters, commas, semicolons and slashes, and the
    // ideographic space, plain ASCII; 、 stays the one separator of more than a byte.
    static constexpr std::string_view kEnumerationComma = "、";
    const std::string plain = halfWidth(answer);
    std::array<bool, kMaxOptions> named{};
    for (size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        if (c >= 'A' && c <= 'F') named[static_cast<size_t>(c - 'A')] = true;
        else if (c >= 'a' && c <= 'f') named[static_cast<size_t>(c - 'a')] = true;
        else if (plain.compare(i, kEnumerationComma.size(), kEnumerationComma) == 0) i += kEnumerationComma.size() - 1;
        else if (!isBlankByte(c) && c != ',' && c != ';' && c != '/') return std::nullopt;
    }
    std::string letters;
    for (size_t k = 0; k < named.size(); ++k)
        if (named[k]) letters += static_cast<char>('A' + k);
    if (letters.empty()) return std::nullopt;
    return letters;
}

bool ImportRules::isJudgementAnswer(std::string_view answer) {
    static const std::string judgements = std::string(kTruePattern) + kFalsePattern;
    return judgements.find(bracketed(answer)) != std::string::npos;
}

bool ImportRules::looksLikeJudgement(std::string_view answer) {
    if (answer.empty() || isJudgementAnswer(answer)) return false;
    std::string folded = halfWidth(answer);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static constexpr std::string_view kOtherPairs[] = {
        "是", "否", "T", "F", "TRUE", "FALSE", "YES", "NO", "X", "✓", "✔", "✗", "✘", "✕", "╳",
        "對", "錯", "正確", "錯誤", "对的", "错的", "正确的", "错误的"};
    return isJudgementAnswer(folded) ||
           std::find(std::begin(kOtherPairs), std::end(kOtherPairs), folded) != std::end(kOtherPairs);
}

int ImportRules::questionType(std::string_view answer, std::string_view column5) {
    // An empty column 5 decides alone: true/false when the answer is a judgement word,
    // question-and-answer otherwise, whatever column 7 holds.
    if (column5.empty()) return isJudgementAnswer(answer) ? 2 : 3;
    // Any option text makes a choice question: column 5 holding the separator, column 7
    // filled, or neither (a question with only one or two options). A one-byte answer
    // is a single choice; a full-width letter is two bytes.
    return gbk::byteLength(std::string(answer)) == 1 ? 0 : 1;
}

Result<std::array<std::optional<std::string_view>, 6>> ImportRules::separatedOptions(std::string_view column5) const {
    std::array<std::optional<std::string_view>, 6> options;
    size_t count = 0, start = 0;
    for (;;) {
        const size_t at = column5.find(separator_, start);
        const std::string_view piece = column5.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!trimmed(piece).empty()) {
            if (count == kMaxOptions)
                return Status::Error("第 5 列按分隔符“" + separator_ + "”分出的选项超过 6 个");
            options[count++] = piece;
        }
        if (at == std::string_view::npos) break;
        start = at + separator_.size();
    }
    return options;
}

Result<ImportedQuestion> ImportRules::question(const std::array<std::string_view, 10>& cells) const {
    ImportedQuestion q;
    q.outline = cells[0];
    q.stem = cells[1];
    q.explanation = cells[3];
    const std::string_view answer = trimmed(cells[2]);
    const std::string_view column5 = trimmed(cells[4]);
    // Only a row with options has option letters for an answer: the answer of a row
    // without any ("B", "CAFE") is a judgement word or an essay's text and stays as written.
    const std::optional<std::string> letters = column5.empty() ? std::nullopt : optionLetters(answer);
    q.type = questionType(letters ? std::string_view(*letters) : answer, column5);
    switch (q.type) {
    case 0:
    case 1:
        if (separator_.empty()) {
            for (size_t i = 0; i < 6; ++i) q.options[i] = cells[4 + i];
        } else {
            auto options = separatedOptions(cells[4]);
            if (!options) return options.status();
            q.options = std::move(*options);
        }
        q.answer = letters ? *letters : std::string(trimmed(halfWidth(cells[2])));
        if (q.type == 1) {
            for (size_t k = 5; k >= 2 && !q.allOptionsCount; --k)
                if (q.options[k] && !q.options[k]->empty()) q.allOptionsCount = static_cast<int>(k) + 1;
        }
        break;
    case 2:
        q.answer = std::string_view(kTruePattern).find(bracketed(answer)) != std::string_view::npos ? rightWord_ : wrongWord_;
        break;
    default:
        q.answer = std::string(answer);
        break;
    }
    return q;
}

ImportSheet::ImportSheet(const WorkbookReader& sheet, std::string rightWord, std::string wrongWord)
    : sheet_(sheet), rules_(std::string(sheet.cell(1, 12)), std::move(rightWord), std::move(wrongWord)) {}

bool ImportSheet::next() {
    if (ended_) return false;
    ++row_;
    cells_[0] = sheet_.cell(row_, 1);
    if (ImportRules::trimmed(cells_[0]).empty()) {
        ended_ = true;
        return false;
    }
    for (int column = 2; column <= 10; ++column) cells_[static_cast<size_t>(column - 1)] = sheet_.cell(row_, column);
    return true;
}

}  // namespace bramel
