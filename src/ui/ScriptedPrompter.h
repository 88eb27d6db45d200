#pragma once
// A Prompter that answers from queues filled by the test and records every message
// shown. An unexpected question gets the cautious answer (Cancel/No, no file).
#include <QStringList>

#include <deque>

#include "ui/Prompter.h"

namespace bramel {

class ScriptedPrompter : public Prompter {
public:
    std::deque<bool> confirmAnswers;
    std::deque<QString> fileAnswers;
    std::deque<QString> filterAnswers;  // the filter chosen with each saved file; none: the first
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<std::optional<QColor>> colorAnswers;

    QStringList informed;   // texts of inform()
    QStringList errors;     // texts of showError()
    QStringList questions;  // "title|text" of confirm()

    void inform(QWidget*, const QString& text, const QString&) override { informed << text; }
    void showError(QWidget*, const QString& text) override { errors << text; }
    bool confirm(QWidget*, const QString& title, const QString& text, Buttons, bool, Look) override {
        questions << title + "|" + text;
        return take(confirmAnswers, false);
    }
    QString openFileName(QWidget*, const QString&, const QString&) override { return take(fileAnswers, QString()); }
    QString saveFileName(QWidget*, const QString&, const QString& filter, const QString&,
                         QString* chosenFilter) override {
        const QString firstFilter = filter.section(";;", 0, 0);
        const QString chosen = take(filterAnswers, firstFilter);
        if (chosenFilter) *chosenFilter = chosen;
        return take(fileAnswers, QString());
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont&, QColor&) override {
        return take(fontAnswers, std::optional<QFont>());
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override {
        return take(colorAnswers, std::optional<QColor>());
    }

private:
    template <typename T>
    static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty()) return fallback;
        T v = queue.front();
        queue.pop_front();
        return v;
    }
};

}  // namespace bramel
