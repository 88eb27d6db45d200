/*
 * Records each word-processor call as a short line of text in calls, so tests can compare the
 * typed document as a list of strings.
 */
#include "wordexport/RecordingWord.h"

#include <cstdio>

namespace bramel {
namespace {

// Whole points as "40", fractions as "40.5": tab positions and sizes are whole here.
std::string number(float value) {
    char buffer[32];
    // %g prints up to six significant digits and drops trailing zeros: 40 gives "40", and 40.5
    // gives "40.5".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

}  // namespace

void RecordingWord::setFontSize(float points) { calls.push_back("size " + number(points)); }
void RecordingWord::setFontName(const std::string& name) { calls.push_back("name " + name); }
void RecordingWord::setBold(bool bold) { calls.push_back(bold ? "bold 1" : "bold 0"); }
void RecordingWord::setAlignment(ParagraphAlignment alignment) {
    // The enum's value is recorded: Left as 0, Centred as 1.
    calls.push_back("align " + std::to_string(static_cast<int>(alignment)));
}
void RecordingWord::setOutlineLevel(int level) { calls.push_back("outline " + std::to_string(level)); }
void RecordingWord::clearTabStops() { calls.push_back("clear"); }
void RecordingWord::addTabStop(float points) { calls.push_back("tab " + number(points)); }
void RecordingWord::TypeText(const std::string& text) { calls.push_back("text " + text); }
void RecordingWord::TypeParagraph() { calls.push_back("para"); }
void RecordingWord::setPageBreakBefore() { calls.push_back("page"); }

}  // namespace bramel
