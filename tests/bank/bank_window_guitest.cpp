/*
 * Drives the bank window Tfrm_grid through Qt Test. Harness joins a bank fixture, a scripted
 * prompter, display settings and the window. The prompter holds the answers to confirmations and
 * file dialogs in advance and records every question, default button, message and error. Dialogs
 * opened modally by the window are handled by whenOpen, which queues code to run inside the
 * dialog's own event loop, because the call that opens the dialog does not return until it closes.
 * The cases check the grid's filtering and paging, the delete and clear commands, the import
 * preview and its writing modes, header sorting and the edit dialog, reading results both from the
 * grid and from the database.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

#include "app/MainWindow.h"
#include "bank/BankGridModel.h"
#include "bank/BankWindow.h"
#include "bank/ImportPreviewDialog.h"
#include "bank/ImportPreviewModel.h"
#include "bank/QuestionEditDialog.h"
#include "memory/AnswerHistory.h"
#include "support/BankFixture.h"
#include "ui/AppContext.h"
#include "ui/ScriptedPrompter.h"

using namespace bramel;
using namespace bramel::test;

namespace {

// A bank, a scripted prompter and the bank window over them.
struct Harness {
    BankFixture bank;
    ScriptedPrompter prompter;
    ErrorDisplay errors{prompter};
    // Built after the bank, the prompter and errors, since members are built in declaration order
    // and the context refers to all three.
    AppContext context{*bank.db, bank.ini, prompter, errors};
    DisplaySettings settings;
    // Held by pointer so that open can build the window after a case has filled the bank or
    // changed the settings.
    std::unique_ptr<Tfrm_grid> window;

    void open() { window = std::make_unique<Tfrm_grid>(context, settings, nullptr); }
    // Counts through the view's own model, so the check covers what GridMain shows.
    int rows() const { return window->GridMain->model()->rowCount(); }
    QStringList stems() const {
        QStringList out;
        for (int r = 0; r < rows(); ++r) out << window->model()->index(r, BankGridModel::col_tm).data().toString();
        return out;
    }
    void sql(const char* text) {
        if (Status s = bank.db->execute(text); !s) QFAIL(s.message().c_str());
    }
    // Renders every row as id/type/A/favourite and mark/status/option count, joined by ";", with
    // NULLs written "~". After fillMaintained, q1 reads "1/1/A.甲乙丙/11/1/~".
    QString snapshot() {
        auto v = bank.db->scalar(
            "select group_concat(id||'/'||题型||'/'||coalesce(A,'~')||'/'||收藏||标记||'/'||coalesce(答题状态,'~')"
            "||'/'||coalesce(全选数量,'~'), ';') from t");
        // On a query error the message is returned instead, so any comparison with an earlier
        // snapshot fails.
        return v ? QString::fromStdString(v->toText()) : QString::fromStdString(v.message());
    }
    // Three questions with flags, drill records and option prefixes; q2 is an essay.
    void fillMaintained() {
        bank.add({"一", 1, "q1", {"A.甲乙丙", "B.乙", "C.丙", "D.丁"}, "ABCD", ""});
        bank.add({"一", 3, "q2", {}, "答", ""});
        bank.add({"二", 0, "q3", {"A.x", "B.y", "C.z"}, "A", ""});
        // Only q1 and q2 get flags, a drill status and an input; q3 keeps NULL status and no
        // flags.
        sql("update t set 收藏=1,标记=1,答题状态=1,输入='AB' where id<3");
    }
    // A CSV workbook: a header row, then `rows` as they stand.
    std::string workbook(const std::string& name, const std::string& rows, const std::string& separator = "") {
        const std::string path = bank.dir.file(name);
        // The header names ten columns and ends with empty cells, the last of which holds the
        // separator. The option-split case passes "|" there.
        writeFile(path, "纲要,题干,答案,解析,A,B,C,D,E,F,," + separator + "\n" + rows);
        return path;
    }
    // Runs `act` on the modal dialog of type D once it is open (for the preview: once
    // its file is read), from inside its event loop; `act` ends it.
    template <typename D>
    void whenOpen(std::function<void(D&)> act) {
        // Queued with a zero delay, the lambda runs once the modal dialog's event loop is running;
        // `act` must close the dialog, or the call that opened it never returns.
        QTimer::singleShot(0, [act] {
            D* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) dialog = d;
            if (!dialog) return;
            // For the import preview, waits up to 60 seconds, handling events in 20 ms slices,
            // until the file has been read, so `act` sees the full preview.
            if constexpr (std::is_same_v<D, Tfrm_imp>) {
                QElapsedTimer clock;
                clock.start();
                while (dialog->reading() && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            act(*dialog);
        });
    }
    void trigger(const QString& name) {
        // Buttons are looked up first and menu actions second, so one name serves for both kinds
        // of control.
        if (auto* b = window->findChild<QPushButton*>(name)) b->click();
        else if (auto* a = window->findChild<QAction*>(name)) a->trigger();
        else QFAIL(qPrintable("no control " + name));
    }
};

}  // namespace

class BankWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheGivenControls();
    void filterSearchesSevenFieldsWithQuotesAndWildcards();
    void gridFollowsTheViewThroughALargeBank();
    void commands_data();
    void commands();
    void deleteCurrentRecordTakesTheSelectedRowAndNothingOnAnEmptyGrid();
    void answerHistoryIsClearedOnlyAfterAQuestionNamingItsAnswers();
    void filterStaysAfterCommandsButNotAfterTheOptionStrip();
    void failingCommandIsShownOnceAndLeavesTheGridEmpty();
    void homeButtonOpensAndFreesTheWindowEachTime();
    void importPreviewsThenWritesWhatItShowed_data();
    void importPreviewsThenWritesWhatItShowed();
    void importCancelledInTheFileDialogOrThePreviewChangesNothing();
    void unreadableRowsAreListedAndSkippedOnlyWhenChosen();
    void updateCountsNewChangedAndUnchangedAndKeepsTheRecord();
    void aFileThatIsNoWorkbookIsToldAndNothingChanges();
    void importShowsItsRunningNumberAndTakesNoInputMeanwhile();
    void headerClickSortsTheGridInTheBank();
    void editDialogSavesAFixedTypoAndRefusesAnAnswerNamingAnEmptyOption();
    void addCreatesAQuestionLikeTheCurrentOne();
};

// Checks the window's title, that it opens maximised, the filter placeholder, the column headers
// (all centred), the buttons in creation order, the menus hung on three buttons and each menu's
// entries.
void BankWindowTest::showsTheGivenControls() {
    Harness h;
    h.open();
    Tfrm_grid& w = *h.window;
    QCOMPARE(w.windowTitle(), QString("题库管理"));
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(w.edt1->placeholderText(), QString("输入内容以过滤"));

    QStringList headers;
    for (int c = 0; c < w.model()->columnCount(); ++c) {
        headers << w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(w.model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
    }
    QCOMPARE(headers, QStringList({"题干", "答案", "解析", "A", "B", "C", "D", "E", "F", "收藏", "标记", "类型", "纲要"}));

    QStringList buttons;
    for (auto* b : w.pnl_btns->findChildren<QPushButton*>()) buttons << b->objectName() + "=" + b->text();
    QCOMPARE(buttons, QStringList({"btn_imp_xls=导入", "btn_add=新增", "btn_edit=编辑", "btn_tj=统计", "btn_Clear=清空", "RzMenuButton1=清除",
                                   "btn_Delete=删除", "btn_Exp=导出"}));
    QVERIFY(w.btn_tj->isEnabled());
    QCOMPARE(w.RzMenuButton1->menu(), w.Pm_Clear);
    QCOMPARE(w.btn_Delete->menu(), w.pm_del);
    QCOMPARE(w.btn_Exp->menu(), w.Pm_Exp);

    // Lists a menu with "-" for a separator and " (off)" after a disabled entry; no entry here is
    // expected disabled.
    const auto entries = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QString("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return out;
    };
    QCOMPARE(entries(w.pm_del), QStringList({"当前记录", "问答题"}));
    QCOMPARE(entries(w.Pm_Clear), QStringList({"刷题记录", "收藏", "标记", "选项前导字符", "答题历史"}));
    QCOMPARE(entries(w.Pm_Exp), QStringList({"表格", "导入模板", "-", "仅选项错误判断题", "仅选项正确判断题",
                                             "全选多选题", "更新全选标识"}));
}

// The filter searches the stem, the answer and options A to E: seven fields. The text is used as a
// LIKE pattern with quotes escaped, so "%" and "_" act as wildcards while "'" matches itself.
void BankWindowTest::filterSearchesSevenFieldsWithQuotesAndWildcards() {
    Harness h;
    h.bank.add({"", 0, "it's a quote", {"a", "b", "c"}, "A", ""});
    h.bank.add({"", 0, "50% off", {"a", "b", "c"}, "A", ""});
    h.bank.add({"", 1, "in option E", {"a", "b", "c", "d", "needle-e"}, "AB", ""});
    h.bank.add({"", 1, "in option F", {"a", "b", "c", "d", "e", "needle-f"}, "AB", ""});
    h.bank.add({"needle-gy", 3, "in outline", {}, "x", "needle-jx"});
    h.bank.add({"", 2, "in answer", {}, "needle-da", ""});
    h.bank.add({"", 7, "type without a name", {}, "x", ""});  // no tmlx row: never listed
    h.open();
    // Six of the seven questions are listed, because the type 7 question has no type name.
    QCOMPARE(h.rows(), 6);
    QCOMPARE(h.window->lbl_count->text(), QString("6"));
    // The type column shows a name, not the stored number.
    QCOMPARE(h.window->model()->index(0, BankGridModel::col_type).data().toString(), QString("单选"));

    struct Case { const char* text; QStringList stems; };
    const Case cases[] = {
        {"'", {"it's a quote"}},
        {"it's", {"it's a quote"}},
        {"50%", {"50% off"}},
        {"%", {"it's a quote", "50% off", "in option E", "in option F", "in outline", "in answer"}},
        {"i_'s", {"it's a quote"}},
        {"needle", {"in option E", "in answer"}},  // F, 解析 and 纲要 are not searched
        {"needle-jx", {}},
        {"type without", {}},
        {"", {"it's a quote", "50% off", "in option E", "in option F", "in outline", "in answer"}},
    };
    for (const auto& c : cases) {
        h.window->edt1->setText(c.text);
        QCOMPARE(h.stems(), c.stems);
        QCOMPARE(h.window->lbl_count->text(), QString::number(c.stems.size()));
    }
    h.window->edt1->clear();
    // Typing the text a key at a time filters after each key; the pattern with a lone quote along
    // the way must not raise an error.
    QTest::keyClicks(h.window->edt1, "it's");
    QCOMPARE(h.stems(), QStringList({"it's a quote"}));
    QVERIFY(h.prompter.errors.isEmpty());
}

// Loads 1000 questions in one transaction, deletes id 999 to leave a gap, and reads rows in the
// order a view would, to check that each row maps to the right id.
void BankWindowTest::gridFollowsTheViewThroughALargeBank() {
    Harness h;
    {
        auto tx = Transaction::begin(*h.bank.db);
        QVERIFY(tx);
        for (int i = 1; i <= 1000; ++i)
            h.bank.add({"", i % 4, (i % 3 == 0 ? "三 " : "") + std::to_string(i), {"a", "b", "c"}, "A", ""});
        h.sql("delete from t where id=999");  // a gap in the ids
        QVERIFY(tx.value()->commit());
    }
    h.open();
    BankGridModel& model = *h.window->model();
    struct Case { const char* filter; int count; std::vector<std::pair<int, int>> rowAndStem; };
    // Rows visited as a view would: the first screen, across a page, a jump, back.
    const Case cases[] = {
        {"", 999, {{0, 1}, {63, 64}, {64, 65}, {500, 501}, {998, 1000}, {997, 998}}},
        {"三", 332, {{0, 3}, {100, 303}, {331, 996}, {330, 993}, {200, 603}}},
    };
    for (const auto& c : cases) {
        h.window->edt1->setText(c.filter);
        QCOMPARE(model.rowCount(), c.count);
        for (auto [row, stem] : c.rowAndStem) {
            const QString shown = model.index(row, BankGridModel::col_tm).data().toString();
            // Only the number after the last space is compared, which drops the prefix.
            QCOMPARE(shown.split(' ').last(), QString::number(stem));
            QCOMPARE(model.idAt(row), std::int64_t(stem));
        }
        // Asking for the id one row past the end gives 0.
        QCOMPARE(model.idAt(c.count), std::int64_t(0));
    }
    QVERIFY(h.prompter.errors.isEmpty());
}

void BankWindowTest::commands_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("answer");
    // Questions are written "title|text", as the prompter records them.
    QTest::addColumn<QString>("question");  // empty: runs without asking
    QTest::addColumn<bool>("changesBank");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsAfter");

    QTest::newRow("清空 OK") << "btn_Clear" << true << "警告|确认清空题库吗？" << true << "" << 0;
    QTest::newRow("清空 Cancel") << "btn_Clear" << false << "警告|确认清空题库吗？" << false << "" << 3;
    QTest::newRow("当前记录 OK") << "n_delCur" << true << "警告|删除？" << true << "" << 2;
    QTest::newRow("当前记录 Cancel") << "n_delCur" << false << "警告|删除？" << false << "" << 3;
    QTest::newRow("问答题 OK") << "del_type3" << true << "警告|删除全部问答题？" << true << "" << 2;
    QTest::newRow("问答题 Cancel") << "del_type3" << false << "警告|删除全部问答题？" << false << "" << 3;
    QTest::newRow("刷题记录 Yes") << "N1" << true << "警告|将清除 2 道题的刷题记录，确认？" << true << "" << 3;
    QTest::newRow("刷题记录 No") << "N1" << false << "警告|将清除 2 道题的刷题记录，确认？" << false << "" << 3;
    QTest::newRow("收藏 Yes") << "N2" << true << "警告|将清除 2 道题的收藏，确认？" << true << "" << 3;
    QTest::newRow("收藏 No") << "N2" << false << "警告|将清除 2 道题的收藏，确认？" << false << "" << 3;
    QTest::newRow("标记 Yes") << "N3" << true << "警告|将清除 2 道题的标记，确认？" << true << "" << 3;
    QTest::newRow("标记 No") << "N3" << false << "警告|将清除 2 道题的标记，确认？" << false << "" << 3;
    QTest::newRow("选项前导字符 OK") << "N4" << true << "警告|将删除A-F选项字段前两个字符，确认？" << true
                                    << "已处理！" << 3;
    QTest::newRow("选项前导字符 Cancel") << "N4" << false << "警告|将删除A-F选项字段前两个字符，确认？" << false
                                        << "" << 3;
    // Updating the option counts asks nothing, changes the bank and reports that it is done.
    QTest::newRow("更新全选标识") << "N_UpdateABCDEF" << false << "" << true << "已更新!" << 3;
}

// Triggers one control against the three-question bank with the scripted answer. It then checks
// the question asked, whether the snapshot changed, any message shown, and the row count in both
// the grid and the label.
void BankWindowTest::commands() {
    QFETCH(QString, control);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(bool, changesBank);
    QFETCH(QString, message);
    QFETCH(int, rowsAfter);

    Harness h;
    h.fillMaintained();
    h.open();
    const QString before = h.snapshot();
    // The confirmation gets one scripted answer; true stands for the accepting button.
    h.prompter.confirmAnswers = {answer};
    h.trigger(control);

    QCOMPARE(h.prompter.questions, question.isEmpty() ? QStringList() : QStringList{question});
    // Clearing asks with No the default; the older questions with OK.
    if (!question.isEmpty())
        QCOMPARE(h.prompter.defaults, QStringList{question.contains("将清除") ? "否" : "确定"});
    // Only the direction is checked: whether the snapshot differs from before.
    QCOMPARE(h.snapshot() != before, changesBank);
    QCOMPARE(h.prompter.informed, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(h.rows(), rowsAfter);
    QCOMPARE(h.window->lbl_count->text(), QString::number(rowsAfter));
    QVERIFY(h.prompter.errors.isEmpty());
}

// Records two answers for q1 and one for q3, so the question names 3. Refusing leaves all three in
// place. Accepting removes them and empties 记忆状态, while the questions and their drill records stay
// as they were.
void BankWindowTest::answerHistoryIsClearedOnlyAfterAQuestionNamingItsAnswers() {
    Harness h;
    h.fillMaintained();
    for (std::int64_t id : {1, 1, 3}) {
        memory::JudgedAnswer a;
        a.questionId = id;
        QVERIFY(memory::recordAnswer(*h.bank.db, a));
    }
    h.open();
    const QString before = h.snapshot();
    const QString question = "警告|清除全部 3 条答题历史及由此得出的记忆状态？题目与刷题记录不受影响。";
    h.prompter.confirmAnswers = {false};
    h.trigger("N5");
    QCOMPARE(h.prompter.questions, QStringList{question});
    QCOMPARE(memory::answerCount(*h.bank.db).value(), std::int64_t(3));

    h.prompter.confirmAnswers = {true};
    h.trigger("N5");
    QCOMPARE(memory::answerCount(*h.bank.db).value(), std::int64_t(0));
    QCOMPARE(h.bank.db->scalar("select count(*) from 记忆状态")->toInt(), std::int64_t(0));
    QCOMPARE(h.snapshot(), before);  // the questions and their drill record stay
    QVERIFY(h.prompter.errors.isEmpty());
}

void BankWindowTest::deleteCurrentRecordTakesTheSelectedRowAndNothingOnAnEmptyGrid() {
    Harness h;
    h.fillMaintained();
    h.open();
    // Any column of the row selects it, so making q3's answer cell current makes q3 the one
    // deleted.
    h.window->GridMain->setCurrentIndex(h.window->model()->index(2, BankGridModel::col_da));
    h.prompter.confirmAnswers = {true};
    h.trigger("n_delCur");
    QCOMPARE(h.stems(), QStringList({"q1", "q2"}));
    QCOMPARE(h.bank.db->scalar("select count(*) from t where 题干='q3'")->toInt(), 0);

    // Once the filter hides every row there is no current row, so the command asks nothing and
    // deletes nothing.
    h.window->edt1->setText("nothing like this");
    QCOMPARE(h.rows(), 0);
    h.prompter.questions.clear();
    h.prompter.confirmAnswers = {true};
    h.trigger("n_delCur");
    QVERIFY(h.prompter.questions.isEmpty());
    QCOMPARE(h.bank.db->scalar("select count(*) from t")->toInt(), 2);
}

// Deleting essays keeps the filter applied. Stripping option prefixes reloads the grid unfiltered,
// even though the filter box still holds its text.
void BankWindowTest::filterStaysAfterCommandsButNotAfterTheOptionStrip() {
    Harness h;
    h.fillMaintained();
    h.bank.add({"三", 3, "essay with 甲", {}, "x", ""});
    h.open();
    h.window->edt1->setText("甲");
    QCOMPARE(h.stems(), QStringList({"q1", "essay with 甲"}));

    h.prompter.confirmAnswers = {true};
    h.trigger("del_type3");  // deletes every essay, shown or not; the filter stays
    QCOMPARE(h.stems(), QStringList({"q1"}));
    QCOMPARE(h.bank.db->scalar("select count(*) from t")->toInt(), 2);

    h.prompter.confirmAnswers = {true};
    h.trigger("N4");
    // After stripping, every remaining row is listed again, and q1's option A now reads "甲乙丙".
    QCOMPARE(h.stems(), QStringList({"q1", "q3"}));
    QCOMPARE(h.window->edt1->text(), QString("甲"));
    // Setting the filter again applies it to the stripped text.
    h.window->edt1->setText("甲乙");
    QCOMPARE(h.stems(), QStringList({"q1"}));
}

void BankWindowTest::failingCommandIsShownOnceAndLeavesTheGridEmpty() {
    Harness h;
    h.fillMaintained();
    h.open();
    // With the table renamed, the clear command fails inside SQLite.
    h.sql("alter table t rename to t_away");
    h.prompter.confirmAnswers = {true};
    h.trigger("btn_Clear");
    // The failure is shown exactly once, with SQLite's wording, and the grid and label are
    // emptied.
    QCOMPARE(h.prompter.errors.size(), 1);
    QVERIFY2(h.prompter.errors[0].contains("no such table"), qPrintable(h.prompter.errors[0]));
    QCOMPARE(h.rows(), 0);
    QCOMPARE(h.window->lbl_count->text(), QString("0"));

    h.sql("alter table t_away rename to t");
    // After the table is restored, a filter matching every stem reloads all three rows and adds no
    // error.
    h.window->edt1->setText("q");
    QCOMPARE(h.rows(), 3);
    QCOMPARE(h.prompter.errors.size(), 1);
}

// Each click on the home window's bank button opens a new modal grid. The queued lambda records
// what that grid shows, sets a filter and closes it, and afterwards no Tfrm_grid is left among the
// main window's children.
void BankWindowTest::homeButtonOpensAndFreesTheWindowEachTime() {
    Harness h;
    h.fillMaintained();
    TfrmMain main(h.context);
    QVERIFY(main.btn_tk->isEnabled());
    for (int run = 0; run < 2; ++run) {
        QString seen;
        QTimer::singleShot(0, [&seen] {
            // The grid is found as the active modal widget, because it is running its own event
            // loop when the lambda fires.
            auto* grid = qobject_cast<Tfrm_grid*>(QApplication::activeModalWidget());
            if (!grid) return;
            seen = grid->windowTitle() + "/" + grid->lbl_count->text();
            grid->edt1->setText("q1");  // state of this run that the next must not see
            grid->reject();
        });
        main.btn_tk->click();
        // The second run also counts 3 rows, so the filter set in the first run did not survive.
        QCOMPARE(seen, QString("题库管理/3"));
        QVERIFY(main.findChildren<Tfrm_grid*>().isEmpty());
    }
}

void BankWindowTest::importPreviewsThenWritesWhatItShowed_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("stems");
    QTest::newRow("emptying first: the old questions go") << "rb_replace" << QStringList({"导入单选", "导入判断"});
    QTest::newRow("appended") << "rb_append" << QStringList({"q1", "q2", "q3", "导入单选", "导入判断"});
}

// Imports a two-row CSV through the preview in the given mode. The grid must end with exactly the
// stems the mode implies, and the preview must have shown what was then written.
void BankWindowTest::importPreviewsThenWritesWhatItShowed() {
    QFETCH(QString, mode);
    QFETCH(QStringList, stems);
    Harness h;
    h.fillMaintained();
    // The configured word for a right judgement is what the preview shows in place of the "对" in
    // the file.
    h.settings.rightWord = "正确";
    h.open();
    // The single-choice row names answer E but fills only options A to D, so it carries a warning.
    // The judgement row has no options.
    const std::string path = h.workbook("bank.csv", "第一章,导入单选,E,,甲,乙,丙,丁\n第一章,导入判断,对,,,,,\n");
    h.prompter.fileAnswers = {QString::fromStdString(path)};
    QStringList shown;
    h.whenOpen<Tfrm_imp>([&](Tfrm_imp& preview) {
        const QAbstractItemModel* m = preview.GridPreview->model();
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, ImportPreviewModel::col_pos).data().toString() + " " +
                         m->index(r, ImportPreviewModel::col_type).data().toString() + " " +
                         m->index(r, ImportPreviewModel::col_da).data().toString() + " " +
                         m->index(r, ImportPreviewModel::col_warn).data().toString();
        // The summary and the OK button's enabled state (1 for enabled) are recorded too.
        shown << preview.lbl_summary->text() << QString::number(preview.btn_ok->isEnabled());
        preview.findChild<QRadioButton*>(mode)->click();
        preview.btn_ok->click();
    });
    // Blocks until the queued lambda clicks OK, the import finishes and the preview closes.
    h.trigger("btn_imp_xls");

    QCOMPARE(shown, QStringList({"2 单选 E 答案中的 E 指向空选项", "3 判断 正确 ", "2 条可导入，1 条警告", "1"}));
    QVERIFY(h.prompter.questions.isEmpty());  // the preview asks what the question box asked
    QCOMPARE(h.prompter.informed, QStringList({"已成功导入 2 条记录！"}));
    QCOMPARE(h.stems(), stems);
    QCOMPARE(h.window->lbl_count->text(), QString::number(stems.size()));
    QCOMPARE(h.window->windowTitle(), QString("题库管理"));
    // After the import the filter box takes input again and the title is back to its fixed text.
    QVERIFY(h.window->edt1->isEnabled());
    QVERIFY(h.prompter.errors.isEmpty());
}

// The import is cancelled twice, first in the file dialog and then in the preview after choosing
// replace; neither cancellation writes to the bank or shows a message.
void BankWindowTest::importCancelledInTheFileDialogOrThePreviewChangesNothing() {
    Harness h;
    h.fillMaintained();
    h.open();
    const QString before = h.snapshot();
    // No file answer is scripted, so the file dialog comes back empty.
    h.trigger("btn_imp_xls");  // no file chosen
    QCOMPARE(h.snapshot(), before);

    h.prompter.fileAnswers = {QString::fromStdString(h.workbook("bank.csv", "一,新题,对,,,,,\n"))};
    bool previewed = false;
    h.whenOpen<Tfrm_imp>([&](Tfrm_imp& preview) {
        previewed = true;
        preview.rb_replace->click();
        preview.btn_cancel->click();
    });
    h.trigger("btn_imp_xls");
    QVERIFY(previewed);
    QCOMPARE(h.snapshot(), before);
    QCOMPARE(h.rows(), 3);
    QVERIFY(h.prompter.informed.isEmpty());
    // The files the import reads come first; the bank is not among them.
    // Once for the dialog cancelled, once for the preview cancelled.
    QCOMPARE(h.prompter.openFilters,
             QStringList(2, "题库文件 (*.xlsx *.xls *.ods *.csv *.tsv *.txt *.docx *.odt *.doc);;所有文件 (*)"));
}

// Runs once cancelling and once choosing to skip. In both runs the preview must list the bad row
// by its sheet row and keep OK disabled until skipping is chosen.
void BankWindowTest::unreadableRowsAreListedAndSkippedOnlyWhenChosen() {
    for (const bool skip : {false, true}) {
        Harness h;
        h.fillMaintained();
        h.open();
        const QString before = h.snapshot();
        // Seven option pieces on sheet row 3.
        const std::string path =
            h.workbook("bad.csv", "一,好,A,,a|b|c,,,\n一,坏,A,,1|2|3|4|5|6|7,,,\n一,也好,B,,a|b,,,\n", "|");
        h.prompter.fileAnswers = {QString::fromStdString(path)};
        QStringList shown;
        h.whenOpen<Tfrm_imp>([&](Tfrm_imp& preview) {
            shown << preview.lst_bad->item(0)->text().section("：", 0, 0) << preview.chk_skip->text()
                  << QString::number(preview.btn_ok->isEnabled()) << preview.lbl_summary->text();
            // Without skipping, the preview is cancelled and the bank must match its earlier
            // snapshot.
            if (!skip) return preview.btn_cancel->click();
            preview.chk_skip->click();
            QVERIFY(preview.btn_ok->isEnabled());
            preview.btn_ok->click();
        });
        h.trigger("btn_imp_xls");
        QCOMPARE(shown, QStringList({"第3行", "跳过 1 道无法识别的题目", "0", "2 条可导入，0 条警告，1 道无法识别"}));
        if (skip) {
            // When skipped, the two readable rows are appended after the existing questions.
            QCOMPARE(h.stems(), QStringList({"q1", "q2", "q3", "好", "也好"}));
        } else {
            QCOMPARE(h.snapshot(), before);
        }
    }
}

// The update mode compares the file with the bank: q1 with a changed answer, q2 unchanged and a
// new q9. It checks the counts, the message and the stored rows.
void BankWindowTest::updateCountsNewChangedAndUnchangedAndKeepsTheRecord() {
    Harness h;
    h.fillMaintained();  // q1 and q2 answered wrongly, favourites and marked
    h.open();
    const std::string path = h.workbook("again.csv", "一,q1,ABC,,A.甲乙丙,B.乙,C.丙,D.丁\n一,q2,答,,,,,\n一,q9,对,,,,,\n");
    h.prompter.fileAnswers = {QString::fromStdString(path)};
    QStringList counts;
    h.whenOpen<Tfrm_imp>([&](Tfrm_imp& preview) {
        preview.rb_update->click();
        // The click returns before the bank is read: the counts come from another thread.
        counts << preview.lbl_update->text();
        QElapsedTimer clock;
        clock.start();
        while (preview.lbl_update->text() == counts[0] && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        counts << preview.lbl_update->text();
        preview.rb_append->click();
        // Going back to update shows the counts at once, without waiting again.
        preview.rb_update->click();  // worked out once
        counts << preview.lbl_update->text();
        preview.btn_ok->click();
    });
    h.trigger("btn_imp_xls");
    QCOMPARE(counts, QStringList({"正在与题库比对…", "新增 1 条，修改 1 条，不变 1 条", "新增 1 条，修改 1 条，不变 1 条"}));
    QCOMPARE(h.prompter.informed, QStringList({"已成功导入 2 条记录！（新增 1 条，更新 1 条，1 条未变）"}));
    const auto rows = h.bank.db->rows("select id,答案,收藏,标记,coalesce(答题状态,'-') from t order by id");
    QVERIFY(rows);
    QStringList got;
    for (const auto& r : *rows)
        got << QString::fromStdString(r[0].toText() + " " + r[1].toText() + " " + r[2].toText() + r[3].toText() + " " + r[4].toText());
    // q1's changed answer clears its drill status but keeps both flags, q2 keeps its status, q3 is
    // untouched, and q9 is added as id 4.
    QCOMPARE(got, QStringList({"1 ABC 11 -", "2 答 11 1", "3 A 00 -", "4 对 00 -"}));
}

void BankWindowTest::aFileThatIsNoWorkbookIsToldAndNothingChanges() {
    Harness h;
    h.fillMaintained();
    h.open();
    const QString before = h.snapshot();
    const std::string path = h.bank.dir.file("notes.xlsx");
    // A .xlsx file that is not a zip archive cannot be read. A message is shown, and the bank
    // stays as it was.
    writeFile(path, "no zip at all");
    h.prompter.fileAnswers = {QString::fromStdString(path)};
    h.trigger("btn_imp_xls");
    QCOMPARE(h.prompter.informed.size(), 1);
    QVERIFY2(h.prompter.informed[0].startsWith("在导入到第0行时发生错误，请检查!！\n无法读取文件："),
             qPrintable(h.prompter.informed[0]));
    QCOMPARE(h.snapshot(), before);
}

// Imports 250 rows while a zero-interval timer samples the window. The title must show the running
// count with the filter box disabled and the progress bar visible, and both must be restored
// afterwards.
void BankWindowTest::importShowsItsRunningNumberAndTakesNoInputMeanwhile() {
    Harness h;
    h.open();
    std::string rows;
    for (int i = 1; i <= 250; ++i) rows += "一,题" + std::to_string(i) + ",对,,,,,\n";
    const std::string path = h.workbook("long.csv", rows);
    h.prompter.fileAnswers = {QString::fromStdString(path)};
    h.whenOpen<Tfrm_imp>([](Tfrm_imp& preview) { preview.btn_ok->click(); });
    QStringList seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        seen << h.window->windowTitle() + (h.window->edt1->isEnabled() ? " input" : " busy") +
                    (h.window->pb_import->isVisible() ? " bar" : "");
    });
    // The window is shown so that the progress bar's isVisible can become true.
    h.window->show();
    // A zero interval makes the timer fire whenever the import hands control back to the event
    // loop.
    watcher.start(0);
    h.trigger("btn_imp_xls");
    watcher.stop();
    // Only two of the running numbers are required, since the timer may not catch each one.
    QVERIFY2(seen.contains("100 busy bar") && seen.contains("200 busy bar"), qPrintable(seen.join(", ")));
    QCOMPARE(h.rows(), 250);
    QVERIFY(h.window->edt1->isEnabled());
    QVERIFY(!h.window->pb_import->isVisible());
}

void BankWindowTest::headerClickSortsTheGridInTheBank() {
    Harness h;
    // Four essays whose stems sort in a known order, two of them equal, so ties can be seen.
    for (const char* stem : {"乙", "甲", "丙", "甲"}) h.bank.add({"一", 3, stem, {}, std::string("答") + stem, ""});
    h.open();
    QHeaderView* header = h.window->GridMain->horizontalHeader();
    const auto ids = [&] {
        QStringList out;
        for (int r = 0; r < h.rows(); ++r) out << QString::number(h.window->model()->idAt(r));
        return out;
    };
    QCOMPARE(ids(), QStringList({"1", "2", "3", "4"}));
    // Clicks 5 pixels into the stem column's header section.
    const int x = header->sectionViewportPosition(BankGridModel::col_tm) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(ids(), QStringList({"3", "1", "2", "4"}));  // 丙 乙 甲 甲 by code point, ties by id
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    // The second click sorts in descending order, and equal stems still follow id order: 2 before
    // 4.
    QCOMPARE(ids(), QStringList({"2", "4", "1", "3"}));
    h.window->edt1->setText("甲");  // the order holds under a filter
    QCOMPARE(ids(), QStringList({"2", "4"}));
    // The third click restores import order; under this filter it looks the same, because both
    // rows have the same stem.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(ids(), QStringList({"2", "4"}));
    h.window->edt1->clear();
    // Clearing the filter shows all four rows in import order, which confirms the third click.
    QCOMPARE(ids(), QStringList({"1", "2", "3", "4"}));  // the third click: the order of import
    QVERIFY(h.prompter.errors.isEmpty());
}

// Opens the editor on q1. Saving an answer that names the empty option E is refused with a message
// while the dialog stays open. Saving again with the original answer stores the corrected stem and
// keeps the drill status and favourite.
void BankWindowTest::editDialogSavesAFixedTypoAndRefusesAnAnswerNamingAnEmptyOption() {
    Harness h;
    h.fillMaintained();  // q1: multiple choice ABCD, answered wrongly
    h.open();
    h.window->GridMain->setCurrentIndex(h.window->model()->index(0, BankGridModel::col_tm));
    QStringList seen;
    h.whenOpen<Tfrm_edit>([&](Tfrm_edit& edit) {
        seen << edit.windowTitle() << edit.mmo_tm->toPlainText() << edit.edt_da->text() << edit.edt_options[3]->text();
        edit.mmo_tm->setPlainText("q1 fixed");
        edit.edt_da->setText("ABE");
        edit.btn_save->click();  // refused: E is empty; the dialog stays
        // "1" records that the dialog is still visible after the refused save.
        seen << QString::number(edit.isVisible());
        edit.edt_da->setText("ABCD");
        edit.btn_save->click();
    });
    h.trigger("btn_edit");
    QCOMPARE(seen, QStringList({"编辑题目", "q1", "ABCD", "D.丁", "1"}));
    QCOMPARE(h.prompter.informed, QStringList({"无法保存：答案中的 E 指向空选项"}));
    QCOMPARE(h.stems(), QStringList({"q1 fixed", "q2", "q3"}));
    // The answer stayed: so did the record.
    QCOMPARE(h.bank.db->scalar("select 答题状态||收藏 from t where id=1")->toText(), std::string("11"));

    // A double-click opens the row's question; a changed answer clears its status.
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // The second edit changes the answer to lower-case "ab", which is stored upper-cased and
    // clears the drill status, while the favourite stays.
    h.whenOpen<Tfrm_edit>([&](Tfrm_edit& edit) {
        edit.edt_da->setText("ab");
        edit.btn_save->click();
    });
    const QRect cell = h.window->GridMain->visualRect(h.window->model()->index(0, BankGridModel::col_da));
    // A press comes before the double-click, as it would from a real mouse.
    QTest::mousePress(h.window->GridMain->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(h.window->GridMain->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(h.bank.db->scalar("select 答案||'/'||coalesce(答题状态,'-')||收藏 from t where id=1")->toText(),
             std::string("AB/-1"));
    // The grid shows the new answer without being reopened.
    QCOMPARE(h.window->model()->index(0, BankGridModel::col_da).data().toString(), QString("AB"));
}

// With q3 current, adding opens an empty dialog that copies its type and outline. The lower-case
// answer is stored upper-cased, and the option left blank stays NULL.
void BankWindowTest::addCreatesAQuestionLikeTheCurrentOne() {
    Harness h;
    h.fillMaintained();
    h.open();
    h.window->GridMain->setCurrentIndex(h.window->model()->index(2, BankGridModel::col_tm));  // q3: 二, single choice
    QStringList seen;
    h.whenOpen<Tfrm_edit>([&](Tfrm_edit& edit) {
        seen << edit.windowTitle() << edit.cbb_type->currentText() << edit.edt_gy->text() << edit.mmo_tm->toPlainText();
        edit.mmo_tm->setPlainText("新题");
        edit.edt_options[0]->setText("甲");
        edit.edt_options[1]->setText("乙");
        edit.edt_da->setText("b");
        edit.btn_save->click();
    });
    h.trigger("btn_add");
    QCOMPARE(seen, QStringList({"新增题目", "单选", "二", ""}));
    QCOMPARE(h.stems(), QStringList({"q1", "q2", "q3", "新题"}));
    QCOMPARE(h.bank.db->scalar("select 纲要||题型||答案||A||B||coalesce(C,'-') from t where 题干='新题'")->toText(),
             std::string("二0B甲乙-"));
}

QTEST_MAIN(BankWindowTest)
#include "bank_window_guitest.moc"
