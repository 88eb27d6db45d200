/*
 * Maps a stored index to the item a radio group or drop-down shows, and gathers one save's key and
 * value pairs as text, in the order they are added.
 */
#include "settings/SettingsDialogRules.h"

namespace bramel {

int radioGroupIndexShown(int stored, int itemCount) {
    if (stored < 0) return -1;
    // Example: stored 5 with 3 items shows item 2; stored 1 shows item 1; with 0 items any stored
    // index gives -1.
    return stored >= itemCount ? itemCount - 1 : stored;
}

int dropDownIndexShown(int stored, int itemCount) { return stored < 0 || stored >= itemCount ? -1 : stored; }

// Booleans are stored as the text 1 or 0.
void SettingsEntries::addBool(const std::string& key, bool value) { entries_.emplace_back(key, value ? "1" : "0"); }

void SettingsEntries::addInteger(const std::string& key, int value) {
    entries_.emplace_back(key, std::to_string(value));
}

void SettingsEntries::addText(const std::string& key, const std::string& value) { entries_.emplace_back(key, value); }

void SettingsEntries::addFont(const std::string& prefix, const FontSpec& font) {
    addText(prefix + "_Fontname", font.name);
    addInteger(prefix + "_FontSize", font.size);
    addInteger(prefix + "_FontColor", font.color);
    addText(prefix + "_FontStyle", FontStyleToText(font.style));
}

}  // namespace bramel
