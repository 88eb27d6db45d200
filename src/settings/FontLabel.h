#pragma once
// A caption shown in the font (and colour) it stands for; a click or a double click,
// as the label is made, asks for a new font. Tag tells where the font goes: 1 to 4 the
// drill window's font carriers, 0 the explanation box, 99 the Word export only.
#include <QLabel>

#include "formats/ini/FontStyle.h"

namespace bramel {

class FontLabel : public QLabel {
    Q_OBJECT
public:
    enum class Trigger { Click, DoubleClick };

    FontLabel(const QString& name, const QString& caption, int tag, Trigger trigger, QWidget* parent);

    int tag() const { return tag_; }
    Trigger trigger() const { return trigger_; }
    FontSpec fontSpec() const;
    // An empty name keeps the label's font name.
    void setFontSpec(const FontSpec& font);
    QColor textColor() const;
    void setFontAndColor(const QFont& font, const QColor& color);

signals:
    void fontRequested(FontLabel* label);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int tag_;
    Trigger trigger_;
};

}  // namespace bramel
