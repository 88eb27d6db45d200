/*
 * Reads and edits one section of a GBK INI file while leaving every untouched line byte for byte
 * as it was. parse splits the bytes into Line records, each holding the raw bytes and a Section,
 * Entry or Other reading. sectionRange finds the first section with a matching name, and put edits
 * or inserts one entry in that Document. render then turns the Document back into bytes using the
 * file's own line ending. Every read re-parses the file through lookup, while writeAll parses
 * once, applies all puts and hands the whole text to the writer in one call, so an entry that
 * fails leaves the file unchanged.
 */
#include "formats/IniFile.h"

#include <strings.h>

#include <cstdint>
#include <optional>

#include "base/Gbk.h"

namespace bramel {
namespace {

// The most bytes of a value that lookup returns; longer values are cut there.
constexpr size_t kMaxValueBytes = 2047;

// Strips spaces, tabs and CRs from both ends; a string that is all blanks gives "".
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Compares section and key names by strcasecmp, so only ASCII letters fold case.
bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// One line of the file: its raw GBK bytes (kept as they are unless the line is
// rewritten) and what it means.
struct Line {
    std::string raw;
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;       // section or key name, UTF-8
    std::string rawValue;   // the entry's value, GBK bytes, trimmed
};

// Comment lines start with ';'. A section needs a closing ']', and any text after it is ignored.
// An entry splits at its first '=', so "a=b=c" gives key "a" and value "b=c". A line that fails
// these tests, or whose name is not valid GBK, stays Other and is only copied through.
Line parseLine(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    // Names are ASCII in practice; a line whose text is not GBK is kept but never matched.
    const std::string text = trim(line.raw);
    if (text.empty() || text[0] == ';') return line;
    if (text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos) return line;
        auto name = gbk::toUtf8(trim(text.substr(1, close - 1)));
        if (!name) return line;
        line.kind = Line::Section;
        line.name = *name;
        return line;
    }
    const auto eq = text.find('=');
    if (eq == std::string::npos) return line;
    auto name = gbk::toUtf8(trim(text.substr(0, eq)));
    if (!name) return line;
    line.kind = Line::Entry;
    line.name = *name;
    line.rawValue = trim(text.substr(eq + 1));
    return line;
}

struct Document {
    std::vector<Line> lines;
    // Written lines end in "\r\n" if the file holds a CRLF anywhere, otherwise in "\n".
    std::string eol = "\n";
    // False when the last line has no newline after it, so render adds none there.
    bool finalEol = true;
};

// Input ending in '\n' gives no empty last line, because the loop stops once start reaches the
// end; empty input gives no lines at all.
Document parse(const std::string& bytes) {
    Document doc;
    if (bytes.find("\r\n") != std::string::npos) doc.eol = "\r\n";
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            doc.lines.push_back(parseLine(bytes.substr(start)));
            doc.finalEol = false;
            break;
        }
        std::string raw = bytes.substr(start, end - start);
        // Only the CR just before '\n' is removed; render puts it back from eol.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        doc.lines.push_back(parseLine(std::move(raw)));
        start = end + 1;
    }
    return doc;
}

std::string render(const Document& doc) {
    std::string out;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        out += doc.lines[i].raw;
        // Every line but the last gets eol, and the last gets it only when finalEol is set.
        if (i + 1 < doc.lines.size() || doc.finalEol) out += doc.eol;
    }
    return out;
}

// Index range [first, end) of the entries of `section`; first == npos when absent.
std::pair<size_t, size_t> sectionRange(const Document& doc, const std::string& section) {
    // Only the first section with the name counts. A later duplicate's entries are never read or
    // written, and entries above any header never match.
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind != Line::Section || !sameName(doc.lines[i].name, section)) continue;
        size_t end = i + 1;
        while (end < doc.lines.size() && doc.lines[end].kind != Line::Section) ++end;
        return {i + 1, end};
    }
    return {std::string::npos, 0};
}

// Both key and value are encoded to GBK before anything changes, so a failure leaves doc as it
// was.
Status put(Document& doc, const std::string& section, const std::string& key, const std::string& value) {
    auto gbkKey = gbk::fromUtf8(key);
    auto gbkValue = gbk::fromUtf8(value);
    if (!gbkKey || !gbkValue)
        return Status::Error("设置 " + key + " 的值含有 GBK 编码无法保存的字符。");
    auto [first, end] = sectionRange(doc, section);
    if (first == std::string::npos) {
        // Ends the old last line with a newline so the new header starts a line of its own.
        if (!doc.lines.empty() && !doc.finalEol) doc.finalEol = true;
        doc.lines.push_back(parseLine("[" + *gbk::fromUtf8(section) + "]"));
        // Leaves an empty range at the end, so the search below finds nothing and the entry is
        // appended right after the header.
        first = end = doc.lines.size();
    }
    for (size_t i = first; i < end; ++i) {
        Line& line = doc.lines[i];
        if (line.kind == Line::Entry && sameName(line.name, key)) {
            // Keep the name as the file spells it; only the value changes.
            const auto eq = line.raw.find('=');
            // Indentation and the spaces around '=' are dropped: "  Mode = 1" set to 2 becomes
            // "Mode=2".
            line.raw = trim(line.raw.substr(0, eq)) + "=" + *gbkValue;
            line.rawValue = *gbkValue;
            return Status::Ok();
        }
    }
    // A new key goes after the section's last entry, before any blank lines.
    size_t at = end;
    while (at > first && trim(doc.lines[at - 1].raw).empty()) --at;
    // For example, with a header, "a=1", a blank line and then the next header, the new entry
    // lands after "a=1" and the blank line still separates the sections.
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), parseLine(*gbkKey + "=" + *gbkValue));
    return Status::Ok();
}

}  // namespace

IniFile::IniFile(std::string path, std::string section, FileWriter writer)
    : path_(std::move(path)), section_(std::move(section)), writer_(std::move(writer)) {}

// Reads the file again on each call, and the first matching entry wins. A missing file, section or
// key, or a value that is not valid GBK, returns false and leaves value untouched.
bool IniFile::lookup(const std::string& key, std::string& value) const {
    auto bytes = readWholeFile(path_);
    if (!bytes) return false;
    const Document doc = parse(*bytes);
    auto [first, end] = sectionRange(doc, section_);
    if (first == std::string::npos) return false;
    for (size_t i = first; i < end; ++i) {
        const Line& line = doc.lines[i];
        if (line.kind != Line::Entry || !sameName(line.name, key)) continue;
        std::string raw = line.rawValue.substr(0, kMaxValueBytes);
        // Do not leave half of a double-byte character at the cut.
        if (line.rawValue.size() > kMaxValueBytes) {
            size_t i2 = 0;
            while (i2 < raw.size()) i2 += static_cast<unsigned char>(raw[i2]) >= 0x81 ? 2 : 1;
            if (i2 > raw.size()) raw.pop_back();
        }
        auto text = gbk::toUtf8(raw);
        if (!text) return false;
        value = *text;
        return true;
    }
    return false;
}

std::string IniFile::readString(const std::string& key, const std::string& fallback) const {
    std::string value;
    return lookup(key, value) ? value : fallback;
}

bool IniFile::parseInteger(const std::string& text, int& out) {
    // Spaces and any other characters make it fail, as does empty text.
    if (text.empty()) return false;
    std::int64_t v = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        for (size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            v = v * 16 + d;
            // Hex keeps 32 bits and reinterprets them as int: "0xFFFFFFFF" gives -1, and
            // "0x100000000" fails.
            if (v > 0xFFFFFFFFll) return false;
        }
        out = static_cast<int>(static_cast<std::uint32_t>(v));
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // The bound stops the sum from growing without limit, and it admits 2147483648 only so
        // that "-2147483648" can pass; the check after the sign rejects that value when unsigned.
        if (v > 2147483648ll) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647ll) return false;
    out = static_cast<int>(v);
    return true;
}

int IniFile::readInteger(const std::string& key, int fallback) const {
    std::string text;
    int value;
    return lookup(key, text) && parseInteger(text, value) ? value : fallback;
}

// The fallback passes through readInteger as 1 or 0, so any stored text that is not an integer
// gives it back; a stored "2" is true.
bool IniFile::readBool(const std::string& key, bool fallback) const { return readInteger(key, fallback ? 1 : 0) != 0; }

Status IniFile::writeString(const std::string& key, const std::string& value) { return writeAll({{key, value}}); }

Status IniFile::writeInteger(const std::string& key, int value) { return writeString(key, std::to_string(value)); }

Status IniFile::writeBool(const std::string& key, bool value) { return writeString(key, value ? "1" : "0"); }

Status IniFile::writeAll(const std::vector<std::pair<std::string, std::string>>& entries) {
    // A missing or unreadable file is treated as empty, so the first write creates it with the
    // section.
    Document doc = parse(readWholeFile(path_).value_or(std::string()));
    for (const auto& [key, value] : entries)
        if (Status s = put(doc, section_, key, value); !s) return s;
    return writer_(path_, render(doc));
}

}  // namespace bramel
