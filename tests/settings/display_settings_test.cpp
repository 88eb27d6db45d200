#include <gtest/gtest.h>

#include "formats/IniFile.h"
#include "settings/DisplaySettings.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

TEST(DisplaySettings, LoaderDefaultsWithNoFile) {
    TempDir dir;
    const DisplaySettings s = readDisplaySettings(IniFile(dir.file("none.ini")));
    EXPECT_EQ(s.backColor, kOlive);
    EXPECT_EQ(s.correctColor, kOlive);
    EXPECT_EQ(s.errorColor, kOlive);
    EXPECT_EQ(s.checkedColor, kOlive);
    EXPECT_TRUE(s.skip);
    EXPECT_TRUE(s.showGyOnTitle);
    EXPECT_FALSE(s.randomTm);
    EXPECT_FALSE(s.autoFavorite);
    EXPECT_EQ(s.rightWord, "对");
    EXPECT_EQ(s.wrongWord, "错");
    for (const auto& f : s.carrierFonts) EXPECT_EQ(f, (FontSpec{"", 12, 0, {}}));
}

TEST(DisplaySettings, JudgementWordsFollowRightErrorAndFallBackToTheFirstPair) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    struct Case { const char* stored; const char* right; const char* wrong; };
    const Case cases[] = {{"1", "正确", "错误"}, {"2", "Y", "N"}, {"3", "√", "×"},
                          {"7", "对", "错"},      {"-1", "对", "错"}, {"x", "对", "错"}};
    for (const auto& c : cases) {
        writeFile(path, std::string("[Option]\nRightError=") + c.stored + "\n");
        const DisplaySettings s = readDisplaySettings(IniFile(path));
        EXPECT_EQ(s.rightWord, c.right) << c.stored;
        EXPECT_EQ(s.wrongWord, c.wrong) << c.stored;
    }
}
