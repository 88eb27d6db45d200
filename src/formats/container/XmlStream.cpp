#include "formats/container/XmlStream.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>

#include "formats/sheet/CellText.h"

namespace bramel {
namespace {

constexpr std::size_t kChunk = 1 << 16;
// A tag, or an entity cut by a chunk's end, is held whole until it ends; no workbook
// part has tags near this size, and a part whose tag never ends must not fill memory.
constexpr std::size_t kMaxPending = std::size_t{4} << 20;
constexpr std::size_t kMaxDepth = 256;

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Byte classes, looked up rather than compared: tags are nearly all a workbook part
// holds, and every byte of them is looked at.
enum ByteClass : unsigned char {
    kNameByte = 1,   // may stand in a name
    kTagSpecial = 2,  // ends or quotes within a tag: > < " '
};

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const bool nameByte = !isSpace(ch) && ch != '=' && ch != '>' && ch != '/' && ch != '<' && ch != '"' &&
                              ch != '\'' && ch != '\0';
        classes[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>((nameByte ? kNameByte : 0) |
                                       (ch == '>' || ch == '<' || ch == '"' || ch == '\'' ? kTagSpecial : 0));
    }
    return classes;
}
constexpr std::array<unsigned char, 256> kByteClasses = makeByteClasses();

bool is(char c, ByteClass byteClass) { return kByteClasses[static_cast<unsigned char>(c)] & byteClass; }

// The end of the name starting at `from` in `text`.
std::size_t nameEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && is(text[from], kNameByte)) ++from;
    return from;
}

std::string_view localPart(std::string_view qualified) {
    const auto colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Replaces the five predefined entities and character references; false on anything else.
bool decodeEntities(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const auto amp = in.find('&', i);
        out.append(in.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
        if (amp == std::string_view::npos) break;
        const auto semi = in.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 12) return false;
        const std::string_view name = in.substr(amp + 1, semi - amp - 1);
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned code = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || code == 0 ||
                code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            celltext::appendUtf8(out, code);
        } else {
            return false;
        }
        i = semi + 1;
    }
    return true;
}

// The names of the elements open, innermost last, kept in one string: a tag costs no
// allocation of its own.
class OpenElements {
public:
    bool empty() const { return ends_.empty(); }
    std::size_t depth() const { return ends_.size(); }
    void push(std::string_view name) {
        names_.append(name);
        ends_.push_back(names_.size());
    }
    std::string_view innermost() const {
        const std::size_t start = ends_.size() > 1 ? ends_[ends_.size() - 2] : 0;
        return std::string_view(names_).substr(start, ends_.back() - start);
    }
    void pop() {
        ends_.pop_back();
        names_.resize(ends_.empty() ? 0 : ends_.back());
    }

private:
    std::string names_;
    std::vector<std::size_t> ends_;
};

class Parser {
public:
    Parser(const std::function<long(char*, std::size_t)>& read, XmlHandler& handler, const std::string& what)
        : read_(read), handler_(handler), what_(what) {}

    Status run() {
        while (size_ < 3 && fill()) {
        }
        if (!error_.empty()) return failure();
        if (size_ >= 3 && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
        for (;;) {
            const char* start = buffer_.data() + pos_;
            // Tags mostly follow each other with no text between.
            const auto* lt = pos_ < size_ && *start == '<' ? start
                                                           : static_cast<const char*>(std::memchr(start, '<', size_ - pos_));
            if (!lt) {
                // Text runs on past the buffer: hand on what is safe (up to a possible entity).
                const std::size_t keep = pos_ + safeTextLength(std::string_view(start, size_ - pos_));
                if (keep > pos_ && !text(pos_, keep)) return failure();
                pos_ = keep;
                if (Status s = handler_.status(); !s) return s;
                if (!fill()) break;
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(lt - buffer_.data());
            if (at > pos_ && !text(pos_, at)) return failure();
            pos_ = at;
            std::size_t end = plainTag();
            if (end == 0) {
                while ((end = markupEnd()) == 0) {
                    if (!error_.empty()) return failure();
                    if (atEnd_) return failure("文档在标记中间结束");
                    fill();
                }
                if (!markup(end)) return failure();
            }
            pos_ = end;
            if (Status s = handler_.status(); !s) return s;
        }
        if (!error_.empty()) return failure();
        if (!sawRoot_) return failure("文档中没有元素");
        if (!open_.empty()) return failure("元素 <" + std::string(open_.innermost()) + "> 没有结束");
        return Status::Ok();
    }

private:
    // Reads the next chunk, dropping what has been handled; false at the end.
    bool fill() {
        if (atEnd_) return false;
        std::memmove(buffer_.data(), buffer_.data() + pos_, size_ - pos_);
        size_ -= pos_;
        pos_ = 0;
        if (size_ > kMaxPending) return fail("标记过长（超过 " + std::to_string(kMaxPending >> 20) + " MB）");
        // The buffer only grows: clearing a chunk's room before every read cost a few
        // percent of the parse.
        if (buffer_.size() < size_ + kChunk) buffer_.resize(size_ + kChunk);
        const long n = read_(buffer_.data() + size_, kChunk);
        size_ += static_cast<std::size_t>(n > 0 ? n : 0);
        if (n < 0) error_ = "无法读取（文件损坏？）";
        if (n <= 0) atEnd_ = true;
        return n > 0;
    }

    // How much of a text run can be handed on before more is read: all but a trailing
    // incomplete entity or UTF-8 sequence.
    static std::size_t safeTextLength(std::string_view run) {
        std::size_t n = run.size();
        const auto amp = run.rfind('&');
        if (amp != std::string_view::npos && run.find(';', amp) == std::string_view::npos) n = amp;
        std::size_t back = 0;
        while (back < 4 && back < n && (static_cast<unsigned char>(run[n - 1 - back]) & 0xC0) == 0x80) ++back;
        if (back < n && static_cast<unsigned char>(run[n - 1 - back]) >= 0xC0) n -= back + 1;
        return n;
    }

    bool text(std::size_t from, std::size_t to) {
        const std::string_view run(buffer_.data() + from, to - from);
        if (open_.empty()) {
            for (char c : run)
                if (!isSpace(c)) return fail("元素之外有文字");
            return true;
        }
        if (!celltext::isValidUtf8(run)) return fail("文字不是 UTF-8 编码");
        if (run.find('&') == std::string_view::npos) {
            handler_.text(run);
            return true;
        }
        if (!decodeEntities(run, decoded_)) return fail("未知的实体或字符引用");
        handler_.text(decoded_);
        return true;
    }

    // The tags nearly every part is made of, read in one pass: a start tag whose
    // attribute values are quoted and free of entities, or an end tag, held whole by
    // the buffer. The index just past the tag once handled; 0 for anything else (a
    // declaration, a comment, a tag cut by the buffer's end, an entity, any fault),
    // which is left untouched to the general way (markupEnd, then markup): it reads
    // the same tags to the same events, and says what is wrong.
    std::size_t plainTag() {
        const char* const stop = buffer_.data() + size_;
        const char* p = buffer_.data() + pos_ + 1;
        if (p >= stop || *p == '?' || *p == '!') return 0;
        const bool endTag = *p == '/';
        if (endTag) ++p;
        const char* const nameStart = p;
        while (p < stop && is(*p, kNameByte)) ++p;
        if (p == nameStart || p == stop) return 0;
        const std::string_view name(nameStart, static_cast<std::size_t>(p - nameStart));
        if (endTag) {
            while (p < stop && isSpace(*p)) ++p;
            if (p == stop || *p != '>' || open_.empty() || open_.innermost() != name) return 0;
            open_.pop();
            handler_.end(localPart(name));
            return static_cast<std::size_t>(p + 1 - buffer_.data());
        }
        if (open_.empty() && sawRoot_) return 0;
        attributes_.clear();
        if (!values_.empty()) values_.clear();
        while (*p != '>' && *p != '/') {
            if (!isSpace(*p)) return 0;
            while (p < stop && isSpace(*p)) ++p;
            if (p == stop) return 0;
            if (*p == '>' || *p == '/') break;
            const char* const attributeStart = p;
            while (p < stop && is(*p, kNameByte)) ++p;
            if (p == attributeStart || p + 1 >= stop || *p != '=' || (p[1] != '"' && p[1] != '\'')) return 0;
            const std::string_view attribute(attributeStart, static_cast<std::size_t>(p - attributeStart));
            const char quote = p[1];
            p += 2;
            const auto* close = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(stop - p)));
            if (!close || close + 1 == stop) return 0;
            const std::string_view value(p, static_cast<std::size_t>(close - p));
            bool ascii = true;
            for (char c : value) {
                if (c == '&') return 0;
                ascii &= static_cast<unsigned char>(c) < 0x80;
            }
            if (!ascii && !celltext::isValidUtf8(value)) return 0;
            p = close + 1;
            if (attribute[0] == 'x' && (attribute == "xmlns" || attribute.compare(0, 6, "xmlns:") == 0)) continue;
            attributes_.push_back({localPart(attribute), value});
        }
        const bool empty = *p == '/';
        if (empty && (++p == stop || *p != '>')) return 0;
        if (!empty && open_.depth() >= kMaxDepth) return 0;
        sawRoot_ = true;
        handler_.start(XmlElement(localPart(name), attributes_));
        if (empty) handler_.end(localPart(name));
        else open_.push(name);
        return static_cast<std::size_t>(p + 1 - buffer_.data());
    }

    // The index just past the markup at pos_, or 0 when the buffer does not hold all of it.
    std::size_t markupEnd() {
        const std::string_view rest(buffer_.data() + pos_, size_ - pos_);
        auto after = [&](std::string_view close, std::size_t from) -> std::size_t {
            const auto at = rest.find(close, from);
            return at == std::string_view::npos ? 0 : pos_ + at + close.size();
        };
        if (rest.size() < 2) return 0;
        // Tags are nearly all there is: look at the rarer kinds of markup only after "<!" or "<?".
        if (rest[1] == '?') return after("?>", 2);
        if (rest[1] == '!') {
            if (rest.size() < 9 && !atEnd_) return 0;
            if (rest.compare(0, 4, "<!--") == 0) return after("-->", 4);
            if (rest.compare(0, 9, "<![CDATA[") == 0) return after("]]>", 9);
            fail("不支持带 DTD 的文档");
            return 0;
        }
        for (std::size_t i = 1; i < rest.size(); ++i) {
            while (i < rest.size() && !is(rest[i], kTagSpecial)) ++i;
            if (i == rest.size()) return 0;
            const char c = rest[i];
            if (c == '>') return pos_ + i + 1;
            if (c == '<') {
                fail("标记中出现了 <");
                return 0;
            }
            // A quoted value may hold > and <: skip to its closing quote.
            i = rest.find(c, i + 1);
            if (i == std::string_view::npos) return 0;
        }
        return 0;
    }

    bool markup(std::size_t end) {
        const std::string_view m(buffer_.data() + pos_, end - pos_);
        if (m[1] == '?') return declaration(m);
        if (m[1] == '!') {
            if (m.compare(0, 4, "<!--") == 0) return true;
            if (open_.empty()) return fail("元素之外有 CDATA");
            const std::string_view data = m.substr(9, m.size() - 12);
            if (!celltext::isValidUtf8(data)) return fail("文字不是 UTF-8 编码");
            handler_.text(data);
            return true;
        }
        if (m[1] == '/') {
            std::string_view name = m.substr(2, m.size() - 3);
            while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
            if (open_.empty() || open_.innermost() != name) return fail("结束标记 </" + std::string(name) + "> 不匹配");
            open_.pop();
            handler_.end(localPart(name));
            return true;
        }
        return startTag(m);
    }

    bool declaration(std::string_view m) {
        if (m.compare(0, 5, "<?xml") != 0 || (m.size() > 5 && !isSpace(m[5]))) return true;  // a processing instruction
        const auto enc = m.find("encoding");
        if (enc == std::string_view::npos) return true;
        std::string value;
        for (char c : m.substr(enc + 8))
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') value += static_cast<char>(std::tolower(c));
            else if (!value.empty()) break;
        return value == "utf-8" || value == "utf8" ? true : fail("只能读取 UTF-8 编码的 XML（此文档为 " + value + "）");
    }

    bool startTag(std::string_view m) {
        const bool empty = m.size() >= 3 && m[m.size() - 2] == '/';
        std::string_view body = m.substr(1, m.size() - (empty ? 3 : 2));
        std::size_t i = nameEnd(body, 0);
        const std::string_view name = body.substr(0, i);
        if (name.empty()) return fail("标记没有名称");
        if (open_.empty() && sawRoot_) return fail("文档有多个根元素");
        attributes_.clear();
        if (!values_.empty()) values_.clear();
        while (i < body.size()) {
            if (!isSpace(body[i])) return fail(aboutTag(name, " 的属性之间缺少空白"));
            while (i < body.size() && isSpace(body[i])) ++i;
            if (i == body.size()) break;
            const std::size_t nameStart = i;
            i = nameEnd(body, i);
            const std::string_view attribute = body.substr(nameStart, i - nameStart);
            while (i < body.size() && isSpace(body[i])) ++i;
            if (attribute.empty() || i == body.size() || body[i] != '=') return fail(aboutTag(name, " 的属性格式有误"));
            ++i;
            while (i < body.size() && isSpace(body[i])) ++i;
            if (i == body.size() || (body[i] != '"' && body[i] != '\'')) return fail("属性值缺少引号");
            const char quote = body[i++];
            // Values are short: a plain loop beats calls to search them.
            std::size_t close = i;
            bool entities = false, ascii = true;
            for (; close < body.size() && body[close] != quote; ++close) {
                entities |= body[close] == '&';
                ascii &= static_cast<unsigned char>(body[close]) < 0x80;
            }
            if (close == body.size()) return fail("属性值缺少引号");
            std::string_view value = body.substr(i, close - i);
            i = close + 1;
            if (!ascii && !celltext::isValidUtf8(value)) return fail("属性值不是 UTF-8 编码");
            if (entities) {
                values_.emplace_back();
                if (!decodeEntities(value, values_.back())) return fail("未知的实体或字符引用");
                value = values_.back();
            }
            // Namespace declarations are no attributes of the element.
            if (attribute[0] == 'x' && (attribute == "xmlns" || attribute.compare(0, 6, "xmlns:") == 0)) continue;
            attributes_.push_back({localPart(attribute), value});
        }
        sawRoot_ = true;
        handler_.start(XmlElement(localPart(name), attributes_));
        if (empty) {
            handler_.end(localPart(name));
        } else {
            if (open_.depth() >= kMaxDepth) return fail("元素嵌套超过 " + std::to_string(kMaxDepth) + " 层");
            open_.push(name);
        }
        return true;
    }

    static std::string aboutTag(std::string_view name, const char* what) {
        std::string out = "<";
        out.append(name).append(">").append(what);
        return out;
    }
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    Status failure(const std::string& message = {}) {
        if (!message.empty()) fail(message);
        return Status::Error(what_ + " 不是有效的 XML：" + error_);
    }

    const std::function<long(char*, std::size_t)>& read_;
    XmlHandler& handler_;
    const std::string& what_;
    std::string buffer_;  // [0, size_) holds what was read and not yet handled
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool atEnd_ = false;
    bool sawRoot_ = false;
    OpenElements open_;
    std::vector<XmlElement::Attribute> attributes_;
    std::deque<std::string> values_;  // decoded attribute values (a deque keeps them in place)
    std::string decoded_;
    std::string error_;
};

}  // namespace

bool XmlElement::attribute(std::string_view localName, std::string& value) const {
    const auto found = valueOf(localName);
    if (found) value.assign(*found);
    return found.has_value();
}

std::string XmlElement::attribute(std::string_view localName) const {
    std::string value;
    attribute(localName, value);
    return value;
}

Status parseXml(const std::function<long(char*, std::size_t)>& read, XmlHandler& handler, const std::string& what) {
    return Parser(read, handler, what).run();
}

}  // namespace bramel
