// The boxes the application's Prompter shows, as the user sees them: the program's own
// messages plain, and Qt's standard texts in Chinese once start-up loaded them.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "ui/Prompter.h"
#include "ui/QtTranslations.h"

using namespace bramel;

namespace {

struct BoxSeen {
    bool shown = false;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // texts without their mnemonic
    QString defaultButton;
    int titleRoom = 0;    // the box's width less its title's in the box's font
};

// Runs `show`, which opens a modal message box, and reads the box while it is shown;
// `answer` picks the button to press by its text.
BoxSeen whileShown(const std::function<void()>& show, const QString& answer) {
    BoxSeen seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.titleRoom = box->width() - box->fontMetrics().horizontalAdvance(box->windowTitle());
        QAbstractButton* pressed = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            QString text = b->text();
            text.remove('&');
            text.remove(QRegularExpression("\\(.\\)$"));
            seen.buttons << text;
            if (text == answer) pressed = b;
            if (box->defaultButton() == b) seen.defaultButton = text;
        }
        if (pressed) pressed->click();
        else box->reject();
    });
    // Never left hanging on a box nobody answers.
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    show();
    return seen;
}

}  // namespace

class PrompterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QApplication::setApplicationName("Bramel");
        QVERIFY(installQtTranslations(*qApp));
    }

    void ownMessagesArePlainBoxesWithOneOk() {
        QtPrompter qt;
        Prompter& prompter = qt;
        const BoxSeen seen = whileShown([&] { prompter.inform(nullptr, "已处理！"); }, "确定");
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString("Bramel"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QStringList({"确定"}));
    }

    void standardButtonsReadInChinese() {
        QtPrompter qt;
        Prompter& prompter = qt;
        bool accepted = true;
        BoxSeen seen = whileShown(
            [&] { accepted = prompter.confirm(nullptr, "警告", "删除?", Prompter::Buttons::YesNo, true); }, "否");
        QVERIFY(seen.shown);
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, QStringList({"是", "否"}));
        QCOMPARE(seen.defaultButton, QString("是"));
        QVERIFY(!accepted);

        seen = whileShown(
            [&] { accepted = prompter.confirm(nullptr, "警告", "确认清空题库吗？", Prompter::Buttons::OkCancel, true); },
            "确定");
        QCOMPARE(seen.buttons, QStringList({"确定", "取消"}));
        QVERIFY(accepted);
    }

    void everyBoxIsWideEnoughForItsWholeTitle() {
        QtPrompter qt;
        Prompter& prompter = qt;
        const QString longTitle = "一个比消息本身长得多的标题，窗口管理器不该把它截断";
        const std::function<void()> boxes[] = {
            [&] { prompter.inform(nullptr, "好", longTitle); },
            [&] { prompter.confirm(nullptr, longTitle, "删?", Prompter::Buttons::YesNo, false); },
            [&] { prompter.inform(nullptr, "已更新!"); },
            [&] { prompter.showError(nullptr, "错"); },
        };
        for (const auto& show : boxes) {
            const BoxSeen seen = whileShown(show, "确定");
            QVERIFY(seen.shown);
            // Room for the title bar's icon and buttons beside the whole title.
            QVERIFY2(seen.titleRoom >= 150, qPrintable(seen.title + " " + QString::number(seen.titleRoom)));
        }
    }
};

QTEST_MAIN(PrompterTest)
#include "prompter_guitest.moc"
