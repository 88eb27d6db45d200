/*
 * Writes a FontStyle as a bracketed, comma-joined list of member names and reads it back by
 * searching for each name.
 */
#include "formats/ini/FontStyle.h"

namespace bramel {

std::string FontStyleToText(const FontStyle& style) {
    std::string text = "[";
    const auto add = [&](bool present, const char* name) {
        if (!present) return;
        if (text != "[") text += ",";
        text += name;
    };
    add(style.bold, "fsBold");
    add(style.italic, "fsItalic");
    add(style.underline, "fsUnderline");
    add(style.strikeOut, "fsStrikeOut");
    return text + "]";
}

FontStyle TextToFontStyle(const std::string& text) {
    FontStyle style;
    // Matching is by substring, so brackets, commas and order do not matter; "[]" or an empty text
    // gives no style.
    style.bold = text.find("fsBold") != std::string::npos;
    style.italic = text.find("fsItalic") != std::string::npos;
    style.underline = text.find("fsUnderline") != std::string::npos;
    style.strikeOut = text.find("fsStrikeOut") != std::string::npos;
    return style;
}

}  // namespace bramel
