#pragma once
// One option row of the drill panel (`A` to `F`): a word-wrapping label that paints
// its own background and reports clicks. A double-click is one click: its second
// release must not answer the question that the first one moved on to.
#include <QLabel>

namespace bramel {

class OptionRowLabel : public QLabel {
    Q_OBJECT
public:
    OptionRowLabel(const QString& letter, int tag, QWidget* parent);
    int tag() const { return tag_; }
    void setBackground(const QColor& color);
    QColor background() const;
    // Fits the height to the text at the current width; measures only when the text,
    // the width, the font or the mark changed since the last fit.
    void fitHeight();
    // A short word at the row's right end, beside the text ("漏选"); empty shows none.
    void setMark(const QString& mark);
    QString mark() const;

signals:
    void clicked(int tag);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void placeMark();

    // What the last fit measured: laying out a row's text is the dearest part of
    // showing a question, and a judgement repaints rows without changing them.
    struct Fit {
        QString text;
        int width = -1;
        int rightMargin = 0;
        QFont font;
        bool operator==(const Fit&) const = default;
    };

    int tag_;
    QLabel* mark_;
    Fit fitted_;
    // The left button went down as the second press of a double-click.
    bool doubleClickPress_ = false;
};

}  // namespace bramel
