// The settings dialog on a real main window over a temporary bank and settings file:
// what it shows, what OK writes, what Cancel leaves, and what the drill window takes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <limits>
#include <set>

#include "app/MainWindow.h"
#include "drill/DrillPanel.h"
#include "drill/OptionRowLabel.h"
#include "settings/ChapterListBox.h"
#include "settings/ColorBox.h"
#include "settings/DisplaySettings.h"
#include "settings/FontLabel.h"
#include "settings/IntegerBox.h"
#include "settings/KeyDefaults.h"
#include "settings/RadioGroupBox.h"
#include "settings/SettingsDialog.h"
#include "support/BankFixture.h"
#include "ui/QtConvert.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;

namespace {

// A main window on a fresh bank; its settings file goes through `writer`.
struct Env {
    // Members are built in declaration order. The bank comes first, so its INI path exists for
    // ini. context then binds the bank's database, ini, prompter and errors, and main takes that
    // context. Reordering the fields would hand unbuilt members to later ones. writer lets a test
    // replace how the settings file is saved, for example with one that always fails.
    explicit Env(FileWriter writer = writeFileAtomically)
        : ini(bank.ini.path(), kSectionName, std::move(writer)),
          context{*bank.db, ini, prompter, errors},
          main(context) {}

    // Returns the raw bytes, or a marker text when the file cannot be read, so a missing file
    // never compares equal to an empty one.
    std::string fileBytes() const { return readWholeFile(ini.path()).value_or("<missing>"); }

    test::BankFixture bank;
    ScriptedPrompter prompter;
    // errors reports through prompter, so prompter must be declared before it.
    ErrorDisplay errors{prompter};
    IniFile ini;
    AppContext context;
    TfrmMain main;
};

// Looks up a child by object name and aborts the whole run with qFatal when it is absent, so a
// renamed control fails loudly instead of giving a null pointer.
template <typename T>
T* get(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(name);
    if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// Presses "设置" and runs `inDialog` on the dialog while it is shown modally.
void runSettingsDialog(TfrmMain& main, const std::function<void(Tfrm_set&)>& inDialog) {
    // The zero-delay timer fires only once an event loop runs. That loop is the one inside the
    // dialog's modal exec(), which the button click starts, and by then the dialog is the active
    // modal widget. A failing QVERIFY inside the lambda returns only from the lambda, so ran is
    // checked afterwards to prove the callback ran at all.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Tfrm_set*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        ran = true;
        inDialog(*dialog);
        if (dialog->isVisible()) dialog->reject();  // never leave the test hanging on exec()
    });
    QTest::mouseClick(main.btn_set, Qt::LeftButton);
    // Reached only after mouseClick returns, that is, once the modal dialog has closed.
    QVERIFY(ran);
}

// The key names the file holds, as written.
std::set<std::string> keysIn(const std::string& bytes) {
    // Splits the bytes on newlines and keeps everything before the first '=' of each line. Section
    // headers and comments without '=' are skipped. Keys keep their case and any spaces, so "TMLX
    // = 3" yields "TMLX ".
    std::set<std::string> keys;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        if (const auto eq = line.find('='); eq != std::string::npos) keys.insert(line.substr(0, eq));
        start = end + 1;
    }
    return keys;
}

// Captions of each radio group's buttons, in index order. itemIndex values in the tests index into
// these lists.
const QStringList kScopes = {"全部", "收藏", "做错", "未做", "标志", "收+标", "错题本", "今日复习"};
const QStringList kTypeFilters = {"单", "多", "判", "问答", "选择", "单多判", "全部", "全选多选", "正确判断", "错误判断"};
const QStringList kExportScopes = {"全部", "收藏", "做错", "未做", "标志", "收+标", "问答", "全选多选", "正确判断", "错误判断"};
// Object names of the controls. The tests also expect these as the INI key names written on OK.
const char* const kCheckBoxes[] = {"ShowGyOnTitle", "RandomTm", "RandomOptions", "Skip", "AutoFavorite", "TG_id_bold"};
const char* const kColorBoxes[] = {"BackColor", "CheckedColor", "CorrectColor", "ErrorColor"};
const char* const kIntegerBoxes[] = {"OneOver", "All_Lessthan", "tab3", "tab4", "AB_Lessthan", "Tab1", "Tab2"};
const char* const kFontLabels[] = {"TG", "AA", "da", "sr", "fGYMC", "fTmnr"};

}  // namespace

// Each private slot is run as a separate test by QTEST_MAIN. Most build their own Env, so no state
// passes between them.
class SettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsEveryControlWithItsCaption();
    void integerBoxShowsSeparatorsAndBrackets();
    void emptyFolderShowsTheValuesInForceAndOkChangesNothing();
    void everyLineAndSmartNeverBothChecked();
    void roundTripOfEveryKind();
    void outOfRangeStoredValues();
    void cancelOrCloseLeavesFileAndReloads();
    void okAppliesChoicesToTheDrillWindow();
    void failingWriteChangesNothing();
    void chaptersLimitTheDrill();
};

// Builds the dialog directly without exec(). It checks the title, tabs, buttons, each group's
// caption, column count and item order, and which tab page holds each control.
void SettingsDialogTest::showsEveryControlWithItsCaption() {
    Env env;
    Tfrm_set dialog(env.context, env.main.drillPanel()->fontPreview(), &env.main);
    QCOMPARE(dialog.windowTitle(), QString("选项"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.PageControl1->count(), 3);
    QCOMPARE(dialog.PageControl1->tabText(0), QString("刷题"));
    QCOMPARE(dialog.PageControl1->tabText(1), QString("导出"));
    QCOMPARE(dialog.PageControl1->tabText(2), QString("导入"));
    QCOMPARE(dialog.PageControl1->currentIndex(), 0);
    QCOMPARE(dialog.btn_ok->text(), QString("确定"));
    QVERIFY(dialog.btn_ok->isDefault());
    QCOMPARE(dialog.btn_cancel->text(), QString("取消"));

    struct Group { const char* name; QString caption; int columns; QStringList items; int page; };
    const Group groups[] = {{"Stfw", "范围", 6, kScopes, 0},
                            {"tmlx", "题型", 5, kTypeFilters, 0},
                            {"STmode", "模式", 2, {"刷题模式", "背题模式"}, 0},
                            {"dtfw", "导出范围", 5, kExportScopes, 1}};
    for (const Group& g : groups) {
        auto* box = get<RadioGroupBox>(&dialog, g.name);
        QCOMPARE(box->title(), g.caption);
        QCOMPARE(box->columns(), g.columns);
        QStringList items;
        for (auto* b : box->buttons()) items << b->text();
        QCOMPARE(items, g.items);
        // The group must sit on its expected tab page, not merely exist in the dialog.
        QVERIFY(dialog.PageControl1->widget(g.page)->isAncestorOf(box));
    }

    const QString checkCaptions[] = {"标题显示纲要", "题目乱序", "选项乱序", "自动切题", "做错自动收藏", "题干小标号加粗"};
    for (size_t i = 0; i < std::size(kCheckBoxes); ++i)
        QCOMPARE(get<QCheckBox>(&dialog, kCheckBoxes[i])->text(), checkCaptions[i]);
    QCOMPARE(get<QRadioButton>(&dialog, "EveryLine")->text(), QString("每个选项一行"));
    QCOMPARE(get<QRadioButton>(&dialog, "Smart")->text(), QString("智能调整"));
    for (const char* name : kColorBoxes) get<ColorBox>(&dialog, name);
    for (const char* name : kIntegerBoxes) get<IntegerBox>(&dialog, name);

    struct Font { const char* name; QString caption; int tag; FontLabel::Trigger trigger; };
    // The four carrier labels open the font picker on double-click, while the explanation label
    // and the two export labels open it on a single click. The two export labels share tag 99.
    const Font fonts[] = {{"TG", "题干", 1, FontLabel::Trigger::DoubleClick},
                          {"AA", "选项", 2, FontLabel::Trigger::DoubleClick},
                          {"da", "答案", 3, FontLabel::Trigger::DoubleClick},
                          {"sr", "输入", 4, FontLabel::Trigger::DoubleClick},
                          {"JX", "解析", 0, FontLabel::Trigger::Click},
                          {"fGYMC", "纲要", 99, FontLabel::Trigger::Click},
                          {"fTmnr", "题目内容", 99, FontLabel::Trigger::Click}};
    for (const Font& f : fonts) {
        auto* label = get<FontLabel>(&dialog, f.name);
        QCOMPARE(label->text(), f.caption);
        QCOMPARE(label->tag(), f.tag);
        QVERIFY(label->trigger() == f.trigger);
        QCOMPARE(label->toolTip(), QString("双击修改字体"));
    }

    // Listed in the judgement-word table's order: the stored index names the words shown.
    auto* rightError = get<QComboBox>(&dialog, "RightError");
    QVERIFY(rightError->isEditable());
    QStringList items;
    for (int i = 0; i < rightError->count(); ++i) items << rightError->itemText(i);
    QCOMPARE(items, QStringList({"对错", "正确错误", "YN", "√×"}));
    QVERIFY(dialog.PageControl1->widget(2)->isAncestorOf(rightError));
}

// Digits are grouped by commas and negatives shown in brackets, including INT_MIN, whose magnitude
// is one more than INT_MAX.
void SettingsDialogTest::integerBoxShowsSeparatorsAndBrackets() {
    const struct { int value; const char* shown; } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-5, "(5)"}, {-1234, "(1,234)"},
        {std::numeric_limits<int>::min(), "(2,147,483,648)"}, {std::numeric_limits<int>::max(), "2,147,483,647"}};
    // Built with no parent, so it is tested on its own, away from the dialog.
    IntegerBox box("OneOver", nullptr);
    for (const auto& c : cases) {
        box.setValue(c.value);
        QCOMPARE(box.text(), QString(c.shown));
        QCOMPARE(box.value(), c.value);
    }
    // setText alone already updates value(), and editingFinished then reformats the text. An empty
    // text, or a number beyond int range, keeps the previous value of -8 and shows it again as
    // (8).
    const struct { const char* typed; int value; const char* shown; } typed[] = {
        {"1,234", 1234, "1,234"}, {"4321", 4321, "4,321"}, {"(17)", -17, "(17)"}, {"-8", -8, "(8)"},
        {"", -8, "(8)"},  // no number: the last value stays
        {"99999999999", -8, "(8)"}};
    for (const auto& t : typed) {
        box.setText(t.typed);
        QCOMPARE(box.value(), t.value);
        emit box.editingFinished();
        QCOMPARE(box.text(), QString(t.shown));
    }
}

// A fresh folder: the dialog shows what the program uses for every missing key, so
// OK at once changes nothing the user can see, and the drill still colours its rows.
void SettingsDialogTest::emptyFolderShowsTheValuesInForceAndOkChangesNothing() {
    Env env;
    env.main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&env.main));
    DrillPanel* drill = env.main.drillPanel();
    // Collects the fonts of the stem, first option row, answer, input and explanation carriers, to
    // compare before and after OK.
    const auto fonts = [&] {
        QList<QFont> out;
        for (QWidget* w : {static_cast<QWidget*>(drill->TG), static_cast<QWidget*>(drill->rows[0]),
                           static_cast<QWidget*>(drill->Answer), static_cast<QWidget*>(drill->input),
                           static_cast<QWidget*>(drill->jx)})
            out << w->font();
        return out;
    };
    const DisplaySettings before = env.main.settings();
    const QList<QFont> fontsBefore = fonts();

    runSettingsDialog(env.main, [&](Tfrm_set& dialog) {
        // On a fresh folder only these three check boxes start checked.
        const std::set<std::string> checked = {"ShowGyOnTitle", "Skip", "TG_id_bold"};
        for (const char* name : kCheckBoxes)
            QVERIFY2(get<QCheckBox>(&dialog, name)->isChecked() == (checked.count(name) > 0), name);
        for (const char* name : {"Stfw", "tmlx", "STmode", "dtfw"})
            QCOMPARE(get<RadioGroupBox>(&dialog, name)->itemIndex(), 0);
        QVERIFY(get<QRadioButton>(&dialog, "EveryLine")->isChecked());
        QVERIFY(!get<QRadioButton>(&dialog, "Smart")->isChecked());
        const int integers[] = {0, 0, 2, 10, 0, 2, 10};  // the Word export's own defaults
        for (size_t i = 0; i < std::size(kIntegerBoxes); ++i)
            QCOMPARE(get<IntegerBox>(&dialog, kIntegerBoxes[i])->value(), integers[i]);
        QCOMPARE(get<ColorBox>(&dialog, "BackColor")->color(), kOlive);
        QCOMPARE(get<ColorBox>(&dialog, "CorrectColor")->color(), before.correctColor);
        QCOMPARE(get<ColorBox>(&dialog, "ErrorColor")->color(), before.errorColor);
        QCOMPARE(get<ColorBox>(&dialog, "CheckedColor")->color(), before.checkedColor);
        QCOMPARE(get<QComboBox>(&dialog, "RightError")->currentIndex(), 0);
        QCOMPARE(get<QDoubleSpinBox>(&dialog, "Retention")->value(), 0.90);
        QCOMPARE(get<QSpinBox>(&dialog, "MasterCount")->value(), 2);
        for (const char* name : kFontLabels) {
            const FontSpec font = get<FontLabel>(&dialog, name)->fontSpec();
            // fTmnr starts at 9 points and every other export or carrier label at 12.
            QCOMPARE(font.size, QString(name) == "fTmnr" ? 9 : 12);
            QCOMPARE(font.color, 0);
            QVERIFY(font.style == FontStyle{});
        }
        // OK closes the dialog, which ends exec() and lets runSettingsDialog return.
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    });

    // Every control's key, and nothing of the controls' inner parts.
    std::set<std::string> expected = {"Stfw", "tmlx", "STmode", "ShowGyOnTitle", "RandomTm", "RandomOptions", "Skip",
                                      "AutoFavorite", "BackColor", "CheckedColor", "CorrectColor", "ErrorColor",
                                      "dtfw", "EveryLine", "Smart", "OneOver", "All_Lessthan", "tab3", "tab4",
                                      "AB_Lessthan", "Tab1", "Tab2", "TG_id_bold", "RightError", "Chapters",
                                      "Retention", "MasterCount"};
    // Each of the seven font labels, JX included, writes name, size, colour and style keys.
    for (const char* prefix : {"TG", "AA", "da", "sr", "JX", "fGYMC", "fTmnr"})
        for (const char* suffix : {"_Fontname", "_FontSize", "_FontColor", "_FontStyle"})
            expected.insert(std::string(prefix) + suffix);
    // An exact set comparison, so an extra key, such as one from a control's inner widget, fails
    // as surely as a missing one.
    QCOMPARE(keysIn(env.fileBytes()), expected);

    const DisplaySettings& after = env.main.settings();
    QCOMPARE(after.skip, true);
    QCOMPARE(after.showGyOnTitle, true);
    QCOMPARE(after.backColor, kOlive);
    QCOMPARE(after.correctColor, before.correctColor);
    QCOMPARE(after.errorColor, before.errorColor);
    QCOMPARE(after.checkedColor, before.checkedColor);
    QCOMPARE(fonts(), fontsBefore);
    // What the Word export reads, with its own defaults.
    QCOMPARE(env.ini.readBool("EveryLine", true), true);
    QCOMPARE(env.ini.readBool("TG_id_bold", true), true);
    // The reader asks for tab1 while the file holds Tab1. As the round-trip test shows, lookup
    // finds it regardless of case, so these reads return the stored 2 and 10.
    QCOMPARE(env.ini.readInteger("tab1", 2), 2);
    QCOMPARE(env.ini.readInteger("tab2", 10), 10);
    QCOMPARE(env.ini.readInteger("tab3", 2), 2);
    QCOMPARE(env.ini.readInteger("tab4", 10), 10);
    QCOMPARE(env.ini.readInteger("ftmnr_fontSize", 9), 9);
    QCOMPARE(env.ini.readString("fGYMC_fontname", "黑体"), std::string("黑体"));
    QCOMPARE(env.ini.readString("ftmnr_fontname", "宋体"), std::string("宋体"));

    // A right answer still moves on by itself; a wrong one shows red and green on the
    // olive window, in black letters.
    env.bank.add({"", 0, "题", {"a", "b", "c"}, "B", ""});
    env.bank.add({"", 0, "下一题", {"a", "b", "c"}, "A", ""});
    QTest::mouseClick(env.main.btn_st, Qt::LeftButton);
    QTest::keyClick(&env.main, Qt::Key_B);
    QCOMPARE(env.main.windowTitle(), QString("2 / 2   单选  "));
    QTest::keyClick(&env.main, Qt::Key_C);
    // rows[0] is A, the right answer, and rows[2] is C, the wrong pick. rows[1] must keep the
    // window's olive.
    const QColor back = env.main.palette().color(QPalette::Window);
    const QColor right = drill->rows[0]->background();
    const QColor wrong = drill->rows[2]->background();
    QCOMPARE(back, toQColor(kOlive));
    QCOMPARE(drill->rows[1]->background(), back);
    // Exact colours are not fixed. The right row must be clearly green and the wrong row clearly
    // red, by margins of 80 per channel, and both must be light enough for black text.
    QVERIFY(right.green() > right.red() + 80 && right.green() > right.blue() + 80);
    QVERIFY(wrong.red() > wrong.green() + 80 && wrong.red() > wrong.blue() + 80);
    for (const QColor& c : {right, wrong}) QVERIFY(c.lightness() > 120);
    QCOMPARE(drill->rows[0]->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(env.prompter.errors, QStringList());
}

// The two layout choices exclude each other; loading keeps the one the Word export
// goes by, EveryLine, when the file holds both.
void SettingsDialogTest::everyLineAndSmartNeverBothChecked() {
    const struct { const char* stored; bool everyLine; bool smart; } cases[] = {
        {"EveryLine=1\nSmart=1\n", true, false},
        {"Smart=1\n", true, false},  // EveryLine is in force while the file does not hold it
        {"EveryLine=0\nSmart=1\n", false, true},
        {"EveryLine=1\nSmart=0\n", true, false},
        {"EveryLine=0\nSmart=0\n", false, false},
    };
    // A fresh Env per case, so each stored text is the whole [Option] section.
    for (const auto& c : cases) {
        Env env;
        test::writeFile(env.ini.path(), std::string("[Option]\n") + c.stored);
        Tfrm_set dialog(env.context, env.main.drillPanel()->fontPreview(), &env.main);
        dialog.show();
        QVERIFY2(get<QRadioButton>(&dialog, "EveryLine")->isChecked() == c.everyLine, c.stored);
        QVERIFY2(get<QRadioButton>(&dialog, "Smart")->isChecked() == c.smart, c.stored);
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
        // After OK the stored pair matches what was shown, so a file holding both choices is saved
        // with EveryLine alone.
        QCOMPARE(env.ini.readBool("EveryLine", true), c.everyLine);
        QCOMPARE(env.ini.readBool("Smart", false), c.smart);
    }
}

// Sets a value in every kind of control and accepts. It then checks the bytes written, what
// readDisplaySettings makes of them, and what a new dialog shows.
void SettingsDialogTest::roundTripOfEveryKind() {
    Env env;
    DrillPanel* drill = env.main.drillPanel();
    const QFont stem("DejaVu Serif", 20, QFont::Bold, true);
    const QFont answer("DejaVu Sans", 16);
    const QFont explanation("DejaVu Sans Mono", 14);
    const QFont headings("DejaVu Sans", 15);
    {
        // The block ends this dialog's life before the file is inspected and a second dialog is
        // built.
        Tfrm_set dialog(env.context, drill->fontPreview(), &env.main);
        dialog.show();
        // Clicking a button and setItemIndex both select an item. Index 2 of Stfw is 做错.
        QTest::mouseClick(get<RadioGroupBox>(&dialog, "Stfw")->buttons()[2], Qt::LeftButton);
        get<RadioGroupBox>(&dialog, "tmlx")->setItemIndex(1);
        get<RadioGroupBox>(&dialog, "STmode")->setItemIndex(1);
        get<RadioGroupBox>(&dialog, "dtfw")->setItemIndex(9);
        get<QCheckBox>(&dialog, "Skip")->setChecked(true);
        get<QCheckBox>(&dialog, "TG_id_bold")->setChecked(true);
        get<QRadioButton>(&dialog, "Smart")->setChecked(true);
        get<QComboBox>(&dialog, "RightError")->setCurrentIndex(3);
        // Typed as a learner types them; the box holds them within 0.70..0.97 and 1..9.
        for (const auto& [name, typed] : {std::pair{"Retention", "0.85"}, std::pair{"MasterCount", "3"}}) {
            auto* box = get<QAbstractSpinBox>(&dialog, name);
            // Focus and select-all make the typed keys replace the current text instead of adding
            // to it.
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, typed);
        }

        dialog.PageControl1->setCurrentIndex(1);
        const struct { const char* name; const char* typed; } typed[] = {
            {"OneOver", "1,234"}, {"Tab1", "(5)"}, {"tab3", "-17"}};
        for (const auto& t : typed) {
            auto* box = get<IntegerBox>(&dialog, t.name);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, t.typed);
        }
        dialog.PageControl1->setCurrentIndex(0);

        // The scripted prompter answers the next colour request. The box keeps the colour as red +
        // 256·green + 65536·blue, here 10 + 5120 + 1966080 = 1971210.
        env.prompter.colorAnswers.push_back(QColor(10, 20, 30));
        QTest::mouseClick(get<ColorBox>(&dialog, "BackColor"), Qt::LeftButton);
        QCOMPARE(get<ColorBox>(&dialog, "BackColor")->color(), 10 + 256 * 20 + 65536 * 30);

        // Answers are used in order: the stem by the double-click on TG, the answer font by da,
        // and the explanation font by the single click on JX.
        env.prompter.fontAnswers = {stem, answer, explanation};
        auto* tg = get<FontLabel>(&dialog, "TG");
        QTest::mouseClick(tg, Qt::LeftButton);  // a single click is not enough here
        // Three answers still queued proves that the single click opened no picker.
        QCOMPARE(env.prompter.fontAnswers.size(), size_t(3));
        QTest::mouseDClick(tg, Qt::LeftButton);
        QTest::mouseDClick(get<FontLabel>(&dialog, "da"), Qt::LeftButton);
        QTest::mouseClick(dialog.JX, Qt::LeftButton);
        QCOMPARE(tg->font().family(), stem.family());
        // Previewed on the drill window's carriers at once.
        QCOMPARE(drill->TG->font().pointSize(), 20);
        // da drives the drill window's DA carrier, which loads back as carrierFonts[2].
        QCOMPARE(drill->DA->font().pointSize(), 16);
        QCOMPARE(drill->jx->font().pointSize(), 14);

        dialog.PageControl1->setCurrentIndex(1);
        // Export fonts are not previewed, so the drill's AA font must stay unchanged after fGYMC
        // is changed.
        const QFont drillAnswerFont = drill->AA->font();
        env.prompter.fontAnswers = {headings};
        QTest::mouseClick(get<FontLabel>(&dialog, "fGYMC"), Qt::LeftButton);
        QCOMPARE(get<FontLabel>(&dialog, "fGYMC")->font().pointSize(), 15);
        QCOMPARE(drill->AA->font(), drillAnswerFont);

        env.prompter.fontAnswers = {std::nullopt};  // the font dialog cancelled
        QTest::mouseClick(get<FontLabel>(&dialog, "fTmnr"), Qt::LeftButton);
        // With the picker cancelled, fTmnr keeps its family, and that family is what gets written.
        QCOMPARE(get<FontLabel>(&dialog, "fTmnr")->font().family(), QString("宋体"));

        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The dialog writes some keys in another letter case than their readers ask for.
    const std::string bytes = env.fileBytes();
    // These are the spellings written: tmlx, Tab1, da_FontSize and fGYMC_FontSize. The reads below
    // ask for Dtfw, tab1, fgymc_fontname and fGYMC_fontSize and still find them.
    for (const char* written : {"\ntmlx=1", "\nTab1=-5", "\nda_FontSize=16", "\nfGYMC_FontSize=15"})
        QVERIFY2(bytes.find(written) != std::string::npos, written);
    const DisplaySettings loaded = readDisplaySettings(env.ini);
    QCOMPARE(loaded.stfw, 2);
    QCOMPARE(loaded.tmlx, 1);
    QCOMPARE(loaded.stMode, 1);
    QCOMPARE(loaded.skip, true);
    QCOMPARE(loaded.backColor, 10 + 256 * 20 + 65536 * 30);
    // The typed 0.85 must survive both as a double and as the exact text in the file.
    QCOMPARE(loaded.retention, 0.85);
    QCOMPARE(loaded.masterCount, 3);
    QVERIFY(bytes.find("\nRetention=0.85") != std::string::npos);
    // RightError index 3 selects the √ and × pair.
    QCOMPARE(loaded.rightWord, std::string("√"));
    QCOMPARE(loaded.wrongWord, std::string("×"));
    QCOMPARE(loaded.carrierFonts[0].name, us(stem.family()));
    QCOMPARE(loaded.carrierFonts[0].size, 20);
    // The stem font was created bold and italic, which sets the first two style flags.
    QVERIFY(loaded.carrierFonts[0].style == (FontStyle{true, true, false, false}));
    QCOMPARE(loaded.carrierFonts[2].size, 16);  // DA_FontSize
    QCOMPARE(loaded.explanationFont.size, 14);
    QCOMPARE(env.ini.readInteger("Dtfw", 0), 9);
    QCOMPARE(env.ini.readInteger("OneOver", 0), 1234);
    QCOMPARE(env.ini.readInteger("tab1", 2), -5);
    QCOMPARE(env.ini.readInteger("tab3", 2), -17);
    QCOMPARE(env.ini.readBool("Smart", false), true);
    QCOMPARE(env.ini.readBool("EveryLine", true), false);
    QCOMPARE(env.ini.readBool("TG_id_bold", false), true);
    QCOMPARE(env.ini.readString("fgymc_fontname", ""), us(headings.family()));
    QCOMPARE(env.ini.readInteger("fGYMC_fontSize", 12), 15);
    QCOMPARE(env.ini.readString("ftmnr_fontname", ""), std::string("宋体"));

    // A new dialog built from the same file shows every choice again, including the integer boxes'
    // comma and bracket formatting.
    Tfrm_set again(env.context, drill->fontPreview(), &env.main);
    QCOMPARE(get<RadioGroupBox>(&again, "Stfw")->itemIndex(), 2);
    QCOMPARE(get<RadioGroupBox>(&again, "tmlx")->itemIndex(), 1);
    QCOMPARE(get<RadioGroupBox>(&again, "STmode")->itemIndex(), 1);
    QCOMPARE(get<RadioGroupBox>(&again, "dtfw")->itemIndex(), 9);
    QVERIFY(get<QCheckBox>(&again, "Skip")->isChecked());
    QVERIFY(!get<QCheckBox>(&again, "RandomTm")->isChecked());
    QVERIFY(get<QRadioButton>(&again, "Smart")->isChecked());
    QVERIFY(!get<QRadioButton>(&again, "EveryLine")->isChecked());
    QCOMPARE(get<IntegerBox>(&again, "OneOver")->text(), QString("1,234"));
    QCOMPARE(get<IntegerBox>(&again, "Tab1")->text(), QString("(5)"));
    QCOMPARE(get<IntegerBox>(&again, "tab3")->value(), -17);
    QCOMPARE(get<ColorBox>(&again, "BackColor")->color(), 10 + 256 * 20 + 65536 * 30);
    QCOMPARE(get<QComboBox>(&again, "RightError")->currentText(), QString("√×"));
    const FontSpec tg = get<FontLabel>(&again, "TG")->fontSpec();
    QCOMPARE(tg.name, us(stem.family()));
    QCOMPARE(tg.size, 20);
    QVERIFY(tg.style.bold && tg.style.italic);
    QCOMPARE(get<FontLabel>(&again, "fGYMC")->fontSpec().size, 15);
    // The explanation label shows the drill window's explanation font, not the file's.
    drill->jx->setFont(QFont("DejaVu Sans", 9));
    Tfrm_set third(env.context, drill->fontPreview(), &env.main);
    // JX takes its font from the drill window's preview when the dialog is built, so the 9-point
    // font set just before shows here.
    QCOMPARE(third.JX->font().pointSize(), 9);
}

// The same stored text goes to tmlx, Stfw and RightError, which have 10, 8 and 4 items. A stored
// 12 clamps the radio groups to their last buttons (9 and 7), while the combo box shows no item
// (-1). A stored 4 is beyond the combo's last index of 3. -1 leaves every control unselected, abc
// reads as 0, and 0x2 reads as 2.
void SettingsDialogTest::outOfRangeStoredValues() {
    const struct { const char* stored; int tmlxShown; int stfwShown; int rightErrorShown; } cases[] = {
        {"12", 9, 7, -1}, {"-1", -1, -1, -1}, {"abc", 0, 0, 0}, {"0x2", 2, 2, 2}, {"4", 4, 4, -1}};
    for (const auto& c : cases) {
        Env env;
        test::writeFile(env.ini.path(), std::string("[Option]\ntmlx=") + c.stored + "\nStfw=" + c.stored +
                                            "\nRightError=" + c.stored + "\n");
        Tfrm_set dialog(env.context, env.main.drillPanel()->fontPreview(), &env.main);
        dialog.show();
        QCOMPARE(get<RadioGroupBox>(&dialog, "tmlx")->itemIndex(), c.tmlxShown);
        QCOMPARE(get<RadioGroupBox>(&dialog, "Stfw")->itemIndex(), c.stfwShown);
        QCOMPARE(get<QComboBox>(&dialog, "RightError")->currentIndex(), c.rightErrorShown);
        // With -1, no Stfw button may be checked.
        if (c.stfwShown < 0) {
            for (auto* b : get<RadioGroupBox>(&dialog, "Stfw")->buttons()) QVERIFY(!b->isChecked());
        }
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
        // OK stores the index as shown; the loader maps what it cannot use to pair 0.
        QCOMPARE(env.ini.readInteger("Tmlx", 100), c.tmlxShown);
        QCOMPARE(env.ini.readInteger("Stfw", 100), c.stfwShown);
        QCOMPARE(env.ini.readInteger("RightError", 100), c.rightErrorShown);
        const size_t pair = static_cast<size_t>(judgementPairIndex(c.rightErrorShown));
        QCOMPARE(readDisplaySettings(env.ini).rightWord, std::string(kRightWords[pair]));
    }

    // A typed text in the drop-down box selects no item; its own text selects that item.
    const struct { const char* typed; int stored; } typed[] = {{"是否", -1}, {"正确错误", 1}, {"", -1}};
    // Text equal to an item's caption selects that item. Any other text, or none, stores -1.
    for (const auto& t : typed) {
        Env env;
        Tfrm_set dialog(env.context, env.main.drillPanel()->fontPreview(), &env.main);
        dialog.show();
        get<QComboBox>(&dialog, "RightError")->setEditText(t.typed);
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
        QCOMPARE(env.ini.readInteger("RightError", 100), t.stored);
    }
}

// The original file has a comment, CRLF line ends, a tmlx in another section, a lower-case section
// header, spaces around '=' and an unknown key. It is read as tmlx 3 and AA at 10 points, and
// after each way of closing its bytes must be unchanged.
void SettingsDialogTest::cancelOrCloseLeavesFileAndReloads() {
    const std::string original =
        "; kept as written\r\n[Other]\r\ntmlx=7\r\n\r\n[option]\r\nTMLX = 3\r\nAA_FontSize=10\r\nunknown=x\r\n";
    // Cancel, the close box and Escape all count as Cancel.
    const std::function<void(Tfrm_set&)> closers[] = {
        [](Tfrm_set& d) { QTest::mouseClick(d.btn_cancel, Qt::LeftButton); },
        [](Tfrm_set& d) { d.close(); },
        [](Tfrm_set& d) { QTest::keyClick(&d, Qt::Key_Escape); }};
    for (const auto& close : closers) {
        Env env;
        test::writeFile(env.ini.path(), original);
        // Applies the file before the dialog opens, so the drill starts with AA at 10 points.
        env.main.LoadSettings();
        DrillPanel* drill = env.main.drillPanel();
        QCOMPARE(drill->AA->font().pointSize(), 10);
        runSettingsDialog(env.main, [&](Tfrm_set& dialog) {
            QCOMPARE(get<RadioGroupBox>(&dialog, "tmlx")->itemIndex(), 3);
            get<RadioGroupBox>(&dialog, "tmlx")->setItemIndex(0);
            get<QCheckBox>(&dialog, "Skip")->setChecked(true);
            env.prompter.fontAnswers = {QFont("DejaVu Serif", 30)};
            QTest::mouseDClick(get<FontLabel>(&dialog, "AA"), Qt::LeftButton);
            // The font preview reaches the drill window while the dialog is still open, so closing
            // must undo it.
            QCOMPARE(drill->AA->font().pointSize(), 30);
            close(dialog);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        });
        QCOMPARE(env.fileBytes(), original);
        // Reloaded after closing: the stored size is back; with no stored name the picked one stays.
        QCOMPARE(drill->AA->font().pointSize(), 10);
        QCOMPARE(drill->AA->font().family(), QString("DejaVu Serif"));
        for (auto* row : drill->rows) QCOMPARE(row->font().pointSize(), 10);
        // tmlx is still the stored 3, not the 0 chosen in the dialog.
        QCOMPARE(env.main.settings().tmlx, 3);
    }
}

void SettingsDialogTest::okAppliesChoicesToTheDrillWindow() {
    Env env;
    env.main.show();
    QVERIFY(env.main.btn_set->isEnabled());
    const QFont options("DejaVu Sans Mono", 18, QFont::Bold);
    const QColor correct(0, 160, 0);
    const QColor wrong(200, 0, 0);
    runSettingsDialog(env.main, [&](Tfrm_set& dialog) {
        QVERIFY(dialog.parentWidget() == &env.main);
        QVERIFY(dialog.isModal());
        // Centred on the main window.
        QVERIFY((dialog.geometry().center() - env.main.geometry().center()).manhattanLength() < 40);
        get<RadioGroupBox>(&dialog, "Stfw")->setItemIndex(2);  // 做错
        get<RadioGroupBox>(&dialog, "tmlx")->setItemIndex(1);  // 多
        get<RadioGroupBox>(&dialog, "STmode")->setItemIndex(1);  // 背题模式
        // Colour answers are used in click order: the first for CorrectColor, the second for
        // ErrorColor.
        env.prompter.colorAnswers = {correct, wrong};
        QTest::mouseClick(get<ColorBox>(&dialog, "CorrectColor"), Qt::LeftButton);
        QTest::mouseClick(get<ColorBox>(&dialog, "ErrorColor"), Qt::LeftButton);
        env.prompter.fontAnswers = {options};
        QTest::mouseDClick(get<FontLabel>(&dialog, "AA"), Qt::LeftButton);
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    });
    const DisplaySettings& s = env.main.settings();
    QCOMPARE(s.stfw, 2);
    QCOMPARE(s.tmlx, 1);
    QCOMPARE(s.stMode, 1);
    QCOMPARE(s.correctColor, fromQColor(correct));
    QCOMPARE(s.errorColor, fromQColor(wrong));
    DrillPanel* drill = env.main.drillPanel();
    QCOMPARE(drill->AA->font().family(), options.family());
    // The AA choice reaches every option row, not only the AA carrier.
    for (auto* row : drill->rows) {
        QCOMPARE(row->font().family(), options.family());
        QCOMPARE(row->font().pointSize(), 18);
        QVERIFY(row->font().bold());
    }

    // A second opening shows what OK stored.
    runSettingsDialog(env.main, [&](Tfrm_set& dialog) {
        QCOMPARE(get<RadioGroupBox>(&dialog, "Stfw")->buttons()[2]->isChecked(), true);
        QCOMPARE(get<RadioGroupBox>(&dialog, "tmlx")->itemIndex(), 1);
        QCOMPARE(get<RadioGroupBox>(&dialog, "STmode")->itemIndex(), 1);
        QCOMPARE(get<ColorBox>(&dialog, "CorrectColor")->color(), fromQColor(correct));
        QCOMPARE(get<FontLabel>(&dialog, "AA")->fontSpec().size, 18);
    });
}

// The writer fails every write with a message. OK must show that message through the prompter,
// keep the dialog open and not accepted, and leave the file untouched.
void SettingsDialogTest::failingWriteChangesNothing() {
    Env env([](const std::string& path, const std::string&) {
        return Status::Error("无法写入文件 " + path + "：磁盘已满");
    });
    const std::string original = "[Option]\nSkip=1\n";
    test::writeFile(env.ini.path(), original);
    Tfrm_set dialog(env.context, env.main.drillPanel()->fontPreview(), &env.main);
    dialog.show();
    get<QCheckBox>(&dialog, "Skip")->setChecked(false);
    get<RadioGroupBox>(&dialog, "tmlx")->setItemIndex(4);
    QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
    QCOMPARE(env.prompter.errors, QStringList({QString::fromStdString("无法写入文件 " + env.ini.path() + "：磁盘已满")}));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(env.fileBytes(), original);
    QCOMPARE(get<RadioGroupBox>(&dialog, "tmlx")->itemIndex(), 4);  // the choices are still there to retry
}

#include "settings_dialog_guitest.moc"

// The check list offers the bank's outlines in their order, keeps a stored one the bank
// no longer holds so that it can be unchecked, and the drill then takes only the
// checked chapters; none checked is every chapter.
void SettingsDialogTest::chaptersLimitTheDrill() {
    Env env;
    env.bank.add({"第一章", 0, "一", {"a", "b", "c"}, "A", ""});
    env.bank.add({"第二章|上", 0, "二", {"a", "b", "c"}, "A", ""});
    env.bank.add({"第一章", 0, "一又", {"a", "b", "c"}, "A", ""});
    env.bank.add({"", 0, "无", {"a", "b", "c"}, "A", ""});
    // Chapters is separated by '|', and a '|' inside an outline is stored as %7C, so 第二章%7C上 is
    // the outline 第二章|上. 旧章 is an outline the bank no longer holds. Tmlx 6 is the 全部 type filter,
    // so no question is excluded by type.
    QVERIFY(env.ini.writeAll({{"Tmlx", "6"}, {"Chapters", "第二章%7C上|旧章"}}));
    env.main.show();
    // Each entry is + or - for its check state, followed by the item text, in list order.
    const auto items = [](ChapterListBox* box) {
        QStringList out;
        for (int i = 0; i < box->list()->count(); ++i)
            out << (box->list()->item(i)->checkState() == Qt::Checked ? "+" : "-") + box->list()->item(i)->text();
        return out;
    };
    runSettingsDialog(env.main, [&](Tfrm_set& dialog) {
        auto* box = get<ChapterListBox>(&dialog, "Chapters");
        QCOMPARE(box->title(), QString("章节"));
        QVERIFY(dialog.PageControl1->widget(0)->isAncestorOf(box));
        // Bank outlines come in first-appearance order, then the empty outline as its own item,
        // then the stored outline the bank lacks, marked. Stored choices start checked.
        QCOMPARE(items(box), QStringList({"-第一章", "+第二章|上", "-（无纲要）", "+旧章（题库中已无）"}));
        QTest::mouseClick(box->btn_ChaptersAll, Qt::LeftButton);
        // Checking all covers four items, the stale outline included.
        QCOMPARE(box->checkedChapters().size(), size_t(4));
        QTest::mouseClick(box->btn_ChaptersNone, Qt::LeftButton);
        QVERIFY(box->checkedChapters().empty());
        box->list()->item(0)->setCheckState(Qt::Checked);
        box->list()->item(2)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
    });
    // 第一章 and the empty outline are checked. The empty outline is stored as an empty field after
    // the separator, giving 第一章|.
    QCOMPARE(env.ini.readString("Chapters", "?"), std::string("第一章|"));
    QTest::mouseClick(env.main.btn_st, Qt::LeftButton);
    QCOMPARE(env.main.windowTitle(), QString("1 / 3   单选  第一章"));
    // Three questions: two under 第一章 and the one with no outline.
    QCOMPARE(env.main.drillPanel()->session().drillSet()->recordCount(), 3);
    QTest::mouseClick(env.main.drillPanel()->btn_Back, Qt::LeftButton);

    runSettingsDialog(env.main, [&](Tfrm_set& dialog) {
        auto* box = get<ChapterListBox>(&dialog, "Chapters");
        // The stale 旧章 is gone because it was unchecked when OK stored the list, so only the
        // bank's outlines remain.
        QCOMPARE(items(box), QStringList({"+第一章", "-第二章|上", "+（无纲要）"}));
        QTest::mouseClick(box->btn_ChaptersNone, Qt::LeftButton);
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
    });
    // With no chapter checked an empty text is stored, and the drill then takes all four
    // questions.
    QCOMPARE(env.ini.readString("Chapters", "?"), std::string(""));
    QTest::mouseClick(env.main.btn_st, Qt::LeftButton);
    QCOMPARE(env.main.drillPanel()->session().drillSet()->recordCount(), 4);
    QCOMPARE(env.prompter.errors, QStringList());
}

// Creates the QApplication the widget tests need and runs each private slot as a test.
QTEST_MAIN(SettingsDialogTest)
