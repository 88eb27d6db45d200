/*
 * Tests how a list of chapter outlines becomes the one text stored under kChaptersKey and back
 * again. ChaptersToText joins outlines with '|' and percent-escapes whatever would clash with the
 * separator, the escape itself, line ends, control bytes, some blanks and text outside GBK.
 * readChapters and TextToChapters turn such text back into a list. The first test writes every
 * case through a real IniFile and reads it back; the second feeds texts written by hand.
 */
#include <gtest/gtest.h>

#include "formats/ini/ChaptersText.h"
#include "formats/ini/IniFile.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

// Every list is written to a real settings file and read back: what the file's reader
// trims, cuts or cannot hold in GBK must not change an outline.
TEST(ChaptersText, AnyListOfOutlinesComesBackFromTheSettingsFile) {
    std::vector<std::string> many;
    // 300 outlines of roughly thirty UTF-8 bytes each join into thousands of bytes, far past the
    // 2047 bytes a plain read returns, as the last check of this test confirms.
    for (int i = 0; i < 300; ++i) many.push_back("第" + std::to_string(i) + "章 很长的章节名称");
    // stored is the exact text expected from ChaptersToText, or null where only the round trip is
    // checked; note that "" stands for no outlines while "|" stands for one empty outline.
    struct Case { const char* label; std::vector<std::string> chapters; const char* stored; };
    const Case cases[] = {
        {"none", {}, ""},
        {"plain", {"第一章", "第二章"}, "第一章|第二章"},
        {"separator and percent", {"a|b", "100%", "%7C"}, "a%7Cb|100%25|%257C"},
        {"line breaks", {"上\r\n下", "\n"}, "上%0D%0A下|%0A"},
        {"blanks at the ends", {" 前", "后 "}, "%20前|后%20"},
        {"blanks inside", {"a b", " ", "  "}, "a b| | %20"},
        {"tab and other control characters", {"\tx", std::string("a\0b", 3)}, "%09x|a%00b"},
        {"not GBK", {"表情😀", "한국어"}, "表情%F0%9F%98%80|%ED%95%9C%EA%B5%AD%EC%96%B4"},
        {"only the empty outline", {""}, "|"},
        {"the empty outline among others", {"", "甲"}, "|甲"},
        {"many, longer than a value is read", many, nullptr},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The same file stays in dir for every case, so each write replaces the value the case
        // before left there.
        IniFile ini(dir.file("bramel.ini"));
        const std::string text = ChaptersToText(c.chapters);
        if (c.stored) {
            EXPECT_EQ(text, c.stored) << c.label;
        }
        ASSERT_TRUE(ini.writeString(kChaptersKey, text)) << c.label;
        EXPECT_EQ(readChapters(ini), c.chapters) << c.label;
    }
    // Shows the long case really passed the 2047-byte cut, so its successful round trip means
    // readChapters is not bound by that cut.
    EXPECT_GT(ChaptersToText(many).size(), 2047u);
}

// Values written by hand or by another program.
TEST(ChaptersText, ReadsEachOutlineOnceAndKeepsAPercentThatEscapesNothing) {
    struct Case { const char* text; std::vector<std::string> chapters; };
    const Case cases[] = {
        {"第一章|第一章|第二章", {"第一章", "第二章"}},
        {"a%7cb|%41", {"a|b", "A"}},
        {"50%|%zz|%4", {"50%", "%zz", "%4"}},
        {"||", {""}},
        {"甲|", {"甲", ""}},
    };
    // Repeats keep only their first copy, escapes match in either letter case ("%7c", "%41" gives
    // "A"), and a percent without two hex digits after it stays as written; "||" splits into three
    // empty outlines that collapse to one.
    for (const Case& c : cases) EXPECT_EQ(TextToChapters(c.text), c.chapters) << c.text;
}
