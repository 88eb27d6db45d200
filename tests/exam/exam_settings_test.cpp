// The exam's settings: section "Exam" of the settings file (GBK, beside the other
// sections), and the text an exam's record keeps them in, each read back as written;
// what no exam can be is brought within bounds.
#include <gtest/gtest.h>

#include "base/AtomicFile.h"
#include "exam/ExamSettings.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

TEST(ExamSettings, WrittenAndReadBackBesideTheOtherSections) {
    TempDir dir;
    const std::string path = dir.file(kSettingsFileName);
    writeFile(path, "[Option]\r\nTmlx=4\r\n");
    EXPECT_EQ(readExamSettings(path).counts, (std::array<int, 4>{20, 10, 10, 0}));  // none stored yet

    ExamSettings s;
    s.counts = {5, 4, 3, 2};
    s.points = {1, 3, 1, 15};
    s.halfCredit = false;
    s.minutes = 0;
    s.passMark = 42;
    s.scope = kExamFavourites;
    s.chapters = {"第一章", "第二|章", "100%", "两\r\n行"};
    ASSERT_TRUE(writeExamSettings(path, s));
    for (const ExamSettings& back : {readExamSettings(path), examSettingsFromText(examSettingsText(s))}) {
        EXPECT_EQ(back.counts, s.counts);
        EXPECT_EQ(back.points, s.points);
        EXPECT_EQ(back.halfCredit, s.halfCredit);
        EXPECT_EQ(back.minutes, s.minutes);
        EXPECT_EQ(back.passMark, s.passMark);
        EXPECT_EQ(back.scope, s.scope);
        EXPECT_EQ(back.chapters, s.chapters);
    }
    EXPECT_EQ(IniFile(path).readInteger("Tmlx", 0), 4);
    const std::string file = readWholeFile(path).value_or("");
    EXPECT_NE(file.find("[Exam]\r\nSingle=5\r\nMulti=4\r\n"), std::string::npos) << file;

    writeFile(path, "[Exam]\r\nSingle=-3\r\nEssayPoints=9999999\r\nMinutes=abc\r\nScope=7\r\nHalfCredit=0\r\n");
    const ExamSettings odd = readExamSettings(path);
    EXPECT_EQ(odd.counts[0], 0);
    EXPECT_EQ(odd.points[3], 100000);
    EXPECT_EQ(odd.minutes, 60);
    EXPECT_EQ(odd.scope, kExamAll);
    EXPECT_FALSE(odd.halfCredit);
}
