// Our own Word export imported again gives back the bank it came from, in each of the
// three option layouts: types, outlines, stems, options, answers and explanations.
#include <gtest/gtest.h>

#include "bank/Importer.h"
#include "support/BankFixture.h"
#include "wordexport/DocxExport.h"

using namespace bramel;
using namespace bramel::test;

namespace {

using Dump = std::vector<std::vector<std::string>>;

// Every cell is read as text in id order, so two banks compare cell by cell whatever the stored
// value types. A failed query throws and fails the test.
Dump questions(Database& db) {
    auto rows = db.rows("select 纲要, 题型, 题干, A, B, C, D, E, F, 答案, 解析 from t order by id");
    if (!rows) throw std::runtime_error(rows.message());
    Dump out;
    for (const auto& row : *rows) {
        out.emplace_back();
        for (const Value& v : row) out.back().push_back(v.toText());
    }
    return out;
}

void fill(BankFixture& bank) {
    // The first question has a two-line explanation, so a line break inside an explanation must
    // survive the document.
    bank.add({"第一章 地理", 0, "中国的首都是哪里？", {"北京", "上海", "广州", "深圳"}, "A", "北京是首都。\n自元代起。"});
    bank.add({"第一章 地理", 1, "下列哪些是直辖市？", {"北京", "广州", "上海", "深圳", "天津"}, "ACE", ""});
    bank.add({"第一章 地理", 0, "三个选项的题", {"甲", "乙", "丙"}, "C", ""});
    bank.add({"第二章 常识", 2, "地球是圆的。", {}, "对", ""});
    bank.add({"第二章 常识", 2, "太阳绕地球转。", {}, "错", "是地球绕太阳。"});
    // The essay answer spans three lines and must come back as one answer, not as extra rows or
    // options.
    bank.add({"第二章 常识", 3, "简述三大产业。", {}, "第一产业\n第二产业\n第三产业", "按生产顺序。"});
    // Six options reach column F. The explanation holds "A." after a space, and it must import
    // back as explanation text, not as an option.
    bank.add({"第三章 综合", 1, "六个选项的题", {"一", "二", "三", "四", "五", "六"}, "BDF", "见 A. 选项的说明"});
}

// Three layouts go through the same round trip: the default settings, and two layouts that differ
// only in their last field, 1000 against 0.
TEST(DocumentRoundTrip, OurWordExportImportsBackToTheSameBankInEveryLayout) {
    WordExportSettings onePerLine;
    WordExportSettings singleLine;
    singleLine.layout = {false, 100, 100, 1000};
    WordExportSettings paired;
    paired.layout = {false, 100, 100, 0};
    const struct {
        const char* name;
        WordExportSettings settings;
    } layouts[] = {{"one option per line", onePerLine}, {"all options on one line", singleLine}, {"two to a line", paired}};

    BankFixture original;
    fill(original);
    // The expected rows come from the original once, before any export, so every layout is held to
    // the same dump.
    const Dump expected = questions(*original.db);
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string docx = original.dir.file(std::string(layout.name) + ".docx");
        // The true and false words passed here are the same ones stored as answers of the two
        // type-2 questions.
        const auto written = exportToDocx(*original.db, layout.settings, "对", "错", docx);
        ASSERT_TRUE(written) << written.message();

        // Each layout gets a fresh, empty bank, so rows from one layout's import cannot count
        // toward another's.
        BankFixture copy;
        const ImportReport report = importQuestions(*copy.db, docx, ImportOptions{});
        ASSERT_TRUE(report.ok) << report.message();
        EXPECT_EQ(report.imported, static_cast<int>(expected.size()));
        EXPECT_EQ(questions(*copy.db), expected);
    }
}

}  // namespace
