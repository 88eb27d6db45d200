/*
 * Turns raw cell values from the workbook readers into display text, and checks the text they
 * read. Numbers go through generalNumber, which keeps 15 significant digits. Serial dates are
 * split into whole days and rounded seconds, then converted with the day-count helpers, whose day
 * 0 is 1970-01-01. ISO dates and durations are rewritten as text without being turned into dates.
 * The UTF-8 helpers validate, count, encode and unescape text, keep no state, and may be called in
 * any order.
 */
#include "formats/sheet/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace bramel::celltext {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }


// Days since 0001-01-01 → civil date (proleptic Gregorian).
void civilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
    // Adding 719468 moves the origin from 1970-01-01 to 0000-03-01, so each 400-year era starts on
    // 1 March and the leap day falls at the end of a year; as a check, daysFromCivil(1970, 1, 1)
    // returns 0.
    z += 719468;
    // Floor division, so a negative day count falls into the era before instead of rounding toward
    // zero.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0 is March, 10 is January), which is why m is mapped back and
    // January and February belong to the following year.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

long long daysFromCivil(int y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the previous March-based year, the inverse
    // of civilFromDays.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Hours are not wrapped at 24: 90000 seconds gives "25:00:00", so a duration longer than a day
// keeps its full hours.
std::string clock(long long seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

}  // namespace

// The byte count is chosen by the code point's range; for example 0x4E2D gives E4 B8 AD.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string generalNumber(double value) {
    if (value == 0) return "0";  // also -0
    if (!std::isfinite(value)) return "#NUM!";
    char buf[40];
    // %.15g keeps 15 significant digits, so 0.1 + 0.2 shows as 0.3 and 1234567890123456 as
    // 1.23456789012346e+15 before the E is raised.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string out = buf;
    // C writes 1e+20 and 1e-07; spreadsheets write 1E+20 and 1E-07.
    if (const auto e = out.find('e'); e != std::string::npos) out[e] = 'E';
    return out;
}

std::string generalNumber(std::string_view decimal) {
    // Whole numbers that fit General's fifteen digits are shown as written.
    size_t digits = decimal.size() - (!decimal.empty() && decimal[0] == '-');
    bool plain = !decimal.empty() && digits > 0 && digits <= 15;
    for (size_t i = decimal.size() - digits; plain && i < decimal.size(); ++i) plain = isDigit(decimal[i]);
    if (plain && !(decimal[decimal.size() - digits] == '0' && digits > 1) && decimal != "-0")
        return std::string(decimal);
    double v = 0;
    const char* end = decimal.data() + decimal.size();
    auto [p, ec] = std::from_chars(decimal.data(), end, v);
    // Text that from_chars cannot read in full, such as an empty string, " 12" or "+12", is
    // returned unchanged.
    if (ec != std::errc() || p != end) return std::string(decimal);
    return generalNumber(v);
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), so each well-formed sequence
    // counts once.
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string tooLongMessage(long row, long column, std::size_t chars) {
    // Past kMaxCellBytes a reader stops counting: the exact length is unknown.
    const std::string length = chars > kMaxCellBytes ? "" : "有 " + std::to_string(chars) + " 个字符，";
    return "工作表第 " + std::to_string(row) + " 行第 " + std::to_string(column) + " 列的文字" + length +
           "超过单元格的上限 " + std::to_string(kMaxCellChars) + " 个字符";
}

std::string boolean(bool value) { return value ? "TRUE" : "FALSE"; }

std::string serialDate(double serial, bool epoch1904) {
    // Negative, non-finite and too-large serials are shown as plain numbers, not dates.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return generalNumber(serial);
    // Rounding to whole seconds before the split turns 0.9999999 into 86400 seconds, which is day
    // 1 at midnight and never "24:00:00".
    long long seconds = std::llround(serial * 86400.0);
    long long days = seconds / 86400;
    seconds %= 86400;
    // In the 1900 system serial 0 is no real day, so a value below 1 is shown as a time alone: 0.5
    // gives "12:00:00".
    if (days == 0 && !epoch1904) return clock(seconds);
    int y;
    unsigned m, d;
    if (epoch1904) {
        // In the 1904 system serial 0 is 1904-01-01.
        civilFromDays(daysFromCivil(1904, 1, 1) + days, y, m, d);
    } else if (days == 60) {
        // The 1900 date system counts a 29 February 1900 that never was.
        y = 1900, m = 2, d = 29;
    } else {
        // Before the phantom day, serial 1 is 1899-12-31 + 1 = 1900-01-01; after it the base moves
        // back one day, so serial 61 is 1900-03-01.
        civilFromDays(daysFromCivil(1899, 12, days < 60 ? 31 : 30) + days, y, m, d);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
    // A time of exactly midnight is left off.
    return seconds ? std::string(buf) + " " + clock(seconds) : std::string(buf);
}

std::string isoDate(std::string_view iso) {
    std::string out(iso);
    // Only text after the T changes; for example "2024-03-15T08:30:00.250" becomes "2024-03-15
    // 08:30:00", and a bare date is returned as given.
    if (const auto t = out.find('T'); t != std::string::npos) {
        out[t] = ' ';
        // Drop fractions of a second and a time of exactly midnight.
        if (const auto dot = out.find('.', t); dot != std::string::npos) out.resize(dot);
        if (out.compare(t, std::string::npos, " 00:00:00") == 0) out.resize(t);
    }
    return out;
}

std::string isoDuration(std::string_view duration) {
    // PT08H30M00S, possibly with days or a fraction of a second.
    double hours = 0, minutes = 0, seconds = 0, days = 0, number = 0;
    bool inTime = false, haveNumber = false;
    // Each designator letter takes the number just read and resets it, so "P1DT2H30M" gives 1 * 24
    // + 2 = 26 hours, that is "26:30:00". An M before the T (months), and Y or W, are read but
    // discarded.
    for (size_t i = 0; i < duration.size(); ++i) {
        const char c = duration[i];
        if (isDigit(c) || c == '.') {
            size_t j = i;
            while (j < duration.size() && (isDigit(duration[j]) || duration[j] == '.')) ++j;
            std::from_chars(duration.data() + i, duration.data() + j, number);
            haveNumber = true;
            i = j - 1;
            continue;
        }
        if (c == 'T') inTime = true;
        else if (c == 'D') days = number;
        else if (c == 'H' && inTime) hours = number;
        else if (c == 'M' && inTime) minutes = number;
        else if (c == 'S' && inTime) seconds = number;
        number = 0;
    }
    // Text without any digit, such as an empty string, is returned unchanged.
    if (!haveNumber) return std::string(duration);
    return clock(std::llround(((days * 24 + hours) * 60 + minutes) * 60 + seconds));
}

std::string unescapeXlsx(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is exactly "_x", four hex digits and "_": "_x000D_" becomes a carriage return,
        // while "_x00G1_" is copied literally.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned code = 0;
            auto [p, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            if (ec == std::errc() && p == text.data() + i + 6) {
                appendUtf8(out, code);
                // Lands on the closing underscore, which the loop's ++i then passes.
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool isValidUtf8(std::string_view s) {
    // Every text a reader streams passes through here, most of it short ASCII or
    // three-byte Chinese: those two take the short ways.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    auto continuation = [](unsigned char t) { return (t & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        if ((c & 0xF0) == 0xE0) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2])) return false;
            // Overlong forms and surrogates: only after these two lead bytes.
            if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0)) return false;
            p += 3;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !continuation(p[1])) return false;
            p += 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) return false;
            if (c == 0xF0 && p[1] < 0x90) return false;   // overlong
            if (c == 0xF4 && p[1] >= 0x90) return false;  // past U+10FFFF
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Scans only the first section, skipping quoted text and escaped characters; the first d, m, y, h
// or s in either case decides. "yyyy-mm-dd" and "[h]:mm" are dates, while "0.00;[Red]0.00" and
// "\"Days\"0" are not.
bool isDateFormat(std::string_view code) {
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        switch (c) {
        case '"': quoted = true; break;
        case '\\': case '_': case '*': ++i; break;  // the next character is shown as is
        case '[': {
            // [Red], [$-804], [>100] are no dates; [h], [mm], [ss] are elapsed times.
            const auto close = code.find(']', i);
            if (close == std::string_view::npos) return false;
            // An empty bracket gives k = 0; the | 0x20 lowercases a letter, so [H] counts like
            // [h].
            const char k = static_cast<char>(close > i + 1 ? code[i + 1] | 0x20 : 0);
            if (k == 'h' || k == 'm' || k == 's') return true;
            i = close;
            break;
        }
        case ';': return false;  // only the first section decides
        default:
            switch (c | 0x20) {
            case 'd': case 'm': case 'y': case 'h': case 's': return true;
            default: break;
            }
        }
    }
    return false;
}

bool isBuiltinDateFormat(int id) {
    // Ids in these four ranges count as date or time formats; any other id gives false.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

}  // namespace bramel::celltext
