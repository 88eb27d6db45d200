#pragma once
// What the settings dialog shows for a stored value, and the entries one press of OK
// writes. Kept apart from the widgets so the rules read in one place.
#include <string>
#include <utility>
#include <vector>

#include "formats/ini/FontStyle.h"

namespace bramel {

// A radio group shows its last item for a stored index above it and no item for a
// negative one.
int radioGroupIndexShown(int stored, int itemCount);
// A drop-down box shows no item (-1) for a stored index outside its items.
int dropDownIndexShown(int stored, int itemCount);

// The keys and values of one save, in the order they are met, in the settings file's
// value forms; IniFile::writeAll stores them in one replacement of the file.
class SettingsEntries {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    void addBool(const std::string& key, bool value);
    void addInteger(const std::string& key, int value);
    void addText(const std::string& key, const std::string& value);
    // prefix + "_Fontname", "_FontSize", "_FontColor", "_FontStyle": the keys readFont reads.
    void addFont(const std::string& prefix, const FontSpec& font);

    const Entries& entries() const { return entries_; }

private:
    Entries entries_;
};

}  // namespace bramel
