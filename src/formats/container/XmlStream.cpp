#include "formats/container/XmlStream.h"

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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNameChar(char c) {
    return !isSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'' && c != '\0';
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

class Parser {
public:
    Parser(const std::function<long(char*, std::size_t)>& read, XmlHandler& handler, const std::string& what)
        : read_(read), handler_(handler), what_(what) {}

    Status run() {
        while (buffer_.size() < 3 && fill()) {
        }
        if (!error_.empty()) return failure();
        if (buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
        for (;;) {
            const char* start = buffer_.data() + pos_;
            const auto* lt = static_cast<const char*>(std::memchr(start, '<', buffer_.size() - pos_));
            if (!lt) {
                // Text runs on past the buffer: hand on what is safe (up to a possible entity).
                const std::size_t keep = pos_ + safeTextLength(std::string_view(start, buffer_.size() - pos_));
                if (keep > pos_ && !text(pos_, keep)) return failure();
                pos_ = keep;
                if (Status s = handler_.status(); !s) return s;
                if (!fill()) break;
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(lt - buffer_.data());
            if (at > pos_ && !text(pos_, at)) return failure();
            pos_ = at;
            std::size_t end = 0;
            while ((end = markupEnd()) == 0) {
                if (!error_.empty()) return failure();
                if (atEnd_) return failure("文档在标记中间结束");
                fill();
            }
            if (!markup(end)) return failure();
            pos_ = end;
            if (Status s = handler_.status(); !s) return s;
        }
        if (!error_.empty()) return failure();
        if (!sawRoot_) return failure("文档中没有元素");
        if (!open_.empty()) return failure("元素 <" + open_.back() + "> 没有结束");
        return Status::Ok();
    }

private:
    // Reads the next chunk, dropping what has been handled; false at the end.
    bool fill() {
        if (atEnd_) return false;
        buffer_.erase(0, pos_);
        pos_ = 0;
        if (buffer_.size() > kMaxPending) return fail("标记过长（超过 " + std::to_string(kMaxPending >> 20) + " MB）");
        const std::size_t used = buffer_.size();
        buffer_.resize(used + kChunk);
        const long n = read_(buffer_.data() + used, kChunk);
        buffer_.resize(used + static_cast<std::size_t>(n > 0 ? n : 0));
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

    // The index just past the markup at pos_, or 0 when the buffer does not hold all of it.
    std::size_t markupEnd() {
        const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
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
        char quote = 0;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            const char c = rest[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return pos_ + i + 1;
            } else if (c == '<') {
                fail("标记中出现了 <");
                return 0;
            }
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
            if (open_.empty() || open_.back() != name) return fail("结束标记 </" + std::string(name) + "> 不匹配");
            open_.pop_back();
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
        std::size_t i = 0;
        while (i < body.size() && isNameChar(body[i])) ++i;
        const std::string_view name = body.substr(0, i);
        if (name.empty()) return fail("标记没有名称");
        if (open_.empty() && sawRoot_) return fail("文档有多个根元素");
        attributes_.clear();
        values_.clear();
        while (i < body.size()) {
            if (!isSpace(body[i])) return fail(aboutTag(name, " 的属性之间缺少空白"));
            while (i < body.size() && isSpace(body[i])) ++i;
            if (i == body.size()) break;
            const std::size_t nameStart = i;
            while (i < body.size() && isNameChar(body[i])) ++i;
            const std::string_view attribute = body.substr(nameStart, i - nameStart);
            while (i < body.size() && isSpace(body[i])) ++i;
            if (attribute.empty() || i == body.size() || body[i] != '=') return fail(aboutTag(name, " 的属性格式有误"));
            ++i;
            while (i < body.size() && isSpace(body[i])) ++i;
            if (i == body.size() || (body[i] != '"' && body[i] != '\'')) return fail("属性值缺少引号");
            const char quote = body[i++];
            const auto close = body.find(quote, i);
            if (close == std::string_view::npos) return fail("属性值缺少引号");
            std::string_view value = body.substr(i, close - i);
            i = close + 1;
            if (!celltext::isValidUtf8(value)) return fail("属性值不是 UTF-8 编码");
            if (value.find('&') != std::string_view::npos) {
                values_.emplace_back();
                if (!decodeEntities(value, values_.back())) return fail("未知的实体或字符引用");
                value = values_.back();
            }
            // Namespace declarations are no attributes of the element.
            if (attribute == "xmlns" || attribute.compare(0, 6, "xmlns:") == 0) continue;
            attributes_.push_back({localPart(attribute), value});
        }
        sawRoot_ = true;
        handler_.start(XmlElement(localPart(name), attributes_));
        if (empty) {
            handler_.end(localPart(name));
        } else {
            if (open_.size() >= kMaxDepth) return fail("元素嵌套超过 " + std::to_string(kMaxDepth) + " 层");
            open_.emplace_back(name);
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
    std::string buffer_;
    std::size_t pos_ = 0;
    bool atEnd_ = false;
    bool sawRoot_ = false;
    std::vector<std::string> open_;
    std::vector<XmlElement::Attribute> attributes_;
    std::deque<std::string> values_;  // decoded attribute values (a deque keeps them in place)
    std::string decoded_;
    std::string error_;
};

}  // namespace

bool XmlElement::attribute(std::string_view localName, std::string& value) const {
    for (const auto& a : attributes_) {
        if (a.name == localName) {
            value.assign(a.value);
            return true;
        }
    }
    return false;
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
