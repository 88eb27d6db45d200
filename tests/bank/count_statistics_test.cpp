// The statistics' counts on a small bank: each mode's columns and rows, the figures after
// the count, the hidden repeats of the first column, and the chart's bars and geometry.
#include <gtest/gtest.h>

#include "bank/BarLayout.h"
#include "bank/CountStatistics.h"
#include "support/BankFixture.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// Two outlines, all four types and one type without a name; answers right (0), wrong (1)
// and none, so that every figure has something to count.
void fill(BankFixture& bank) {
    struct Q { const char* outline; int type; const char* status; };
    const Q questions[] = {{"二", 0, "0"},    {"一", 0, "0"}, {"一", 0, "1"}, {"一", 0, nullptr},
                           {"一", 1, "1"},    {"二", 1, nullptr}, {"二", 2, "0"}, {"二", 2, "0"},
                           {"二", 2, "1"},    {"一", 3, nullptr}, {"二", 7, nullptr}};
    for (const Q& q : questions) {
        const std::int64_t id = bank.add({q.outline, q.type, "q", {}, "A", ""});
        if (q.status) {
            EXPECT_TRUE(bank.db->execute("update t set 答题状态=? where id=?", {Value(std::stoi(q.status)), Value(id)}));
        }
    }
}

// The table as the grid shows it: a line per row, cells joined by '|'.
std::vector<std::string> shown(const CountTable& table) {
    std::vector<std::string> lines;
    std::string header;
    for (const auto& c : table.columns) header += (header.empty() ? "" : "|") + c;
    lines.push_back(header);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        std::string line;
        for (size_t c = 0; c < table.columns.size(); ++c) line += (c ? "|" : "") + table.shownText(r, c);
        lines.push_back(line);
    }
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(CountStatistics, EachModeCountsAnsweredWrongAndRightRateAndHidesRepeatedKeys) {
    BankFixture bank;
    fill(bank);
    const struct {
        int mode;
        Lines lines;
    } cases[] = {
        {0, {"题型|数量|已做|做错|正确率", "单选|4|3|1|66.7%", "多选|2|1|1|0.0%", "判断|3|3|1|66.7%",
             "问答|1|0|0|", "7|1|0|0|"}},
        {1, {"纲要|数量|已做|做错|正确率", "一|5|3|2|33.3%", "二|6|4|1|75.0%"}},
        {2, {"题型|纲要|数量|已做|做错|正确率", "单选|一|3|2|1|50.0%", "|二|1|1|0|100.0%", "多选|一|1|1|1|0.0%",
             "|二|1|0|0|", "判断|二|3|3|1|66.7%", "问答|一|1|0|0|", "7|二|1|0|0|"}},
        {3, {"纲要|题型|数量|已做|做错|正确率", "一|单选|3|2|1|50.0%", "|多选|1|1|1|0.0%", "|问答|1|0|0|",
             "二|单选|1|1|0|100.0%", "|多选|1|0|0|", "|判断|3|3|1|66.7%", "|7|1|0|0|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kCountModeNames[static_cast<size_t>(c.mode)]);
        auto table = countQuestions(*bank.db, c.mode);
        ASSERT_TRUE(table) << table.message();
        EXPECT_EQ(shown(*table), c.lines);
    }
}

TEST(CountStatistics, KeysRepeatOnlyWhenConsecutiveRowsShareThem) {
    CountTable table{{"纲要", "数量"}, {{Value("甲"), Value(1)}, {Value("甲"), Value(2)}, {Value("乙"), Value(1)},
                                      {Value("甲"), Value(3)}, {Value(), Value(1)}, {Value(), Value(1)}}};
    EXPECT_EQ(shown(table), (Lines{"纲要|数量", "甲|1", "|2", "乙|1", "甲|3", "|1", "|1"}));
    EXPECT_EQ(table.shownText(9, 0), "");  // outside the table: blank, not a crash
}

TEST(CountStatistics, AnEmptyBankCountsNothingAndAMissingViewIsAnError) {
    BankFixture bank;
    auto empty = countQuestions(*bank.db, 2);
    ASSERT_TRUE(empty) << empty.message();
    EXPECT_EQ(empty->columns.size(), 6u);
    EXPECT_TRUE(empty->rows.empty());
    EXPECT_TRUE(firstLevelBars(*empty, 2).empty());

    ASSERT_TRUE(bank.db->execute("drop view 纲要数量"));
    auto missing = countQuestions(*bank.db, 1);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.message().find("纲要数量"), std::string::npos) << missing.message();
}

TEST(CountStatistics, BarsAddUpTheFirstGroupingLevel) {
    BankFixture bank;
    fill(bank);
    const auto bars = [&bank](int mode) {
        auto table = countQuestions(*bank.db, mode);
        EXPECT_TRUE(table) << table.message();
        std::vector<std::string> out;
        for (const CountBar& b : firstLevelBars(*table, mode))
            out.push_back(b.label + " " + std::to_string(b.count) + "/" + std::to_string(b.answered) + "/" +
                          std::to_string(b.wrong));
        return out;
    };
    const Lines byType = {"单选 4/3/1", "多选 2/1/1", "判断 3/3/1", "问答 1/0/0", "7 1/0/0"};
    const Lines byOutline = {"一 5/3/2", "二 6/4/1"};
    EXPECT_EQ(bars(0), byType);
    EXPECT_EQ(bars(2), byType);  // the outlines within a type are added up
    EXPECT_EQ(bars(1), byOutline);
    EXPECT_EQ(bars(3), byOutline);
}

TEST(BarLayout, LengthsFollowTheCountsAndTheAnsweredPartSplitsRightAndWrong) {
    // The bars of mode 题型 on the bank above, and one too small to show in proportion.
    const std::vector<CountBar> bars = {{"单选", 4, 3, 1}, {"多选", 2, 1, 1}, {"判断", 3, 3, 1}, {"问答", 0, 0, 0},
                                        {"tiny", 1, 1, 0}};
    // 8 margin + 50 label + 6 gap = 64; 400 - 64 - 6 gap - 22 number - 8 margin = 300 long.
    BarLayout layout = layoutBars(bars, 400, 50, 22, 20);
    EXPECT_EQ(layout.barLeft, 64);
    EXPECT_EQ(layout.barSpan, 300);
    EXPECT_EQ(layout.height, 8 + 5 * 20 + 8);
    ASSERT_EQ(layout.bars.size(), 5u);
    const struct { int length, right, wrong; } expected[] = {{300, 150, 75}, {150, 0, 75}, {225, 150, 75}, {0, 0, 0},
                                                              {75, 75, 0}};
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(bars[i].label);
        const BarPlace& p = layout.bars[i];
        EXPECT_EQ(p.top, 8 + static_cast<int>(i) * 20);
        EXPECT_GE(p.barTop, p.top);
        EXPECT_LE(p.barTop + p.barHeight, p.top + 20);
        EXPECT_EQ(p.barLength, expected[i].length);
        EXPECT_EQ(p.rightLength, expected[i].right);
        EXPECT_EQ(p.wrongLength, expected[i].wrong);
    }

    // A group of one beside one of 100,000 still shows, shaded like its count, and
    // rounding never lets the answered part run past its bar.
    layout = layoutBars({{"大", 100000, 99999, 3}, {"小", 1, 1, 1}}, 400, 50, 22, 20);
    EXPECT_EQ(layout.bars[1].barLength, 1);
    EXPECT_EQ(layout.bars[1].rightLength + layout.bars[1].wrongLength, 1);
    EXPECT_LE(layout.bars[0].rightLength + layout.bars[0].wrongLength, layout.bars[0].barLength);
}

TEST(CountStatistics, ModesAreNamedByIndexOrItem) {
    const struct { const char* name; int mode; } cases[] = {
        {"0", 0}, {"题型", 0}, {"1", 1}, {"纲要", 1}, {"2", 2}, {"题型-纲要", 2}, {"3", 3}, {"纲要-题型", 3},
        {"4", -1}, {"", -1}, {"题型纲要数量", -1}, {"-1", -1}, {" 0", -1}};
    for (const auto& c : cases) EXPECT_EQ(countModeNamed(c.name), c.mode) << c.name;
}
