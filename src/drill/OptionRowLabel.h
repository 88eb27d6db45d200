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
    // Fits the height to the text at the current width.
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

    int tag_;
    QLabel* mark_;
    // The left button went down as the second press of a double-click.
    bool doubleClickPress_ = false;
};

}  // namespace bramel
