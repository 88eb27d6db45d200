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
#include "memory/QuestionMemory.h"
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
    double retention = memory::kDefaultRetention;  // Retention: the chance of recall a review is planned for
    int masterCount = memory::kDefaultMasterCount;  // MasterCount, "掌握所需连对次数": right answers that empty the 错题本 of a question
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

// The range the settings dialog offers for Retention and MasterCount; a stored value
// outside it is taken at the nearer end, one that is no number as the default.
inline constexpr double kLowestRetention = 0.70;
inline constexpr double kHighestRetention = 0.97;
inline constexpr int kLowestMasterCount = 1;
inline constexpr int kHighestMasterCount = 9;
// A decimal number such as "0.85", read whatever the locale's decimal sign; `fallback`
// when the key is missing or holds no such number.
double readDecimal(const IniFile& ini, const std::string& key, double fallback);

// The judgement-word pair index from a stored RightError; outside 0..3 gives 0.
int judgementPairIndex(int rightError);
// prefix + "_Fontname", "_FontSize", "_FontColor", "_FontStyle", each with the default in force.
FontSpec readFont(const IniFile& ini, const std::string& prefix);
DisplaySettings readDisplaySettings(const IniFile& ini);

}  // namespace bramel
