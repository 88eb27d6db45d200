/*
 * Converts a chapter list to and from a single settings value. ChaptersToText escapes each outline
 * and joins them with '|'. TextToChapters splits on '|' before it unescapes, so an escaped "%7C"
 * never splits an outline. Every escape is '%' followed by two uppercase hex digits.
 */
#include "formats/ini/ChaptersText.h"

#include <algorithm>

#include "base/Gbk.h"

namespace bramel {
namespace {

constexpr char kSeparator = '|';
constexpr char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// Control bytes, DEL, '%' itself and the separator are always escaped; every other ASCII byte is
// kept.
bool escapedAlways(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '%' || byte == kSeparator; }

// Bytes of the UTF-8 character that starts with `lead`; 1 for a byte that starts none.
size_t characterLength(unsigned char lead) {
    // Lead bytes 0xF0–0xF7 start four bytes, 0xE0–0xEF three and 0xC0–0xDF two. Continuation bytes
    // and bytes from 0xF8 up count as one byte.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

void appendOutline(std::string& out, const std::string& outline) {
    // Most outlines are plain GBK text: one conversion tells, and only the rest is
    // looked at a character at a time.
    const bool allGbk = gbk::fromUtf8(outline).has_value();
    for (size_t i = 0; i < outline.size();) {
        const auto lead = static_cast<unsigned char>(outline[i]);
        if (lead < 0x80) {
            if (escapedAlways(lead))
                appendEscaped(out, lead);
            else
                out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The length is clipped so that a character cut short by the end of the text never reads
        // past it.
        const size_t length = std::min(characterLength(lead), outline.size() - i);
        const std::string character = outline.substr(i, length);
        // A character GBK lacks is written as its UTF-8 bytes, each as %XX, so a three-byte
        // character becomes nine characters.
        if (allGbk || gbk::fromUtf8(character))
            out += character;
        else
            for (char byte : character) appendEscaped(out, static_cast<unsigned char>(byte));
        i += length;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string unescape(std::string_view piece) {
    std::string out;
    for (size_t i = 0; i < piece.size(); ++i) {
        // A '%' is an escape only when two hex digits follow it, so "%zz" or a '%' near the end
        // stays as written.
        if (piece[i] == '%' && i + 2 < piece.size()) {
            const int high = hexValue(piece[i + 1]);
            const int low = hexValue(piece[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += piece[i];
    }
    return out;
}

}  // namespace

std::string ChaptersToText(const std::vector<std::string>& chapters) {
    if (chapters.size() == 1 && chapters[0].empty()) return std::string(1, kSeparator);
    std::string out;
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (i > 0) out += kSeparator;
        appendOutline(out, chapters[i]);
    }
    // The file's reader trims blanks around a value; control characters are escaped
    // already, so only a space can stand at either end.
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
        appendEscaped(out, ' ');
    }
    // A value that was a single space has already become "%20" above, so it starts with '%' and is
    // not escaped twice.
    if (!out.empty() && out.front() == ' ') out.replace(0, 1, "%20");
    return out;
}

std::vector<std::string> TextToChapters(std::string_view text) {
    std::vector<std::string> chapters;
    if (text.empty()) return chapters;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kSeparator, start);
        std::string outline = unescape(text.substr(start, end == std::string_view::npos ? end : end - start));
        // Duplicates are dropped by a linear search that keeps the first one, so "a|b|a" gives {a,
        // b}.
        if (std::find(chapters.begin(), chapters.end(), outline) == chapters.end())
            chapters.push_back(std::move(outline));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return chapters;
}

std::vector<std::string> readChapters(const IniFile& ini) {
    // readWholeString is used so that a long list is not cut at readString's 2047 bytes; a missing
    // key gives the empty text and so no chapters.
    return TextToChapters(ini.readWholeString(kChaptersKey, ""));
}

}  // namespace bramel
