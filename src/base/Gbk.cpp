/*
 * Converts text between GBK and UTF-8 through iconv and measures a UTF-8 string's length in GBK
 * bytes. convert grows its output whenever iconv reports E2BIG and fails on any other iconv error.
 * byteLength walks the string one UTF-8 character at a time with a converter kept per thread.
 */
#include "base/Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace bramel::gbk {
namespace {

std::optional<std::string> convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Starts at twice the input plus 16 bytes, e.g. 36 for 10 input bytes, and doubles on E2BIG
    // while keeping what was already written.
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) {
            const size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // Any other error, such as an invalid or unconvertible sequence, ends the conversion with
        // nullopt.
        ok = false;
        break;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

// The length comes from the lead byte: 0xE4 >> 4 is 0xE, so 3 bytes; a continuation byte or an
// invalid lead counts as one byte.
size_t utf8CharLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

std::optional<std::string> toUtf8(const std::string& gbk) { return convert("UTF-8", "GBK", gbk); }

std::optional<std::string> fromUtf8(const std::string& utf8) { return convert("GBK", "UTF-8", utf8); }

size_t byteLength(const std::string& utf8) {
    // One converter per thread: the import asks this for every cell.
    struct Converter {
        iconv_t cd = iconv_open("GBK", "UTF-8");
        ~Converter() { if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd); }
    };
    static thread_local Converter conv;
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t len = utf8CharLength(static_cast<unsigned char>(utf8[i]));
        if (len == 1) {
            n += 1;
        } else {
            char in[4] = {};
            utf8.copy(in, len, i);
            char out[8];
            char* src = in;
            size_t srcLeft = len;
            char* dst = out;
            size_t dstLeft = sizeof out;
            // Resets the converter's shift state so that each character is converted on its own.
            iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
            // A converter that failed to open counts every non-ASCII character as one byte.
            const bool ok = conv.cd != reinterpret_cast<iconv_t>(-1) &&
                            iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
            // A character GBK cannot hold would be stored as one replacement byte.
            n += ok ? sizeof out - dstLeft : 1;
        }
        i += len;
    }
    return n;
}

}  // namespace bramel::gbk
