#include "bank/DocumentQuestions.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "bank/ImportRules.h"

namespace bramel {
namespace {

using std::string_view;

// Blanks a typist uses: ASCII spaces and controls, the ideographic space (E3 80 80),
// the no-break space (C2 A0). Compared byte by byte: the option rules ask at every
// position of a line.
size_t blankAt(string_view s, size_t i) {
    if (i >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c <= 0x20) return 1;
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (c == 0xE3 && i + 3 <= s.size() && at(1) == 0x80 && at(2) == 0x80) return 3;
    if (c == 0xC2 && i + 2 <= s.size() && at(1) == 0xA0) return 2;
    return 0;
}

size_t blankBefore(string_view s, size_t end) {
    if (end == 0) return 0;
    const auto back = [&](size_t k) { return static_cast<unsigned char>(s[end - k]); };
    if (back(1) <= 0x20) return 1;
    if (back(1) == 0x80 && end >= 3 && back(2) == 0x80 && back(3) == 0xE3) return 3;
    if (back(1) == 0xA0 && end >= 2 && back(2) == 0xC2) return 2;
    return 0;
}

string_view trimmed(string_view s) {
    while (size_t n = blankAt(s, 0)) s.remove_prefix(n);
    while (size_t n = blankBefore(s, s.size())) s.remove_suffix(n);
    return s;
}

// Every line is tried against some twenty marks, nearly all of which differ at the
// first byte: a plain loop stops there, where a call to compare would not.
bool eat(string_view& s, string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (s[i] != prefix[i]) return false;
    s.remove_prefix(prefix.size());
    return true;
}

template <size_t N>
bool eatAny(string_view& s, const string_view (&prefixes)[N]) {
    for (string_view p : prefixes)
        if (eat(s, p)) return true;
    return false;
}

// A question's number, in ASCII or full-width digits ("３．" from a Chinese input method);
// -1 when there is none.
int eatNumber(string_view& s) {
    int value = 0, n = 0;
    for (; n < 5 && !s.empty(); ++n) {
        if (s[0] >= '0' && s[0] <= '9') {
            value = value * 10 + (s[0] - '0');
            s.remove_prefix(1);
        } else if (s.size() >= 3 && s.substr(0, 2) == "\xEF\xBC" && static_cast<unsigned char>(s[2]) >= 0x90 &&
                   static_cast<unsigned char>(s[2]) <= 0x99) {  // full-width ０..９
            value = value * 10 + (static_cast<unsigned char>(s[2]) - 0x90);
            s.remove_prefix(3);
        } else {
            break;
        }
    }
    return n > 0 ? value : -1;
}

constexpr string_view kOpenBrackets[] = {"(", "（"};
constexpr string_view kCloseBrackets[] = {")", "）"};

struct QuestionStart {
    int number;
    string_view rest;  // the text after the number
};

// "1." "1、" "1．" "1)" "（1）" "(1)" "第1题": the number and the text after it.
std::optional<QuestionStart> questionStart(string_view line) {
    static constexpr string_view kAfterNumber[] = {".", "、", "．", ")", "）"};
    static constexpr string_view kAfterTi[] = {"：", ":", ".", "．", "、"};
    string_view s = line;
    int number = -1;
    if (eat(s, "第")) {
        if ((number = eatNumber(s)) < 0 || !eat(s, "题")) return std::nullopt;
        eatAny(s, kAfterTi);
    } else if (eatAny(s, kOpenBrackets)) {
        if ((number = eatNumber(s)) < 0 || !eatAny(s, kCloseBrackets)) return std::nullopt;
    } else if ((number = eatNumber(s)) < 0 || !eatAny(s, kAfterNumber)) {
        return std::nullopt;
    }
    return QuestionStart{number, trimmed(s)};
}

// "第一章 …" "第3节" "第３章" "第二部分": what is between 第 and 章 must be a number.
bool isChapterLine(string_view line) {
    static constexpr string_view kNumerals[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
                                                "０", "１", "２", "３", "４", "５", "６", "７", "８", "９",
                                                "一", "二", "三", "四", "五", "六", "七", "八", "九", "十",
                                                "百", "零", "〇", "两"};
    static constexpr string_view kUnits[] = {"章", "节", "部分"};
    string_view s = line;
    if (!eat(s, "第")) return false;
    int n = 0;
    while (eatAny(s, kNumerals)) ++n;
    return n > 0 && eatAny(s, kUnits);
}

// "二、判断题" "（三）简答题（每题 5 分）" "单项选择题": a line naming the kind of the
// questions after it. A kind's name must follow the number, as an essay answer counts
// its points "一、…" "（二）…" too; without a number, only a note in brackets may follow,
// as "判断题：…" may be a stem.
bool isSectionLine(string_view line) {
    static constexpr string_view kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    static constexpr string_view kAfterNumeral[] = {"、", "．", "."};
    static constexpr string_view kKinds[] = {"单项选择题", "单选题", "多项选择题", "多选题", "不定项选择题", "选择题",
                                             "判断题", "是非题", "填空题", "简答题", "问答题", "简述题", "论述题",
                                             "名词解释", "计算题", "分析题", "案例分析题", "材料分析题", "综合题"};
    static constexpr string_view kAfterKind[] = {"(", "（", ":", "：", ",", "，", "。"};
    string_view s = line;
    const auto eatNumber = [&s] {
        int n = 0;
        while (eatAny(s, kNumerals)) ++n;
        return n > 0;
    };
    bool numbered = false;
    if (eatAny(s, kOpenBrackets)) {
        if (!eatNumber() || !eatAny(s, kCloseBrackets)) return false;
        eat(s, "、");
        numbered = true;
    } else if (eatNumber()) {
        if (!eatAny(s, kAfterNumeral)) return false;
        numbered = true;
    }
    s = trimmed(s);
    if (!eatAny(s, kKinds)) return false;
    if (s.empty()) return true;
    string_view tail = s;
    if (eatAny(tail, kOpenBrackets)) return true;
    return numbered && (blankAt(s, 0) > 0 || eatAny(tail, kAfterKind));
}

// The option letter (0 for A) of a marker "A." "A、" "A．" "A:" "A：" "A）" "A)" "(A)" "（A）"
// at the start of `s`, consumed; -1 when there is none. Letters past F count only
// where `pastF` allows: after options, "G." is a seventh option, elsewhere mere text.
// With `lower` (0 for a), only that lower-case letter marks an option ("a." "b、").
int optionMarker(string_view& s, bool pastF, int lower = -1) {
    static constexpr string_view kAfterLetter[] = {".", "、", "．", ":", "：", "）", ")"};
    string_view t = s;
    const bool bracketed = eatAny(t, kOpenBrackets);
    int letter = -1;
    if (lower >= 0) {
        if (!t.empty() && t[0] == 'a' + lower) {
            letter = lower;
            t.remove_prefix(1);
        }
    } else if (!t.empty() && t[0] >= 'A' && t[0] <= 'Z') {
        letter = t[0] - 'A';
        t.remove_prefix(1);
    } else if (t.size() >= 3 && t.substr(0, 2) == "\xEF\xBC" && static_cast<unsigned char>(t[2]) >= 0xA1 &&
               static_cast<unsigned char>(t[2]) <= 0xBA) {  // full-width Ａ..Ｚ
        letter = static_cast<unsigned char>(t[2]) - 0xA1;
        t.remove_prefix(3);
    }
    if (letter < 0 || (letter > 5 && !pastF)) return -1;
    if (bracketed ? !eatAny(t, kCloseBrackets) : !eatAny(t, kAfterLetter)) return -1;
    s = t;
    return letter;
}

struct Option {
    int letter;
    std::string text;
    bool lower = false;  // marked "a." rather than "A."
};

// "A.北京  B.上海  C.广州": the options of a line that starts with one. A later marker
// counts only after a blank and only with the next letter, so "维生素 C." stays text.
// Where `lower` names the lower-case letter an option may start with here, "a.北京  b.上海"
// is read the same way.
std::vector<Option> optionsOnLine(string_view line, bool pastF, int lower) {
    std::vector<Option> out;
    string_view s = line;
    int letter = optionMarker(s, pastF);
    const bool lowerCase = letter < 0 && lower >= 0 && (letter = optionMarker(s, pastF, lower)) >= 0;
    if (letter < 0) return out;
    for (;;) {
        size_t cut = string_view::npos;
        string_view rest;
        for (size_t i = 1; i < s.size(); ++i) {
            if (!blankBefore(s, i)) continue;
            string_view candidate = s.substr(i);
            string_view probe = candidate;
            if (optionMarker(probe, true, lowerCase ? letter + 1 : -1) == letter + 1) {
                cut = i;
                rest = candidate;
                break;
            }
        }
        out.push_back({letter, std::string(trimmed(s.substr(0, cut))), lowerCase});
        if (cut == string_view::npos) return out;
        s = rest;
        letter = optionMarker(s, true, lowerCase ? letter + 1 : -1);
    }
}

// "答案：" "答案:" "【答案】" "正确答案：" "参考答案：" "答：" and the explanation's marks: the text after.
std::optional<string_view> afterMark(string_view line, std::initializer_list<string_view> words,
                                     std::initializer_list<string_view> bracketed) {
    for (string_view mark : bracketed) {
        string_view s = line;
        if (eat(s, mark)) return trimmed(s);
    }
    for (string_view word : words) {
        string_view s = line;
        if (!eat(s, word)) continue;
        s = trimmed(s);
        if (eat(s, "：") || eat(s, ":")) return trimmed(s);
    }
    return std::nullopt;
}

std::optional<string_view> answerLine(string_view line) {
    return afterMark(line, {"答案", "正确答案", "参考答案", "答"}, {"【答案】", "【正确答案】", "【参考答案】"});
}

std::optional<string_view> explanationLine(string_view line) {
    return afterMark(line, {"解析", "答案解析"}, {"【解析】", "【答案解析】"});
}

// "B【解析】…" on the answer's line: where the explanation starts, or npos.
size_t explanationWithin(string_view answer) {
    for (string_view mark : {"【解析】", "【答案解析】", "解析：", "解析:"}) {
        if (const size_t at = answer.find(mark); at != string_view::npos) {
            // "答案解析：" inside the answer starts the explanation at 答案.
            if (mark.substr(0, 3) != "【" && at >= 6 && answer.substr(at - 6, 6) == "答案") return at - 6;
            return at;
        }
    }
    return string_view::npos;
}

// An answer a stem may carry: a judgement word, or option letters as the spreadsheet
// import reads them in an answer column.
std::optional<std::string> answerWord(string_view text) {
    static constexpr string_view kJudgements[] = {"对", "错", "正确", "错误", "√", "×"};
    for (string_view word : kJudgements)
        if (text == word) return std::string(word);
    return ImportRules::optionLetters(text);
}

// The letters or judgement word in the stem's last bracket pair, the bracket left as
// "（ ）"; false when that pair holds anything else.
bool takeBracketAnswer(std::string& stem, std::string& answer) {
    size_t close = std::string::npos, closeLength = 0;
    for (string_view c : kCloseBrackets) {
        const size_t at = stem.rfind(c);
        if (at != std::string::npos && (close == std::string::npos || at > close)) {
            close = at;
            closeLength = c.size();
        }
    }
    if (close == std::string::npos) return false;
    size_t open = std::string::npos, openLength = 0;
    for (string_view o : kOpenBrackets) {
        const size_t at = string_view(stem).substr(0, close).rfind(o);
        if (at != std::string::npos && (open == std::string::npos || at > open)) {
            open = at;
            openLength = o.size();
        }
    }
    if (open == std::string::npos) return false;
    auto found = answerWord(trimmed(string_view(stem).substr(open + openLength, close - open - openLength)));
    if (!found) return false;
    answer = std::move(*found);
    stem.replace(open, close + closeLength - open, "（ ）");
    return true;
}

// "首都是？ 答案：B": an answer mark after a blank, with nothing after it but option
// letters or a judgement word, ends a stem line; the stem and that answer. Letters alone
// make it an answer: a stem that goes on after the mark, or an essay's text, stays stem.
std::optional<std::pair<string_view, std::string>> answerAtEnd(string_view line) {
    if (line.find("答") == string_view::npos) return std::nullopt;  // every answer mark has it
    for (size_t i = line.size(); i > 0; --i) {
        const size_t blank = blankBefore(line, i);
        if (blank == 0) continue;
        const auto mark = answerLine(line.substr(i));
        if (!mark) continue;
        auto found = answerWord(*mark);
        if (!found) return std::nullopt;
        return std::pair{trimmed(line.substr(0, i - blank)), std::move(*found)};
    }
    return std::nullopt;
}

// "参考答案" "答案与解析" "【参考答案】", alone on a line: the answers gathered after the
// questions start here.
bool isAnswerKeyHeading(string_view line) {
    static constexpr string_view kHeadings[] = {"参考答案与解析", "参考答案及解析", "答案与解析", "答案及解析",
                                                "答案和解析", "参考答案", "答案"};
    string_view s = line;
    const bool bracketed = eat(s, "【");
    for (string_view heading : kHeadings) {
        string_view t = s;
        if (!eat(t, heading)) continue;
        if (bracketed && !eat(t, "】")) return false;
        t = trimmed(t);
        if (!eat(t, "：")) eat(t, ":");
        return trimmed(t).empty();
    }
    return false;
}

// One question's answer in the answers gathered after the questions.
struct KeyEntry {
    int number;
    string_view answer;       // after an answer mark, if it had one
    string_view explanation;  // after 解析 on the same line
    bool plain;               // option letters or a judgement word, as a choice's answer is
    bool marked;              // written after an answer mark: "3.答案：…"
};

KeyEntry keyEntry(int number, string_view text) {
    KeyEntry e{number, text, {}, false, false};
    if (auto marked = answerLine(text)) {
        e.answer = *marked;
        e.marked = true;
    }
    if (const size_t at = explanationWithin(e.answer); at != string_view::npos) {
        e.explanation = explanationLine(e.answer.substr(at)).value_or("");
        e.answer = trimmed(e.answer.substr(0, at));
    }
    e.plain = answerWord(e.answer).has_value();
    return e;
}

// "1-5 ABCDA" "6～8：√×√": one letter or mark for each question of a range.
std::vector<KeyEntry> rangeEntries(string_view line) {
    static constexpr string_view kDashes[] = {"-", "~", "～", "—", "–", "至", "到"};
    static constexpr string_view kMarks[] = {"√", "×", "对", "错"};
    string_view s = line;
    const int first = eatNumber(s);
    s = trimmed(s);
    if (first < 0 || !eatAny(s, kDashes)) return {};
    s = trimmed(s);
    const int last = eatNumber(s);
    s = trimmed(s);
    if (!eat(s, "：") && !eat(s, ":")) eat(s, "、");
    if (last < first || last - first > 99) return {};
    std::vector<KeyEntry> out;
    for (s = trimmed(s); !s.empty(); s = trimmed(s)) {
        string_view one = s.substr(0, 1);
        const char c = s[0];
        if (!((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
            string_view t = s;
            const auto mark = std::find_if(std::begin(kMarks), std::end(kMarks), [&t](string_view m) { return eat(t, m); });
            if (mark == std::end(kMarks)) return {};
            one = *mark;
        }
        s.remove_prefix(one.size());
        out.push_back({first + static_cast<int>(out.size()), one, {}, true, false});
    }
    if (out.size() != static_cast<size_t>(last - first + 1)) return {};
    return out;
}

// "1.B" "2．答案：对" "3、B【解析】…" "1.A 2.B 3.C" "1-5 ABCDA": the answers on a line of
// the gathered answers, by number; none on a line that holds none.
std::vector<KeyEntry> keyEntries(string_view line) {
    if (auto range = rangeEntries(line); !range.empty()) return range;
    std::vector<KeyEntry> out;
    for (auto start = questionStart(line); start;) {
        string_view text = start->rest;
        std::optional<QuestionStart> next;
        // Another number after a blank ends an answer of letters or a judgement word.
        for (size_t i = 1; i < text.size() && !next; ++i) {
            if (!blankBefore(text, i) || !answerWord(trimmed(text.substr(0, i)))) continue;
            if ((next = questionStart(text.substr(i)))) text = trimmed(text.substr(0, i));
        }
        out.push_back(keyEntry(start->number, text));
        start = next;
    }
    return out;
}

// A line of nothing but underscores is room to write an answer in, as a printed paper
// leaves it.
bool isAnswerRoom(string_view line) {
    return line.size() >= 3 && line.find_first_not_of('_') == string_view::npos;
}

// The text on one line, shortened, for a warning that is read as a list.
std::string quoted(string_view text) {
    constexpr size_t kShown = 60;  // bytes; cut on a character's start
    size_t end = text.size() <= kShown ? text.size() : kShown;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string shown(text.substr(0, end));
    for (char& c : shown)
        if (c == '\n') c = ' ';
    return "“" + shown + (end < text.size() ? "…" : "") + "”";
}

class QuestionReader {
public:
    QuestionReader(std::string outline, size_t paragraphs) : outline_(std::move(outline)) {
        // Seldom more questions than paragraphs: the room is claimed once (up to a
        // bound a real bank stays within), and pages no question reaches are never touched.
        constexpr size_t kMostReserved = size_t{1} << 18;
        out_.questions.reserve(std::min(paragraphs, kMostReserved));
    }

    // Paragraph `number` (1-based) of the document: a heading, or lines of text.
    void paragraph(int number, const DocumentParagraph& p) {
        const std::string& text = p.text;
        if (p.outlineLevel > 0) {
            std::string oneLine = text;
            for (char& c : oneLine)
                if (c == '\n' || c == '\t') c = ' ';
            heading(trimmed(oneLine));
            return;
        }
        for (size_t start = 0; start <= text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            line(number, trimmed(string_view(text).substr(start, end - start)));
            start = end + 1;
        }
    }

    void heading(string_view text) {
        if (text.empty() || (isAnswerKeyHeading(text) && startKey())) return;
        if (key_) keyGroupEnds();
        chapter(text);
    }

    void line(int paragraph, string_view text) {
        if (text.empty() || isAnswerRoom(text)) return;
        if (key_ && keyLine(text)) return;
        key_.reset();
        if (isAnswerKeyHeading(text) && startKey()) return;
        if (isChapterLine(text)) {
            chapter(text);
        } else if (isSectionLine(text)) {
            finish();
            groupEnds();
        } else if (auto explanation = explanationLine(text); explanation && current_) {
            appendTo(current_->explanation, *explanation);
            current_->part = Part::Explanation;
        } else if (auto answer = answerLine(text); answer && current_ &&
                                                    !(current_->part == Part::Explanation && current_->answer)) {
            setAnswer(*answer);
        } else if (auto start = questionStart(text)) {
            finish();
            begin(paragraph, text, start->number, start->rest);
        } else if (auto options = optionsOnLine(text, current_ && current_->part == Part::Options, lowerOptionHere());
                   !options.empty()) {
            if (current_ && current_->part == Part::Explanation) {
                appendTo(current_->explanation, text);
                return;
            }
            if (!current_ || current_->part == Part::Answer) {
                finish();
                begin(paragraph, text, kNoNumber, "");
            }
            if (options.front().lower) current_->lowerLines.push_back(text);
            else lowerOptionsToStem();
            for (auto& option : options) current_->options.push_back(std::move(option));
            current_->part = Part::Options;
            // "B.上海 答案：A": an answer may end an option's line as it may a stem's, and
            // options may still follow it.
            if (auto split = answerAtEnd(current_->options.back().text)) {
                current_->stemAnswer = std::move(split->second);
                current_->options.back().text = std::string(split->first);
            }
        } else if (!current_) {
            begin(paragraph, text, kNoNumber, text);
        } else {
            plain(paragraph, text);
        }
    }

    void chapter(string_view text) {
        finish();
        groupEnds();
        outline_ = std::string(text);
    }

    DocumentQuestions finishAll() {
        finish();
        if (!strayText_.empty() && !out_.questions.empty())
            for (auto& w : strayText_) out_.questions.back().warnings.push_back(std::move(w));
        return std::move(out_);
    }

private:
    enum class Part { Stem, Options, Answer, Explanation };
    static constexpr int kNoNumber = -1;
    static constexpr const char* kNoAnswer = "没有找到答案";
    struct Building {
        int paragraph;
        // A view of the paragraph's text, which outlives the reading.
        string_view firstLine;
        int number;  // kNoNumber when the stem has none
        std::string stem;
        std::vector<Option> options;
        std::optional<std::string> answer, explanation;
        // From the end of a stem or option line; an answer line comes first, as it does
        // over a bracket's.
        std::optional<std::string> stemAnswer;
        Part part = Part::Stem;
        // The lines of options marked "a." "b.": points of the stem after all, should
        // more stem text or options marked "A." follow them.
        std::vector<string_view> lowerLines;
    };

    static void appendTo(std::optional<std::string>& text, string_view more) {
        if (!text) text = std::string(more);
        else if (!more.empty()) *text += (text->empty() ? "" : "\n") + std::string(more);
    }

    void begin(int paragraph, string_view line, int number, string_view stem) {
        current_ = Building{paragraph, line, number, {}, {}, {}, {}, {}, Part::Stem, {}};
        addToStem(stem);
    }

    // The lower-case letter that may mark an option on the next line: "a" right after a
    // stem, the next letter after an option marked in lower case; none elsewhere.
    int lowerOptionHere() const {
        if (!current_) return -1;
        if (current_->part == Part::Stem) return current_->stem.empty() ? -1 : 0;
        if (current_->part == Part::Options && !current_->lowerLines.empty()) return current_->options.back().letter + 1;
        return -1;
    }

    void lowerOptionsToStem() {
        if (current_->lowerLines.empty()) return;
        current_->options.clear();
        current_->part = Part::Stem;
        for (string_view line : current_->lowerLines) addToStem(line);
        current_->lowerLines.clear();
    }

    void addToStem(string_view text) {
        if (auto split = answerAtEnd(text)) {
            text = split->first;
            current_->stemAnswer = std::move(split->second);
        }
        if (!text.empty()) current_->stem += (current_->stem.empty() ? "" : "\n") + std::string(text);
    }

    void setAnswer(string_view answer) {
        const size_t explanation = explanationWithin(answer);
        if (explanation != string_view::npos) {
            std::optional<string_view> rest = explanationLine(answer.substr(explanation));
            appendTo(current_->explanation, rest.value_or(""));
            answer = trimmed(answer.substr(0, explanation));
        }
        appendTo(current_->answer, answer);
        current_->part = current_->explanation && explanation != string_view::npos ? Part::Explanation : Part::Answer;
    }

    void plain(int paragraph, string_view text) {
        switch (current_->part) {
        case Part::Stem: addToStem(text); return;
        case Part::Explanation: appendTo(current_->explanation, text); return;
        case Part::Answer:
            // An essay answer runs on over lines; after a choice answer the text is new.
            if (current_->options.empty()) {
                appendTo(current_->answer, text);
                return;
            }
            break;
        case Part::Options:
            if (!current_->lowerLines.empty()) {
                lowerOptionsToStem();
                addToStem(text);
                return;
            }
            break;
        }
        finish();
        begin(paragraph, text, kNoNumber, text);
    }

    void finish() {
        if (!current_) return;
        Building q = std::move(*current_);
        current_.reset();
        if (q.number == kNoNumber && q.options.empty() && !q.answer && !q.stemAnswer && !q.explanation) {
            strayText_.push_back("第" + std::to_string(q.paragraph) + "段的文字" + quoted(q.stem) + "不属于任何题目，没有导入");
            return;
        }
        if (trimmed(q.stem).empty()) {
            unreadable(q, q.options.empty() && !q.answer ? "题号后面没有题干" : "没有题干");
            return;
        }
        // Points of an essay's stem marked "a." "b." are no options: its answer names none.
        if (!q.lowerLines.empty() && q.answer && !ImportRules::optionLetters(*q.answer)) {
            q.options.clear();
            for (string_view line : q.lowerLines) q.stem += "\n" + std::string(line);
        }
        DocumentQuestion row;
        row.paragraph = q.paragraph;
        row.warnings = std::move(strayText_);
        strayText_.clear();
        if (!placeOptions(q, row)) return;
        bool answered = true;
        if (q.answer) {
            row.cells[2] = *q.answer;
        } else if (q.stemAnswer) {
            row.cells[2] = *q.stemAnswer;
        } else if (!takeBracketAnswer(q.stem, row.cells[2])) {
            row.warnings.push_back(kNoAnswer);
            answered = false;
        }
        numbers_.push_back({q.number, group_, answered});
        groupHasQuestions_ = true;
        if (q.number == kNoNumber) row.warnings.push_back("题干前没有题号");
        row.cells[0] = outline_;
        row.cells[1] = std::move(q.stem);
        row.cells[3] = q.explanation.value_or("");
        out_.questions.push_back(std::move(row));
    }

    // Options by their letters; when a letter comes twice, in the order written, so no
    // text is lost. False when there are more than six.
    bool placeOptions(Building& q, DocumentQuestion& row) {
        bool repeated = false, ordered = true;
        std::string seen, written;
        for (size_t i = 0; i < q.options.size(); ++i) {
            const char letter = static_cast<char>('A' + q.options[i].letter);
            written += (i ? "、" : "") + std::string(1, letter);
            if (seen.find(letter) != std::string::npos) {
                if (!repeated) row.warnings.push_back(std::string("选项字母 ") + letter + " 重复");
                repeated = true;
            }
            if (i > 0 && q.options[i].letter <= q.options[i - 1].letter) ordered = false;
            seen += letter;
            if (q.options[i].letter > 5) {
                unreadable(q, "选项超过 6 个（出现了 " + std::string(1, letter) + "）");
                return false;
            }
        }
        if (repeated && q.options.size() > 6) {
            unreadable(q, "选项超过 6 个（字母有重复）");
            return false;
        }
        if (!ordered && !repeated) row.warnings.push_back("选项字母的顺序不对：" + written);
        for (size_t i = 0; i < q.options.size(); ++i) {
            const size_t column = repeated ? i : static_cast<size_t>(q.options[i].letter);
            row.cells[4 + column] = std::move(q.options[i].text);
        }
        return true;
    }

    void unreadable(const Building& q, std::string reason) {
        out_.unreadable.push_back({q.paragraph, std::string(q.firstLine), std::move(reason)});
    }

    // --- the answers gathered after the questions ("参考答案" then "1.B 2.C" …) ---------
    // Questions are grouped by the section or chapter lines between them, as numbers may
    // start again in each; the answers are grouped the same way.
    struct Numbered {
        int number;
        int group;
        bool answered;
    };
    struct Key {
        int group = 0;
        bool groupHasEntries = false;
        std::unordered_map<int, std::vector<size_t>> rowsByNumber;
        std::optional<size_t> lastRow;
        bool inExplanation = false;  // where a line that goes on belongs
        // The question just before the heading, still without an answer: "答案：" alone
        // on a line may be its own answer's mark, the answer on the next line.
        std::optional<size_t> justBefore;
    };

    void groupEnds() {
        if (!groupHasQuestions_) return;
        ++group_;
        groupHasQuestions_ = false;
    }

    void keyGroupEnds() {
        if (!key_->groupHasEntries) return;
        ++key_->group;
        key_->groupHasEntries = false;
    }

    // Where some question still lacks an answer, the answers gathered for them begin;
    // otherwise the heading is read as any line.
    bool startKey() {
        const auto unanswered = [this] {
            return std::any_of(numbers_.begin(), numbers_.end(), [](const Numbered& n) { return !n.answered; });
        };
        if (!unanswered() && !(current_ && !current_->answer && !current_->stemAnswer)) return false;
        const size_t rowsBefore = out_.questions.size();
        finish();
        if (!unanswered()) return false;
        key_.emplace();
        if (out_.questions.size() > rowsBefore && !numbers_.back().answered) key_->justBefore = rowsBefore;
        for (size_t row = 0; row < numbers_.size(); ++row)
            if (numbers_[row].number != kNoNumber) key_->rowsByNumber[numbers_[row].number].push_back(row);
        return true;
    }

    // A line of the gathered answers; false when it is none, which ends them: the
    // questions go on.
    bool keyLine(string_view text) {
        if (auto explanation = explanationLine(text)) {
            if (key_->lastRow) appendLine(out_.questions[*key_->lastRow].cells[3], *explanation);
            key_->inExplanation = true;
            return true;
        }
        if (isChapterLine(text) || isSectionLine(text)) {
            keyGroupEnds();
            if (isChapterLine(text)) chapter(text);
            else groupEnds();
            return true;
        }
        const std::vector<KeyEntry> entries = keyEntries(text);
        if (entries.empty() && key_->justBefore && !key_->lastRow) {
            give(*key_->justBefore, keyEntry(numbers_[*key_->justBefore].number, text));
            return true;
        }
        if (entries.empty()) return goOn(text);
        for (const KeyEntry& entry : entries) {
            const std::optional<size_t> row = rowFor(entry.number);
            // "2. 地球是圆的": a question after the answers, not an answer.
            if (!row && &entry == &entries.front() && !entry.plain && !entry.marked) return false;
            if (!row) {
                strayText_.push_back("参考答案里的第 " + std::to_string(entry.number) + " 题找不到对应的题目，没有用上");
                continue;
            }
            give(*row, entry);
        }
        return true;
    }

    // An essay's answer or an explanation over several lines.
    bool goOn(string_view text) {
        if (!key_->lastRow) return false;
        DocumentQuestion& q = out_.questions[*key_->lastRow];
        if (key_->inExplanation) appendLine(q.cells[3], text);
        else if (!answerWord(q.cells[2])) appendLine(q.cells[2], text);
        else return false;
        return true;
    }

    // The question an answer numbered `number` is for: the only one of that number, or
    // where numbers start again, the one in the group of the same place.
    std::optional<size_t> rowFor(int number) const {
        const auto found = key_->rowsByNumber.find(number);
        if (found == key_->rowsByNumber.end()) return std::nullopt;
        if (found->second.size() == 1) return found->second.front();
        for (size_t row : found->second)
            if (numbers_[row].group == key_->group) return row;
        return std::nullopt;
    }

    void give(size_t row, const KeyEntry& entry) {
        DocumentQuestion& q = out_.questions[row];
        key_->lastRow = row;
        key_->groupHasEntries = true;
        key_->inExplanation = !entry.explanation.empty();
        if (numbers_[row].answered) {
            // Its own answer stands; the explanation is taken only where it has none.
            if (q.cells[3].empty()) q.cells[3] = std::string(entry.explanation);
            if (trimmed(q.cells[2]) != entry.answer)
                q.warnings.push_back("参考答案里的答案" + quoted(entry.answer) + "与题目自带的不同，用了题目自带的");
            return;
        }
        numbers_[row].answered = true;
        q.cells[2] = std::string(entry.answer);
        appendLine(q.cells[3], entry.explanation);
        q.warnings.erase(std::remove(q.warnings.begin(), q.warnings.end(), kNoAnswer), q.warnings.end());
    }

    static void appendLine(std::string& text, string_view more) {
        if (more.empty()) return;
        text += (text.empty() ? "" : "\n") + std::string(more);
    }

    std::string outline_;
    std::optional<Building> current_;
    std::vector<std::string> strayText_;
    DocumentQuestions out_;
    std::vector<Numbered> numbers_;  // one for each question row
    int group_ = 0;
    bool groupHasQuestions_ = false;
    std::optional<Key> key_;
};

}  // namespace

DocumentQuestions readDocumentQuestions(const DocumentParagraphs& paragraphs, const std::string& fileOutline) {
    QuestionReader reader(fileOutline, paragraphs.size());
    for (size_t i = 0; i < paragraphs.size(); ++i) reader.paragraph(static_cast<int>(i) + 1, paragraphs[i]);
    return reader.finishAll();
}

class DocumentQuestionReader::Rules : public QuestionReader {
public:
    using QuestionReader::QuestionReader;
};

DocumentQuestionReader::DocumentQuestionReader(const std::string& fileOutline)
    : rules_(std::make_unique<Rules>(fileOutline, 0)) {}

DocumentQuestionReader::~DocumentQuestionReader() = default;

void DocumentQuestionReader::read(DocumentParagraphs&& paragraphs) {
    paragraphs_.push_back(std::move(paragraphs));
    for (const DocumentParagraph& p : paragraphs_.back()) rules_->paragraph(++paragraphsRead_, p);
}

DocumentQuestions DocumentQuestionReader::finish() { return rules_->finishAll(); }

}  // namespace bramel
