/*
 * Reads the drill window's settings from the ini file into one DisplaySettings value. Each key is
 * read with the default in force when the file lacks it; retention and master count are clamped
 * into the dialog's range, and the judgement words come from the word tables through an index kept
 * within 0..3.
 */
#include "settings/DisplaySettings.h"

#include <algorithm>
#include <charconv>

namespace bramel {

double readDecimal(const IniFile& ini, const std::string& key, double fallback) {
    const std::string text = ini.readString(key, "");
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars uses no locale, so "0.85" reads as 0.85 everywhere; "0.85x" stops early and ""
    // fails, and both give `fallback`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

// A stored 5 or -1 both give pair 0.
int judgementPairIndex(int rightError) { return rightError < 0 || rightError > 3 ? 0 : rightError; }

FontSpec readFont(const IniFile& ini, const std::string& prefix) {
    FontSpec font;
    font.name = ini.readString(prefix + "_Fontname", "");
    font.size = ini.readInteger(prefix + "_FontSize", defaultInForce(prefix + "_FontSize", 12));
    font.color = ini.readInteger(prefix + "_FontColor", 0);
    font.style = TextToFontStyle(ini.readString(prefix + "_FontStyle", ""));
    return font;
}

DisplaySettings readDisplaySettings(const IniFile& ini) {
    DisplaySettings s;
    s.tmlx = ini.readInteger("Tmlx", 0);
    s.stfw = ini.readInteger("Stfw", 0);
    s.skip = ini.readBool("Skip", defaultInForce("Skip", 0) != 0);
    s.randomTm = ini.readBool("RandomTm", false);
    s.stMode = ini.readInteger("STmode", 0);
    s.showGyOnTitle = ini.readBool("ShowGyOnTitle", defaultInForce("ShowGyOnTitle", 0) != 0);
    s.shuffleOptions = ini.readBool("RandomOptions", false);
    s.autoFavorite = ini.readBool("AutoFavorite", false);
    // A stored 0.5 is taken as 0.70 and 0.99 as 0.97; text that is no number gives the default
    // 0.90.
    s.retention =
        std::clamp(readDecimal(ini, "Retention", memory::kDefaultRetention), kLowestRetention, kHighestRetention);
    // A stored 0 becomes 1 and 12 becomes 9; a missing key reads the listed default before
    // clamping.
    s.masterCount = std::clamp(ini.readInteger("MasterCount", defaultInForce("MasterCount", 0)), kLowestMasterCount,
                               kHighestMasterCount);
    s.chapters = readChapters(ini);
    const int pair = judgementPairIndex(ini.readInteger("RightError", 0));
    s.rightWord = kRightWords[static_cast<size_t>(pair)];
    s.wrongWord = kWrongWords[static_cast<size_t>(pair)];
    s.backColor = ini.readInteger("BackColor", defaultInForce("BackColor", 0));
    s.correctColor = ini.readInteger("CorrectColor", defaultInForce("CorrectColor", 0));
    s.errorColor = ini.readInteger("ErrorColor", defaultInForce("ErrorColor", 0));
    s.checkedColor = ini.readInteger("CheckedColor", defaultInForce("CheckedColor", 0));
    for (size_t i = 0; i < kFontCarriers.size(); ++i) s.carrierFonts[i] = readFont(ini, kFontCarriers[i]);
    s.explanationFont = readFont(ini, "JX");
    return s;
}

}  // namespace bramel
