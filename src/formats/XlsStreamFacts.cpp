/*
 * Walks the BIFF records of an .xls workbook stream directly. recordsFit first checks every record
 * header against the stream length and the record size limit, and only then is the stream marked
 * sound. One pass over the globals collects the version, code page, sheet offsets and saved active
 * tab. A second pass, from the active sheet's BOF, turns FORMULA, STRING and BOOLERR records into
 * cell texts keyed by cellKey.
 */
#include "formats/XlsStreamFacts.h"

#include <cstring>
#include <vector>

#include "base/Gbk.h"
#include "formats/CellText.h"

namespace bramel {
namespace {

enum Record : std::uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kWindow1 = 0x003D,
    kBoundSheet = 0x0085,
    kCodePage = 0x0042,
    kFormula = 0x0006,
    kString = 0x0207,
    kBoolErr = 0x0205,
};

// Reads little-endian values; callers check the record size first.
std::uint16_t u16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

std::uint32_t u32(const char* p) { return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16; }

// The largest data size one BIFF8 record may have.
constexpr std::uint16_t kMaxRecordSize = 8224;

bool recordsFit(const std::string& stream) {
    for (size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t type = u16(stream.data() + at);
        const std::uint16_t size = u16(stream.data() + at + 2);
        // A zero type and size end the scan, since that is padding.
        if (type == 0 && size == 0) break;  // padding after the last record
        if (size > kMaxRecordSize || at + 4 + size > stream.size()) return false;
        at += 4 + size;
    }
    return true;
}

// Turns Excel error codes into their texts; an unknown code shows "#N/A".
std::string errorText(unsigned char code) {
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
    }
}


// The text of a STRING record (the result of a string formula).
std::string stringRecord(const char* data, size_t size, bool biff8, unsigned codePage) {
    // The character count comes first. BIFF8 adds a flags byte, and its bit 0 means 16-bit units.
    // The count is clipped to what the record actually holds.
    if (size < 2) return {};
    size_t count = u16(data);
    std::string out;
    if (biff8) {
        if (size < 3) return {};
        const bool wide = data[2] & 1;
        const char* p = data + 3;
        const size_t available = size - 3;
        count = std::min(count, wide ? available / 2 : available);
        for (size_t i = 0; i < count; ++i) {
            unsigned code = wide ? u16(p + i * 2) : static_cast<unsigned char>(p[i]);
            // A high surrogate followed by a low one becomes one code point; a lone surrogate
            // becomes U+FFFD.
            if (wide && code >= 0xD800 && code <= 0xDBFF && i + 1 < count) {
                const unsigned low = u16(p + (i + 1) * 2);
                if (low >= 0xDC00 && low <= 0xDFFF) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00), ++i;
            }
            if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
            celltext::appendUtf8(out, code);
        }
        return out;
    }
    // BIFF5 keeps 8-bit text in the workbook's code page.
    const std::string bytes(data + 2, std::min(count, size - 2));
    // Code page 936 text is GBK, and invalid GBK gives "". Any other code page maps each byte to
    // the code point of the same value.
    if (codePage == 936) return gbk::toUtf8(bytes).value_or("");
    for (unsigned char c : bytes) celltext::appendUtf8(out, c);
    return out;
}

}  // namespace

XlsStreamFacts readXlsStreamFacts(const std::string& stream, unsigned columns) {
    XlsStreamFacts facts;
    // Visits records from `from` until one runs past the stream or visit returns false; unlike
    // recordsFit, it does not stop at padding.
    auto records = [&](size_t from, auto&& visit) {
        for (size_t at = from; at + 4 <= stream.size();) {
            const std::uint16_t type = u16(stream.data() + at);
            const std::uint16_t size = u16(stream.data() + at + 2);
            if (at + 4 + size > stream.size()) return;
            if (!visit(type, stream.data() + at + 4, size)) return;
            at += 4 + size;
        }
    };
    // Input that is short, does not start with BOF or has a bad record leaves sound false and
    // every other field at its default.
    if (stream.size() < 8 || u16(stream.data()) != kBof || !recordsFit(stream)) return facts;
    facts.sound = true;

    // Workbook globals: the version, the code page, the sheets' offsets and the window.
    bool biff8 = false;
    unsigned codePage = 1252, activeTab = 0;
    std::vector<std::uint32_t> sheetOffsets;
    records(0, [&](std::uint16_t type, const char* data, std::uint16_t size) {
        // BOF version 0x0600 marks BIFF8; any other value is read as BIFF5.
        if (type == kBof && size >= 2) biff8 = u16(data) == 0x0600;
        else if (type == kCodePage && size >= 2) codePage = u16(data);
        else if (type == kWindow1 && size >= 12) activeTab = u16(data + 10);
        else if (type == kBoundSheet && size >= 4) sheetOffsets.push_back(u32(data));
        // Stops at the globals' EOF. The BOUNDSHEET offsets point to each sheet's own BOF.
        return type != kEof;
    });
    // A tab index beyond the sheets found keeps sheet 0.
    if (activeTab < sheetOffsets.size()) facts.activeSheet = activeTab;
    if (sheetOffsets.empty() || sheetOffsets[facts.activeSheet] >= stream.size()) return facts;

    // The active sheet's cells that freexl does not read right.
    bool pendingString = false;
    std::uint64_t pendingKey = 0;
    records(sheetOffsets[facts.activeSheet], [&](std::uint16_t type, const char* data, std::uint16_t size) {
        if ((type == kFormula && size >= 14) || (type == kBoolErr && size >= 8)) {
            // A STRING record belongs only to the formula just before it. Any later FORMULA or
            // BOOLERR cancels the wait, even one in a skipped column.
            pendingString = false;
            const unsigned row = u16(data), column = u16(data + 2);
            if (column >= columns) return true;
            const std::uint64_t key = XlsStreamFacts::cellKey(row, column);
            // Byte 6 is the BOOLERR value or the first byte of the FORMULA result; in BOOLERR, a
            // set byte 7 means the value is an error code.
            const auto kind = static_cast<unsigned char>(data[6]);
            if (type == kBoolErr) {
                facts.cellTexts[key] = data[7] ? errorText(kind) : celltext::boolean(kind != 0);
            } else if (u16(data + 12) != 0xFFFF) {
                double value;
                std::memcpy(&value, data + 6, sizeof value);
                facts.cellTexts[key] = celltext::generalNumber(value);
            } else if (kind == 0) {
                pendingString = true;  // the text follows in a STRING record
                pendingKey = key;
            } else if (kind == 1) {
                facts.cellTexts[key] = celltext::boolean(data[8] != 0);
            } else if (kind == 2) {
                facts.cellTexts[key] = errorText(static_cast<unsigned char>(data[8]));
            } else {
                facts.cellTexts[key] = "";
            }
        } else if (type == kString && pendingString) {
            facts.cellTexts[pendingKey] = stringRecord(data, size, biff8, codePage);
            pendingString = false;
        }
        return type != kEof;
    });
    return facts;
}

}  // namespace bramel
