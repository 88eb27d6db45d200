#pragma once
// A font's style set and its text form in the settings file: "[" + the names of the
// members present, in the order bold, italic, underline, strike-out, joined by "," + "]".
#include <string>

namespace bramel {

struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontStyle&) const = default;
};

std::string FontStyleToText(const FontStyle& style);
// Each member is present when its name occurs anywhere in `text` (letter case counts).
FontStyle TextToFontStyle(const std::string& text);

// A font as the settings file describes it. An empty name leaves a control's name as it is.
struct FontSpec {
    std::string name;
    int size = 12;
    int color = 0;  // red + 256 * green + 65536 * blue
    FontStyle style;
    bool operator==(const FontSpec&) const = default;
};

}  // namespace bramel
