/*
 * Tests IniFile, which reads and writes keys of one section in a GBK-encoded settings file,
 * together with the text form of FontStyle. Reads match section and key names without regard to
 * case, take the first of repeated keys and the first section of a name, notice edits made by
 * another program, and refuse a pipe or a huge file. Writes change only the lines they touch, add
 * missing keys to the section, create the file with an Option section when absent, and fail rather
 * than store text GBK cannot hold. A writer function passed to the constructor stands in for the
 * real file writer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/Gbk.h"
#include "formats/ini/FontStyle.h"
#include "formats/ini/IniFile.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Builds GBK bytes for files put on disk directly; value() assumes the literal has a GBK form.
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
    // A key the file lacks gives the caller's default.
    EXPECT_EQ(ini.readInteger("Stfw", 7), 7);
    // A file that does not exist also reads as defaults rather than as an error.
    EXPECT_EQ(IniFile(dir.file("missing.ini")).readString("x", "default"), "default");
}

TEST(IniFile, TheFirstOfRepeatedNamesCountsAndLettersInsideChineseCharactersAreNotFolded) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    // 丄 and 乤 differ only in a second byte that reads as 'A' or 'a'.
    writeFile(path, "[option]\nSkip=0\nSKIP=1\n" + gbkOf("键丄") + "=1\n[Option]\nStfw=5\n");
    IniFile ini(path);
    // Skip=0 comes before SKIP=1, so the first spelling wins and false comes back despite the
    // default true.
    EXPECT_FALSE(ini.readBool("skip", true));
    EXPECT_EQ(ini.readInteger("Stfw", -1), -1);  // a second section of the same name is not read
    EXPECT_EQ(ini.readInteger("键丄", -1), 1);
    // Folding case byte by byte would turn the trailing 'A' byte of 丄 into 'a' and let 键乤 match;
    // no match is expected.
    EXPECT_EQ(ini.readInteger("键乤", -1), -1);
}

TEST(IniFile, SeesEveryChangeMadeByAnotherProgramBetweenReads) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    writeFile(path, "[Option]\nTmlx=1\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("Tmlx", -1), 1);
    // Rewritten in place at once: same size, likely within the same clock tick.
    writeFile(path, "[Option]\nTmlx=2\n");
    // Size and likely timestamp are unchanged, so the new value can only be seen if the reader
    // does not rely on those alone.
    EXPECT_EQ(ini.readInteger("Tmlx", -1), 2);
    std::filesystem::remove(path);
    // After the file is removed the old value must not linger; the default comes back.
    EXPECT_EQ(ini.readInteger("Tmlx", -1), -1);

    // A file old enough to be trusted by its stamp alone still shows an edit in place.
    writeFile(path, "[Option]\nTmlx=3\n");
    // The 2.1 second pause ages the file before the next reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(ini.readInteger("Tmlx", -1), 3);
    // A second read of the unchanged file still gives 3.
    EXPECT_EQ(ini.readInteger("Tmlx", -1), 3);
    writeFile(path, "[Option]\nTmlx=4\n");
    // A same-size rewrite after that pause must still show up at once.
    EXPECT_EQ(ini.readInteger("Tmlx", -1), 4);
}

TEST(IniFile, APipeOrAHugeFileInItsPlaceGivesTheDefaultsAndIsNotOverwritten) {
    TempDir dir;
    const std::string pipe = dir.file("pipe.ini");
    // A named pipe stands where the settings file should be.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(IniFile(pipe).readInteger("Tmlx", 7), 7);  // would block for ever if opened to read

    const std::string huge = dir.file("huge.ini");
    writeFile(huge, "[Option]\nTmlx=1\n");
    // Extends the file with zero bytes to 65 MiB (65 << 20 = 68,157,440 bytes); the Option line
    // stays at the start, yet the read below must give the default.
    ASSERT_EQ(::truncate(huge.c_str(), 65 << 20), 0);
    IniFile ini(huge);
    EXPECT_EQ(ini.readInteger("Tmlx", 7), 7);
    // Writing is refused too, instead of rewriting a file of that size.
    EXPECT_FALSE(ini.writeInteger("Tmlx", 2));
    struct stat st {};
    ASSERT_EQ(::stat(huge.c_str(), &st), 0);
    // The size is unchanged, so nothing was written over the file.
    EXPECT_EQ(st.st_size, 65 << 20);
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
    // An unparsable value gives readInteger's default -1 and readBool's default true; only a
    // parsed 0 reads false. Blanks around " 7 " are dropped, 0x and 0X prefixes read as hex, and
    // "99999999999" is past int's range so it falls back.
    for (const auto& c : cases) {
        writeFile(path, std::string("[Option]\nv=") + c.stored + "\n");
        IniFile ini(path);
        EXPECT_EQ(ini.readInteger("v", -1), c.asInteger) << "'" << c.stored << "'";
        EXPECT_EQ(ini.readBool("v", true), c.asBool) << "'" << c.stored << "'";
    }
    writeFile(path, "[Option]\nv=" + std::string(3000, 'x') + "\n");
    // A 3000-byte value reads back as its first 2047 bytes.
    EXPECT_EQ(IniFile(path).readString("v", "").size(), 2047u);
}

TEST(IniFile, KeepsGbkTextAndEveryOtherLineWhenWriting) {
    TempDir dir;
    const std::string path = dir.file("bramel.ini");
    const std::string before = "; 注释\r\n[Other]\r\nTmlx=9\r\n[Option]\r\nTG_Fontname=" + gbkOf("宋体") +
                               "\r\nStfw=1\r\n\r\n[Tail]\r\nx=1\r\n";
    // The first line of before is swapped for its GBK form, so the file holds GBK in a comment and
    // in the font name.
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
    // A created file uses \n line ends, an Option header and the keys in the order given.
    EXPECT_EQ(readWholeFile(dir.file("new.ini")).value(), "[Option]\nBackColor=255\nRightError=1\n");
    EXPECT_FALSE(ini.writeString("TG_Fontname", "emoji \xF0\x9F\x98\x80"));
    // The refused write stored nothing, not even a partial value.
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
    // writeAll reports the writer's message and neither of its two changes reaches the file.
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
        // Each style reads back from the text it writes; flags are listed in the order bold,
        // italic, underline, strikeout.
        EXPECT_EQ(TextToFontStyle(c.text), c.style) << c.text;
    }
    // Names are found without brackets or commas and in any order.
    EXPECT_EQ(TextToFontStyle("fsItalicfsBold"), (FontStyle{true, true, false, false}));
    // Names match case-sensitively, so "fsbold" sets nothing.
    EXPECT_EQ(TextToFontStyle("[fsbold]"), FontStyle{});
    EXPECT_EQ(TextToFontStyle(""), FontStyle{});
}
