/*
 * Adapts the word-processor operations to a docx::DocxWriter. Character settings collect in font_
 * and paragraph settings in paragraph_. Typed text gathers into runs_ until a paragraph end hands
 * paragraph_ and runs_ to the writer together.
 */
#include "wordexport/DocxWord.h"

#include <algorithm>
#include <cmath>

namespace bramel {
namespace {

constexpr long kLargestHalfPoints = 1638 * 2;
constexpr long kWidestTwips = 1584 * 20;  // 22 inches, the widest page

}  // namespace

void DocxWord::setFontSize(float points) {
    // Sizes are in half-points, rounded and clamped to 2..3276: 10.5 points gives 21, and 0 gives
    // 2.
    font_.halfPoints = static_cast<int>(std::clamp(std::lround(points * 2.0f), 2L, kLargestHalfPoints));
}

void DocxWord::setFontName(const std::string& name) {
    if (!name.empty()) font_.fontName = name;
}

void DocxWord::setBold(bool bold) { font_.bold = bold; }

void DocxWord::setAlignment(ParagraphAlignment alignment) {
    paragraph_.alignment =
        alignment == ParagraphAlignment::Centred ? docx::Alignment::Centre : docx::Alignment::Left;
}

void DocxWord::setOutlineLevel(int level) { paragraph_.outlineLevel = std::clamp(level, 0, 9); }

void DocxWord::clearTabStops() { paragraph_.leftTabStopsTwips.clear(); }

void DocxWord::addTabStop(float points) {
    const auto twips = static_cast<std::int32_t>(std::clamp(std::lround(points * 20.0f), -kWidestTwips, kWidestTwips));
    auto& stops = paragraph_.leftTabStopsTwips;
    const auto at = std::lower_bound(stops.begin(), stops.end(), twips);
    // Stops stay sorted and unique: 40 points becomes 800 twips, and adding it twice keeps one.
    if (at == stops.end() || *at != twips) stops.insert(at, twips);
}

void DocxWord::append(const char* text, size_t length) {
    if (length == 0) return;
    // Text in the same format as the last run joins that run. Empty text is dropped, so no empty
    // run is made.
    if (runs_.empty() || !(runs_.back().format == font_)) runs_.push_back({font_, {}});
    runs_.back().text.append(text, length);
}

void DocxWord::TypeText(const std::string& text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        append(text.data() + start, i - start);
        endParagraph();
        // For "a\r\nb", the paragraph "a" is written once and "b" stays in the current paragraph.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF ends one paragraph
        start = i + 1;
    }
    append(text.data() + start, text.size() - start);
}

void DocxWord::TypeParagraph() { endParagraph(); }

void DocxWord::setPageBreakBefore() { paragraph_.pageBreakBefore = true; }

void DocxWord::endParagraph() {
    writer_.addParagraph(paragraph_, runs_);
    runs_.clear();  // the format stays: the next paragraph inherits it, but not its new page
    paragraph_.pageBreakBefore = false;
}

Status DocxWord::save() {
    // The current paragraph is written even when empty, as it is after a closing TypeParagraph.
    endParagraph();
    return writer_.save();
}

}  // namespace bramel
