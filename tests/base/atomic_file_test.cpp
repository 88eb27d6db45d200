// Files written for the user: the cause of a failure in Chinese words from the one
// table, the permission bits a replaced file keeps and a new one gets, and a file
// that has no name until it is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "base/AtomicFile.h"
#include "base/SystemError.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Returns the permission bits, including set-id and sticky, or 0 if stat fails.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Counting the folder's entries shows whether a temporary file was left with a name in it.
size_t entriesIn(const TempDir& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
    return n;
}

}  // namespace

TEST(SystemError, CausesInChineseWithTheSystemsTextOnlyForTheRest) {
    const struct {
        int err;
        FileAccess access;
        const char* text;
    } cases[] = {
        {ENOENT, FileAccess::Writing, "文件夹不存在"}, {ENOENT, FileAccess::Reading, "文件不存在"},
        {EACCES, FileAccess::Writing, "没有权限"},     {EPERM, FileAccess::Writing, "没有权限"},
        {ENOSPC, FileAccess::Writing, "磁盘已满"},     {EROFS, FileAccess::Writing, "文件系统只读"},
        {EISDIR, FileAccess::Writing, "这是一个文件夹"}, {EFBIG, FileAccess::Writing, "文件太大"},
        {EDOM, FileAccess::Writing, "Numerical argument out of domain"},
    };
    // EDOM is not in the table, so the system's own text comes back.
    for (const auto& c : cases) EXPECT_EQ(systemErrorText(c.err, c.access), c.text) << c.err;
}

TEST(PendingFile, AReplacedFileKeepsItsBitsAndANewOneGetsThoseOfTheUmask) {
    TempDir dir;
    const std::string kept = dir.file("kept.txt");
    writeFile(kept, "old");
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    // Umask 027 gives a new file 0666 & ~027 = 0640.
    const mode_t oldMask = ::umask(027);
    EXPECT_TRUE(writeFileAtomically(kept, "new"));
    EXPECT_TRUE(writeFileAtomically(dir.file("fresh.txt"), "new"));
    ::umask(oldMask);
    EXPECT_EQ(modeOf(kept), 0600u);
    EXPECT_EQ(readWholeFile(kept), "new");
    EXPECT_EQ(modeOf(dir.file("fresh.txt")), 0640u);
}

TEST(PendingFile, HasNoNameUntilCommittedAndLeavesNothingWhenDroppedOrFailing) {
    TempDir dir;
    const std::string target = dir.file("out.bin");
    writeFile(target, "old");
    {
        auto file = PendingFile::create(target);
        ASSERT_TRUE(file) << file.message();
        ASSERT_TRUE(file->append("0123456789"));
        // Overwriting at offset 2 replaces "23", giving "01ab456789".
        ASSERT_TRUE(file->overwrite(2, "ab"));
        EXPECT_EQ(entriesIn(dir), 1u);  // the target alone: the new file has no name yet
        ASSERT_TRUE(file->commit());
    }
    EXPECT_EQ(readWholeFile(target), "01ab456789");
    {
        auto file = PendingFile::create(target);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->append("dropped"));
    }
    EXPECT_EQ(readWholeFile(target), "01ab456789");
    EXPECT_EQ(entriesIn(dir), 1u);

    Status tooLarge;
    {
        // The limit applies only inside this block, and a 20-byte write over it fails as too
        // large.
        FileSizeLimit limit(4);
        tooLarge = writeFileAtomically(target, "more than four bytes");
    }
    EXPECT_EQ(tooLarge.message(), "无法写入文件 " + target + "：文件太大");
    EXPECT_EQ(readWholeFile(target), "01ab456789");
    EXPECT_EQ(entriesIn(dir), 1u);

    // ENOENT while writing names the missing folder, not the file.
    EXPECT_EQ(writeFileAtomically(dir.file("no/such/folder.txt"), "x").message(),
              "无法写入文件 " + dir.file("no/such/folder.txt") + "：文件夹不存在");
}
