/*
 * Tests IniFile, which reads and writes the keys of one section of a GBK-encoded settings file,
 * and the bracketed text form of FontStyle. The tests build files on disk in a temporary
 * directory, open them through IniFile and compare values or whole files byte for byte. They cover
 * case-insensitive names, the forms an integer or boolean may take, edits that must leave every
 * other line alone, first writes that create the file, GBK refusal, and a replaced writer that
 * fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Gbk.h"
#include "formats/FontStyle.h"
#include "formats/IniFile.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Gives the GBK bytes of a UTF-8 literal; value() assumes the literal has a GBK form.
std::string gbkOf(const std::string& utf8) { return gbk::fromUtf8(utf8).value(); }

}  // namespace

TEST(IniFile, MatchesSectionAndKeyNamesWithoutRegardToCase) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    writeFile(path, "[OPTION]\r\ntmlx=4\r\nTab1=3\r\nda_FontSize=20\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("Tmlx", 0), 4);
    EXPECT_EQ(ini.readInteger("tab1", 0), 3);
    EXPECT_EQ(ini.readInteger("DA_FontSize", 12), 20);
    EXPECT_EQ(ini.readInteger("Stfw", 7), 7);
    // A path with no file behind it reads as defaults, not as an error.
    EXPECT_EQ(IniFile(dir.file("missing.ini")).readString("x", "default"), "default");
}

TEST(IniFile, ReadsEachValueFormOrFallsBack) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    struct Case { const char* stored; int asInteger; bool asBool; };
    const Case cases[] = {
        {"12", 12, true},       {"-3", -3, true},   {"0", 0, false},      {"0x1F", 31, true},
        {"0X10", 16, true},     {"0x", -1, true},   {"", -1, true},       {"abc", -1, true},
        {"12abc", -1, true},    {"1.5", -1, true},  {" 7 ", 7, true},     {"99999999999", -1, true},
    };
    // Every unreadable form falls back: readInteger to -1 and readBool to true, so only a parsed 0
    // reads false; hex takes 0x or 0X, blanks around a number are dropped, and a number past int's
    // range is unreadable.
    for (const auto& c : cases) {
        writeFile(path, std::string("[Option]\nv=") + c.stored + "\n");
        IniFile ini(path);
        EXPECT_EQ(ini.readInteger("v", -1), c.asInteger) << "'" << c.stored << "'";
        EXPECT_EQ(ini.readBool("v", true), c.asBool) << "'" << c.stored << "'";
    }
    writeFile(path, "[Option]\nv=" + std::string(3000, 'x') + "\n");
    // A value of 3000 bytes is cut to its first 2047 on reading.
    EXPECT_EQ(IniFile(path).readString("v", "").size(), 2047u);
}

TEST(IniFile, KeepsGbkTextAndEveryOtherLineWhenWriting) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    const std::string before = "; 注释\r\n[Other]\r\nTmlx=9\r\n[Option]\r\nTG_Fontname=" + gbkOf("宋体") +
                               "\r\nStfw=1\r\n\r\n[Tail]\r\nx=1\r\n";
    // Swaps the UTF-8 first line of before for its GBK form, so GBK appears both in a comment line
    // and in a value.
    writeFile(path, gbkOf("; 注释") + before.substr(before.find("\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.readString("tg_fontname", ""), "宋体");
    EXPECT_EQ(ini.readInteger("Tmlx", 0), 0);  // only section Option counts

    ASSERT_TRUE(ini.writeString("TG_Fontname", "黑体"));
    ASSERT_TRUE(ini.writeInteger("stfw", 3));
    ASSERT_TRUE(ini.writeBool("Skip", false));
    const std::string expected = gbkOf("; 注释") + "\r\n[Other]\r\nTmlx=9\r\n[Option]\r\nTG_Fontname=" +
                                 gbkOf("黑体") + "\r\nStfw=3\r\nSkip=0\r\n\r\n[Tail]\r\nx=1\r\n";
    EXPECT_EQ(readWholeFile(path).value(), expected);
    EXPECT_EQ(ini.readString("TG_Fontname", ""), "黑体");
    EXPECT_FALSE(ini.readBool("skip", true));
}

TEST(IniFile, CreatesTheFileOnFirstWriteAndRefusesTextGbkCannotHold) {
    TempDir dir;
    IniFile ini(dir.file("new.ini"));
    ASSERT_TRUE(ini.writeAll({{"BackColor", "255"}, {"RightError", "1"}}));
    // A new file gets an Option header, \n line ends and the keys in the order given.
    EXPECT_EQ(readWholeFile(dir.file("new.ini")).value(), "[Option]\nBackColor=255\nRightError=1\n");
    EXPECT_FALSE(ini.writeString("TG_Fontname", "emoji \xF0\x9F\x98\x80"));
    // The refused value left nothing behind to read.
    EXPECT_EQ(ini.readString("TG_Fontname", "none"), "none");
}

TEST(IniFile, AFailingWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    writeFile(path, "[Option]\nSkip=1\n");
    IniFile failing(path, kSectionName,
                    [](const std::string&, const std::string&) { return Status::Error("disk full"); });
    const Status s = failing.writeAll({{"Skip", "0"}, {"Stfw", "2"}});
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(), "disk full");
    // Neither change from the failed writeAll reached the file.
    EXPECT_EQ(readWholeFile(path).value(), "[Option]\nSkip=1\n");

    // The real writer leaves no temporary files behind.
    IniFile ini(path);
    ASSERT_TRUE(ini.writeBool("Skip", false));
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(FontStyleText, RoundTripsAndParsesLeniently) {
    struct Case { FontStyle style; const char* text; };
    const Case cases[] = {{{}, "[]"},
                          {{true, true, false, false}, "[fsBold,fsItalic]"},
                          {{false, false, true, false}, "[fsUnderline]"},
                          {{true, true, true, true}, "[fsBold,fsItalic,fsUnderline,fsStrikeOut]"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FontStyleToText(c.style), c.text);
        EXPECT_EQ(TextToFontStyle(c.text), c.style) << c.text;
    }
    // Flag names are found with no brackets or commas between them and in any order.
    EXPECT_EQ(TextToFontStyle("fsItalicfsBold"), (FontStyle{true, true, false, false}));
    // Matching is case-sensitive, so a lower-case name sets no flag.
    EXPECT_EQ(TextToFontStyle("[fsbold]"), FontStyle{});
    EXPECT_EQ(TextToFontStyle(""), FontStyle{});
}
