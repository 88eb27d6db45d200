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

signals:
    void clicked(int tag);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int tag_;
    // The left button went down as the second press of a double-click.
    bool doubleClickPress_ = false;
};

}  // namespace bramel
