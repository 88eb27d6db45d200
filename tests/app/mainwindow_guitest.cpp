/*
 * Drives the main window TfrmMain through Qt Test, with a fresh bank fixture for each case. Each
 * case builds an Env whose AppContext joins the fixture's database and ini file with a scripted
 * prompter and an ErrorDisplay. The cases then check the home controls, the layout after resizing,
 * answering by keyboard, how a read-only bank behaves and how settings are loaded. The prompter
 * records errors, questions and messages instead of showing dialogs, so the cases compare its
 * lists. Two cases need no window: ErrorDisplay over a bare prompter, and the about dialog. No
 * bank or ini state carries from one case to the next.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "drill/DrillPanel.h"
#include "drill/OptionRowLabel.h"
#include "support/BankFixture.h"
#include "ui/QtConvert.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;

class MainWindowTest : public QObject {
    Q_OBJECT

    struct Env {
        test::BankFixture bank;
        ScriptedPrompter prompter;
        ErrorDisplay errors{prompter};
        // Members are built in declaration order, so errors must stay after prompter and context
        // after bank, prompter and errors, since each takes references to the ones above it.
        AppContext context{*bank.db, bank.ini, prompter, errors};
    };

private slots:
    // Checks the window before it is shown: the title, the 1024x768 starting size, each home
    // button's caption and enabled state, and that the drill panel's buttons already exist.
    void homePanelShowsItsButtonsAndLaterCommandsAreDisabled() {
        Env env;
        TfrmMain w(env.context);
        QCOMPARE(w.windowTitle(), QString("Bramel"));
        QCOMPARE(w.size(), QSize(1024, 768));
        // Each row gives the object name to look up, the caption it must carry and whether it must
        // be enabled; every home button here is expected to be enabled.
        const struct { const char* name; const char* caption; bool enabled; } buttons[] = {
            {"btn_st", "开始刷题", true}, {"btn_tk", "题库管理", true}, {"btn_exp", "导出Word", true},
            {"btn_set", "设置", true},    {"btn_about", "关于", true},   {"btn_Quit", "退出", true},
            {"btn_ks", "模拟考试", true}};
        for (const auto& b : buttons) {
            auto* button = w.findChild<QPushButton*>(b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString(b.caption));
            QCOMPARE(button->isEnabled(), b.enabled);
        }
        // A new window starts on the home panel, not in a drill.
        QVERIFY(!w.drilling());
        // The drill buttons are created with the window, so they can be found while the home panel
        // shows; this loop checks only that they exist.
        for (const char* name : {"btn_p", "btn_Favorite", "btn_jx", "btn_Delete", "btn_card", "btn_Back", "btn_Mark",
                                 "btn_next", "btn_Submit", "btn_all", "btn_unAll", "btn_InvertSel"})
            QVERIFY2(w.findChild<QPushButton*>(name), name);
        // The shortcut is compared in the platform's native spelling, so the check holds wherever
        // the test runs.
        QVERIFY(w.findChild<QPushButton*>("btn_next")->toolTip().startsWith(QKeySequence("Ctrl+N").toString(QKeySequence::NativeText)));
    }

    // The first pass uses an invalid QSize and so checks the layout at the starting size; the next
    // two passes check a wider and a narrower window.
    void resizeCentresTheGroupsAndWidensTheExplanation() {
        Env env;
        TfrmMain w(env.context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QSize size : {QSize(), QSize(1301, 800), QSize(900, 700)}) {
            if (size.isValid()) w.resize(size);
            QApplication::processEvents();
            auto* home = w.findChild<QWidget*>("pnl_Home");
            auto* homeHome = w.findChild<QWidget*>("pnl_HomeHome");
            // Centring uses integer division, so an odd difference rounds down: a 1001-wide home
            // panel with a 600-wide group puts the group at x 200.
            QCOMPARE(homeHome->x(), (home->width() - homeHome->width()) / 2);
            DrillPanel* drill = w.drillPanel();
            QCOMPARE(drill->pnl_btns->x(), (drill->pnlBtns->width() - drill->pnl_btns->width()) / 2);
            // jx sits inside nested panels, so its left edge is mapped into window coordinates
            // before it is compared with pnl_right's x.
            const int jxLeft = drill->jx->mapTo(&w, QPoint(0, 0)).x();
            // The explanation stretches to stop 20 pixels short of the right-hand panel, whatever
            // the window width.
            QCOMPARE(drill->jx->width(), w.pnl_right->x() - jxLeft - 20);
        }
    }

    // A letter counts as an answer only on the drill panel, only if it names an option, and only
    // if Ctrl is held at neither the press nor the release.
    void letterKeysAnswerOnlyWithoutCtrlAndOnlyWhileDrilling() {
        Env env;
        TfrmMain w(env.context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The spy records each optionActivated emission and its first argument, the option's
        // number.
        QSignalSpy clicks(w.drillPanel(), &DrillPanel::optionActivated);

        QTest::keyClick(&w, Qt::Key_A);  // home panel: ignored
        QCOMPARE(clicks.count(), 0);

        // Switches to the drill panel without starting a drill from the bank.
        w.showDrillPanel(true);
        QTest::keyClick(&w, Qt::Key_C);
        QTest::keyClick(&w, Qt::Key_F);
        QTest::keyClick(&w, Qt::Key_G);                          // not an option letter
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);     // Ctrl held throughout
        QTest::keyPress(&w, Qt::Key_B, Qt::ControlModifier);     // Ctrl let go before the letter
        QTest::keyRelease(&w, Qt::Key_B, Qt::NoModifier);
        QTest::keyPress(&w, Qt::Key_D, Qt::NoModifier);          // Ctrl pressed before release
        QTest::keyRelease(&w, Qt::Key_D, Qt::ControlModifier);
        // Only C and F get through. G names no option, and each Ctrl case has the modifier set on
        // the press, the release or both.
        QCOMPARE(clicks.count(), 2);
        // Options are numbered from 1 in letter order, so C gives 3 and F gives 6.
        QCOMPARE(clicks.at(0).at(0).toInt(), 3);
        QCOMPARE(clicks.at(1).at(0).toInt(), 6);

        // Going back leaves the drill: the title returns to its home text and the Next action is
        // disabled again.
        w.btn_BackClick();
        QVERIFY(!w.drilling());
        QCOMPARE(w.windowTitle(), QString("Bramel"));
        QVERIFY(!w.drillPanel()->Act_Next->isEnabled());
    }

    // A bank that cannot be written opens for viewing: the window says why once, and an
    // answer is refused with the same words instead of failing in SQLite's.
    void aBankThatCannotBeWrittenSaysSoOnceAndRefusesAnswers() {
        Env env;
        env.bank.add({"一", 0, "q1", {"a", "b", "c"}, "A", ""});
        // Opens the fixture's bank file a second time, read-only, for the window. env.bank.db
        // stays writable and is used at the end to check that nothing was stored.
        auto readOnly = Database::open(env.bank.dir.file(kBankFileName), Database::Access::ReadOnly);
        QVERIFY2(readOnly, readOnly.message().c_str());
        AppContext context{**readOnly, env.bank.ini, env.prompter, env.errors};
        TfrmMain w(context);
        // The expected text comes from the read-only database's own writeRefusal, so the case does
        // not depend on how that message is worded.
        const QString reason = QString::fromStdString((*readOnly)->writeRefusal().message());
        QVERIFY(!reason.isEmpty());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY_COMPARE waits, because the message arrives through the event loop after the window
        // is shown.
        QTRY_COMPARE(env.prompter.errors, QStringList{reason});
        // Hiding and showing again, then waiting briefly, must not repeat the message: it is shown
        // once per window.
        w.hide();
        w.show();
        QTest::qWait(50);
        QCOMPARE(env.prompter.errors.size(), 1);

        // Starts a drill and answers option 1. The refusal is reported again in the same words,
        // and the answer column of the only question stays NULL.
        w.btn_stClick();
        QVERIFY(w.drilling());
        w.drillPanel()->AClick(1);
        QCOMPARE(env.prompter.errors, QStringList({reason, reason}));
        QVERIFY(env.bank.db->scalar("select 输入 from t")->isNull());
    }

    // Checks the defaults first, then writes new settings to the ini and checks that LoadSettings
    // applies them to the window, the explanation box and every option row.
    void loadSettingsAppliesColoursAndFonts() {
        Env env;
        TfrmMain w(env.context);
        QCOMPARE(w.palette().color(QPalette::Window), toQColor(kOlive));
        DrillPanel* drill = w.drillPanel();
        QVERIFY(drill->TG->font().pointSize() == 12);

        // Colours are stored as integers whose low byte is red. 255 is drawn as QColor(255, 0, 0)
        // and 16711680 as QColor(0, 0, 255), as the comparisons below expect.
        ASSERT_OK(env.bank.ini.writeAll({{"BackColor", "255"},
                                        {"AA_Fontname", "DejaVu Serif"},
                                        {"AA_FontSize", "17"},
                                        {"AA_FontColor", "16711680"},
                                        {"AA_FontStyle", "[fsBold]"},
                                        {"SR_FontSize", "9"},
                                        {"JX_FontSize", "15"}}));
        // LoadSettings rereads the ini; nothing changes on screen until it is called.
        w.LoadSettings();
        QCOMPARE(w.palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(drill->jx->palette().color(QPalette::Base), QColor(255, 0, 0));
        for (OptionRowLabel* row : drill->rows) {
            QCOMPARE(row->font().family(), QString("DejaVu Serif"));
            QCOMPARE(row->font().pointSize(), 17);
            QVERIFY(row->font().bold());
            QCOMPARE(row->palette().color(QPalette::WindowText), QColor(0, 0, 255));
            QCOMPARE(row->background(), QColor(255, 0, 0));
        }
        QCOMPARE(drill->input->font().pointSize(), 9);
        QCOMPARE(drill->lbl_jx->font().pointSize(), 15);
        // The settings keep the stored integer, not the drawn QColor.
        QCOMPARE(w.settings().backColor, 255);
    }

    // Writes values far outside the usable range for every font size and colour key, then checks
    // that they are drawn within limits and that the ini text is left as written.
    void outOfRangeSizesAndColoursAreDrawnWithinReachAndStayInTheFile() {
        Env env;
        // A 400-character stem is long enough that the stem label must shrink its font to fit.
        env.bank.add({"一", 0, std::string(400, 'x'), {"a", "b", "c"}, "A", ""});
        TfrmMain w(env.context);
        w.resize(800, 600);
        w.show();
        DrillPanel* drill = w.drillPanel();
        // Each case holds the stored size, the point size it must be drawn at, the stored colour
        // and the colour it must be drawn in.
        struct Case { const char* size; int points; const char* colour; QColor drawn; };
        // Sizes are clamped to 1..200, so 2147483647 and 201 give 200, and 0, -12 and the minimum
        // int give 1. Each colour keeps only its low 24 bits: -1 and 2147483647 give white,
        // 16777216 and the minimum int give black, and 0x1FF0000 keeps 0xFF0000, drawn blue.
        const Case cases[] = {
            {"2147483647", 200, "-1", QColor(255, 255, 255)},
            {"-2147483648", 1, "-2147483648", QColor(0, 0, 0)},
            {"0", 1, "2147483647", QColor(255, 255, 255)},
            {"-12", 1, "16777216", QColor(0, 0, 0)},
            {"201", 200, "0x1FF0000", QColor(0, 0, 255)},
        };
        for (const auto& c : cases) {
            std::vector<std::pair<std::string, std::string>> entries = {{"BackColor", c.colour}};
            for (const char* carrier : {"TG", "AA", "DA", "SR", "JX"}) {
                entries.push_back({std::string(carrier) + "_FontSize", c.size});
                entries.push_back({std::string(carrier) + "_FontColor", c.colour});
            }
            ASSERT_OK(env.bank.ini.writeAll(entries));
            // Reads the file after writing and before loading, so any later change can only come
            // from the window.
            const auto file = readWholeFile(env.bank.ini.path());
            w.LoadSettings();
            QCOMPARE(w.palette().color(QPalette::Window), c.drawn);
            for (QWidget* shown : std::initializer_list<QWidget*>{drill->rows[0], drill->Answer, drill->input, drill->lbl_jx,
                                                                  drill->jx}) {
                QCOMPARE(shown->font().pointSize(), c.points);
                QCOMPARE(shown->palette().color(QPalette::WindowText), c.drawn);
            }
            // The stem starts from its stored size at every question and shrinks to fit.
            QTest::mouseClick(w.btn_st, Qt::LeftButton);
            QVERIFY(w.drilling());
            // The stem starts at the stored size and may only shrink, so it ends between 1 and the
            // clamped size.
            QVERIFY(drill->TG->font().pointSize() >= 1 && drill->TG->font().pointSize() <= c.points);
            // Only where the drill stands is written (to continue it later); the values stay as typed.
            const auto withoutResume = [](const std::string& text) {
                std::string kept;
                std::size_t start = 0;
                while (start < text.size()) {
                    std::size_t end = text.find('\n', start);
                    end = end == std::string::npos ? text.size() : end + 1;
                    // 12 is the length of "ResumeDrill=". Each line is kept with its newline; the
                    // last line may have none.
                    if (text.compare(start, 12, "ResumeDrill=") != 0) kept.append(text, start, end - start);
                    start = end;
                }
                return kept;
            };
            const auto now = readWholeFile(env.bank.ini.path());
            QVERIFY(now && file);
            QCOMPARE(withoutResume(*now), withoutResume(*file));
            // Returns to the home panel, so the next case's click on btn_st starts a new drill.
            w.showDrillPanel(false);
        }
    }

    // run returns true only for an Ok status. An error status and a thrown std::exception both
    // return false and pass their message to the prompter once, in order.
    void errorDisplayShowsFailuresAndThrownErrorsOnce() {
        ScriptedPrompter prompter;
        ErrorDisplay errors(prompter);
        QVERIFY(errors.run([] { return Status::Ok(); }));
        QVERIFY(!errors.run([] { return Status::Error("database is locked"); }));
        QVERIFY(!errors.run([]() -> Status { throw std::runtime_error("boom"); }));
        QCOMPARE(prompter.errors, QStringList({"database is locked", "boom"}));
    }

    // Builds the about dialog with no parent and checks that it is modal, that the product label
    // starts with the product name and that the about text contains the word for reporting.
    void aboutWindowNamesTheProductAndWhereToReport() {
        AboutWindow about(nullptr);
        QVERIFY(about.isModal());
        QVERIFY(about.findChild<QLabel*>("lbl_product")->text().startsWith("Bramel"));
        QVERIFY(about.findChild<QLabel*>("lbl_about")->text().contains("报告"));
    }

private:
    // Reports a failed Status with its message through QVERIFY2.
    static void ASSERT_OK(const Status& s) { QVERIFY2(s.ok(), s.message().c_str()); }
};

// QTEST_MAIN creates the QApplication these widget tests need, and the .moc include is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_guitest.moc"
