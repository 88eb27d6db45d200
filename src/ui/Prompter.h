#pragma once
// The one way the program asks or tells the user something in a modal box or dialog.
// The application uses QtPrompter; tests use ScriptedPrompter, which answers in code,
// so nothing in a test ever blocks on a modal box.
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace bramel {

class Prompter {
public:
    enum class Buttons { OkCancel, YesNo };
    enum class Look { Warning, Information };
    virtual ~Prompter() = default;

    // A plain message box: no icon, one OK button, titled `title` or the application's name.
    virtual void inform(QWidget* parent, const QString& text, const QString& title = QString()) = 0;
    // The error display's box: the error's text, warning look.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // A question; true for OK or Yes. `defaultAccept` makes OK/Yes the default button.
    // Destructive commands ask with the warning look; plain choices with the information one.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                         bool defaultAccept, Look look = Look::Warning) = 0;
    // Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // `chosenFilter`, when given, receives the entry of `filter` chosen in the dialog.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& suggested = QString(), QString* chosenFilter = nullptr) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, QColor& color) = 0;
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
};

class QtPrompter : public Prompter {
public:
    void inform(QWidget* parent, const QString& text, const QString& title) override;
    void showError(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                 bool defaultAccept, Look look) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& suggested,
                         QString* chosenFilter) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, QColor& color) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
};

}  // namespace bramel
