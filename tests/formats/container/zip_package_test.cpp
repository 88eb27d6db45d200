// A package opened once more must be the same file: a workbook saved over the one being
// read (as spreadsheet programs save, by renaming a new file into place) must not lend
// its parts to the reading that began on the old one.
#include <gtest/gtest.h>

#include "formats/container/ZipPackage.h"
#include "formats/container/ZipWriter.h"
#include "support/TempDir.h"

using namespace bramel;
using namespace bramel::test;

namespace {

void writePackage(const std::string& path, const std::string& strings) {
    auto zip = ZipWriter::create(path);
    ASSERT_TRUE(zip) << zip.message();
    ASSERT_TRUE((*zip)->addPart("xl/workbook.xml", "<workbook/>"));
    ASSERT_TRUE((*zip)->addPart("xl/sharedStrings.xml", strings));
    ASSERT_TRUE((*zip)->save());
}

}  // namespace

TEST(ZipPackage, OpensAgainOnlyTheFileItRead) {
    TempDir dir;
    const std::string path = dir.file("book.xlsx");
    writePackage(path, "<sst><si><t>北京</t></si></sst>");
    auto first = ZipPackage::open(path);
    ASSERT_TRUE(first) << first.message();

    auto again = (*first)->openAgain();
    ASSERT_TRUE(again) << again.message();
    EXPECT_EQ((*again)->read("xl/sharedStrings.xml").value(), "<sst><si><t>北京</t></si></sst>");

    // Saved over with the same parts: nothing to mix up.
    writePackage(path, "<sst><si><t>北京</t></si></sst>");
    EXPECT_TRUE((*first)->openAgain());

    writePackage(path, "<sst><si><t>上海</t></si></sst>");
    again = (*first)->openAgain();
    ASSERT_FALSE(again);
    EXPECT_NE(again.message().find("在读取时被换掉了"), std::string::npos) << again.message();
    // The first opening still reads the file it opened.
    EXPECT_EQ((*first)->read("xl/sharedStrings.xml").value(), "<sst><si><t>北京</t></si></sst>");
}
