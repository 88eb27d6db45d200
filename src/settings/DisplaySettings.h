#pragma once
// What LoadSettings takes from the settings file for the drill window: the drill
// state, the judgement words, the colours and the fonts, each with the loader's own
// default. The main window applies it; nothing here knows a widget.
#include <array>
#include <string>
#include <vector>

#include "formats/ini/ChaptersText.h"
#include "formats/ini/FontStyle.h"
#include "formats/ini/IniFile.h"
#include "settings/KeyDefaults.h"
#include "store/JudgementWords.h"

namespace bramel {

inline constexpr std::array<const char*, 6> kOptionLetters = {"A", "B", "C", "D", "E", "F"};
inline constexpr std::array<const char*, 4> kTypeNames = {"单选", "多选", "判断", "问答"};
// The font carriers of the drill window, in the order of the settings dialog's Tags 1..4.
inline constexpr std::array<const char*, 4> kFontCarriers = {"TG", "AA", "DA", "SR"};

struct DisplaySettings {
    int tmlx = 0;
    int stfw = 0;
    bool skip = true;
    bool randomTm = false;
    int stMode = 0;
    bool showGyOnTitle = true;
    bool shuffleOptions = false;  // RandomOptions, "选项乱序"
    bool autoFavorite = false;
    std::vector<std::string> chapters;  // Chapters: the outlines drilled, none for all
    std::string rightWord = kRightWords[0];
    std::string wrongWord = kWrongWords[0];
    int backColor = kOlive;
    int correctColor = kDefaultCorrectColor;
    int errorColor = kDefaultErrorColor;
    int checkedColor = kDefaultCheckedColor;
    std::array<FontSpec, 4> carrierFonts;  // TG, AA, DA, SR
    FontSpec explanationFont;               // JX
};

// The judgement-word pair index from a stored RightError; outside 0..3 gives 0.
int judgementPairIndex(int rightError);
// prefix + "_Fontname", "_FontSize", "_FontColor", "_FontStyle", each with the default in force.
FontSpec readFont(const IniFile& ini, const std::string& prefix);
DisplaySettings readDisplaySettings(const IniFile& ini);

}  // namespace bramel
