/*
 * Checks readDisplaySettings on an INI file: with no file it falls back to defaults, stored
 * colours are taken exactly as written, and the RightError index picks the right and wrong words.
 * Each test writes the file into a TempDir, wraps it in IniFile and reads it once.
 */
#include <gtest/gtest.h>

#include <set>

#include "formats/ini/IniFile.h"
#include "settings/DisplaySettings.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

TEST(DisplaySettings, LoaderDefaultsWithNoFile) {
    TempDir dir;
    const DisplaySettings s = readDisplaySettings(IniFile(dir.file("none.ini")));
    // Judgement colours that show on the olive background, and differ from each other.
    EXPECT_EQ(s.backColor, kOlive);
    // A set of the four colours has four members only if no two of them are equal.
    const std::set<int> colours = {s.backColor, s.correctColor, s.errorColor, s.checkedColor};
    EXPECT_EQ(colours.size(), 4u);
    EXPECT_TRUE(s.skip);
    EXPECT_TRUE(s.showGyOnTitle);
    EXPECT_FALSE(s.randomTm);
    EXPECT_FALSE(s.autoFavorite);
    EXPECT_EQ(s.rightWord, "对");
    EXPECT_EQ(s.wrongWord, "错");
    for (const auto& f : s.carrierFonts) EXPECT_EQ(f, (FontSpec{"", 12, 0, {}}));
}

TEST(DisplaySettings, StoredColoursAreHonouredAsTheyAre) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    // CorrectColor and ErrorColor both store 32896, which the test expects to equal kOlive. The
    // loader keeps such values even when they equal each other or the default background.
    writeFile(path, "[Option]\nBackColor=0\nCorrectColor=32896\nErrorColor=32896\nCheckedColor=255\n");
    const DisplaySettings s = readDisplaySettings(IniFile(path));
    EXPECT_EQ(s.backColor, 0);
    EXPECT_EQ(s.correctColor, kOlive);
    EXPECT_EQ(s.errorColor, kOlive);
    EXPECT_EQ(s.checkedColor, 255);
}

TEST(DisplaySettings, JudgementWordsFollowRightErrorAndFallBackToTheFirstPair) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    struct Case { const char* stored; const char* right; const char* wrong; };
    // Indices 1 to 3 pick their own pairs. Out-of-range indices (7, -1) and a non-numeric value
    // all fall back to the pair for index 0.
    const Case cases[] = {{"1", "正确", "错误"}, {"2", "Y", "N"}, {"3", "√", "×"},
                          {"7", "对", "错"},      {"-1", "对", "错"}, {"x", "对", "错"}};
    for (const auto& c : cases) {
        writeFile(path, std::string("[Option]\nRightError=") + c.stored + "\n");
        const DisplaySettings s = readDisplaySettings(IniFile(path));
        EXPECT_EQ(s.rightWord, c.right) << c.stored;
        EXPECT_EQ(s.wrongWord, c.wrong) << c.stored;
    }
}
