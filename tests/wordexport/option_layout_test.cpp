// The three option layouts as the calls they make: the worked examples, the strict
// boundaries of the thresholds, empty options where they change the layout's output,
// and the two tab factor pairs each in its own layout.
#include <gtest/gtest.h>

#include "wordexport/OptionLayout.h"
#include "wordexport/RecordingWord.h"

using namespace bramel;

namespace {

using Calls = std::vector<std::string>;

// Settings for the smart layout (everyLine false) with the three thresholds given; the tab factors
// keep their defaults.
OptionLayoutSettings smart(std::int32_t oneOver, std::int32_t abLessthan, std::int32_t allLessthan) {
    OptionLayoutSettings s;
    s.everyLine = false;
    s.oneOver = oneOver;
    s.abLessthan = abLessthan;
    s.allLessthan = allLessthan;
    return s;
}

// With these thresholds, four two-character options go on one line and four six-character ones are
// paired.
const OptionLayoutSettings kWorked = smart(20, 20, 24);  // the thresholds of the worked examples
const OptionLayoutSettings kEveryLine;                   // EveryLine true

OptionLayoutSettings withTabs(OptionLayoutSettings s, int tab1, int tab2, int tab3, int tab4) {
    s.tab1 = tab1;
    s.tab2 = tab2;
    s.tab3 = tab3;
    s.tab4 = tab4;
    return s;
}

// n copies of one character; each default 字 counts as one UTF-16 unit, so chars(3) has length 3.
std::string chars(int n, const char* one = "字") {
    std::string s;
    for (int i = 0; i < n; ++i) s += one;
    return s;
}

}  // namespace

// Stops in the expected calls follow two sums. On one line, each stop adds (length + tab3) × tab4
// for the option before it, empty ones included. With the default factors, one-letter options give
// 30, 60 and 90, and an empty E adds 20 for 140; tab3 1 and tab4 5 give (2 + 1) × 5 = 15, then 25.
// Paired, there is one stop, (longer of A and C + tab1) × tab2, e.g. (3 + 2) × 10 = 50, or (2 + 4)
// × 7 = 42.
TEST(OptionLayout, CallsOfEachLayout) {
    const std::string two = "北京", six = chars(6), ten = chars(10, "x");
    struct Case {
        const char* label;
        OptionTexts options;
        OptionLayoutSettings settings;
        Calls calls;
    };
    // One per line is chosen when any option exceeds OneOver, or A+B or E+F exceeds AB_Lessthan.
    // Otherwise the options go on one line when the total is below All_Lessthan, and are paired if
    // not. One per line joins A to C with \r in one text and adds D to F only when filled. Paired
    // output starts with clear, sets the stop only in the first pair's paragraph, and pairs the
    // filled options from C onward in order.
    const Case cases[] = {
        {"worked: four options of two characters, total 8 below 24: single line at 40, 80, 120",
         {two, two, two, two},
         kWorked,
         {"text A.北京", "tab 40", "text \tB.北京", "tab 80", "text \tC.北京", "tab 120", "text \tD.北京", "para"}},
        {"worked: four of six characters, total 24 not below 24: paired at 80",
         {six, six, six, six},
         kWorked,
         {"clear", "text A." + six, "tab 80", "text \tB." + six, "para", "text C." + six, "text \tD." + six, "para"}},
        {"worked: an option of 21 characters is over 20: one per line",
         {chars(21), "b", "c"},
         kWorked,
         {"text A." + chars(21) + "\rB.b\rC.c", "para"}},
        {"an option exactly OneOver long and A+B exactly AB_Lessthan do not force one per line",
         {chars(20), "", ""},
         kWorked,
         {"text A." + chars(20), "tab 220", "text \tB.", "tab 240", "text \tC.", "para"}},
        {"pair sums equal to AB_Lessthan with a total of at least All_Lessthan: paired",
         {ten, ten, ten, ten},
         kWorked,
         {"clear", "text A." + ten, "tab 120", "text \tB." + ten, "para", "text C." + ten, "text \tD." + ten,
          "para"}},
        {"A+B one over AB_Lessthan: one per line", {chars(11), chars(10), "c"}, kWorked,
         {"text A." + chars(11) + "\rB." + chars(10) + "\rC.c", "para"}},
        {"E+F over AB_Lessthan counts too", {"a", "b", "c", "d", chars(11), chars(10)}, kWorked,
         {"text A.a\rB.b\rC.c", "text \rD.d", "text \rE." + chars(11), "text \rF." + chars(10), "para"}},
        {"thresholds all 0: any filled option is over OneOver", {"a"}, smart(0, 0, 0),
         {"text A.a\rB.\rC.", "para"}},
        {"thresholds all 0 and every option empty: paired, A. and B. then C.", {}, smart(0, 0, 0),
         {"clear", "text A.", "tab 20", "text \tB.", "para", "text C.", "para"}},
        {"EveryLine writes A to C even when empty, D to F only when filled", {"a", "", "", "", "", "f"}, kEveryLine,
         {"text A.a\rB.\rC.", "text \rF.f", "para"}},
        {"single line with E empty: F still written, E's length 0 in its stop",
         {"a", "b", "c", "d", "", "f"},
         kWorked,
         {"text A.a", "tab 30", "text \tB.b", "tab 60", "text \tC.c", "tab 90", "text \tD.d", "tab 140", "text \tF.f",
          "para"}},
        {"paired with E empty: F pairs with nothing after C with D", {"a", "b", "c", "d", "", "f"}, smart(20, 20, 0),
         {"clear", "text A.a", "tab 30", "text \tB.b", "para", "text C.c", "text \tD.d", "para", "text F.f",
          "para"}},
        {"paired with D empty: C with E, then F", {"a", "b", "c", "", "e", "f"}, smart(20, 20, 0),
         {"clear", "text A.a", "tab 30", "text \tB.b", "para", "text C.c", "text \tE.e", "para", "text F.f",
          "para"}},
        {"paired with D and E empty: C with F", {"a", "b", "c", "", "", "f"}, smart(20, 20, 0),
         {"clear", "text A.a", "tab 30", "text \tB.b", "para", "text C.c", "text \tF.f", "para"}},
        {"paired with only E: C with E", {"a", "b", "c", "", "e", ""}, smart(20, 20, 0),
         {"clear", "text A.a", "tab 30", "text \tB.b", "para", "text C.c", "text \tE.e", "para"}},
        {"paired with all six: three paragraphs, the stop from A and C only",
         {"a", "b", chars(3), "d", chars(9), "f"},
         smart(20, 20, 0),
         {"clear", "text A.a", "tab 50", "text \tB.b", "para", "text C." + chars(3), "text \tD.d", "para",
          "text E." + chars(9), "text \tF.f", "para"}},
        {"three options, one per line", {"a", "b", "c"}, kEveryLine, {"text A.a\rB.b\rC.c", "para"}},
        {"three options, single line: two stops", {"a", "b", "c"}, kWorked,
         {"text A.a", "tab 30", "text \tB.b", "tab 60", "text \tC.c", "para"}},
        {"three options, paired: A with B, then C alone", {"a", "b", "c"}, smart(20, 20, 0),
         {"clear", "text A.a", "tab 30", "text \tB.b", "para", "text C.c", "para"}},
        {"single line uses tab3 and tab4", {"ab", "c", "d"}, withTabs(kWorked, 9, 9, 1, 5),
         {"text A.ab", "tab 15", "text \tB.c", "tab 25", "text \tC.d", "para"}},
        {"paired uses tab1 and tab2", {"ab", "c", "d"}, withTabs(smart(20, 20, 0), 4, 7, 9, 9),
         {"clear", "text A.ab", "tab 42", "text \tB.c", "para", "text C.d", "para"}},
    };
    // A fresh RecordingWord per case keeps earlier calls out of the comparison, and SCOPED_TRACE
    // names the failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingWord word;
        writeOptions(word, c.options, c.settings);
        EXPECT_EQ(word.calls, c.calls);
    }
}

// A character inside the BMP counts once however many UTF-8 bytes it takes; one beyond the BMP
// counts twice.
TEST(OptionLayout, LengthsCountUtf16CodeUnitsNotBytes) {
    EXPECT_EQ(utf16Length(""), 0);
    EXPECT_EQ(utf16Length("abc"), 3);
    // Six UTF-8 bytes, two units.
    EXPECT_EQ(utf16Length("北京"), 2);
    EXPECT_EQ(utf16Length("√×"), 2);
    EXPECT_EQ(utf16Length("\xF0\xA0\x80\x80"), 2);  // U+20000, beyond the BMP: a surrogate pair
}

TEST(OptionLayout, HugeTabFactorsWrapAs32BitArithmeticInsteadOfFailing) {
    RecordingWord word;
    // tab4 is the largest 32-bit int, so the very first stop, calls[1], overflows; it is recorded
    // with six significant digits.
    writeOptions(word, {"a", "b", "c"}, withTabs(kWorked, 2, 10, 2, 2147483647));
    // (1 + 2) × 2147483647 wraps to 2147483645.
    EXPECT_EQ(word.calls[1], "tab 2.14748e+09");
}
