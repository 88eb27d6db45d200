#include "drill/AnswerCard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "drill/CardLayout.h"

namespace bramel {
namespace {

// What the window manager's title bar and frame take of the screen's height.
constexpr int kTitleBarHeight = 40;

}  // namespace

CardCells::CardCells(std::vector<AnswerStatus> statuses, QWidget* parent)
    : QWidget(parent), statuses_(std::move(statuses)) {
    setObjectName("cells");
    const card::CardSize size = card::cardSize(count());
    setFixedSize(card::kCardWidth, size.contentHeight);
    setCursor(Qt::PointingHandCursor);
}

QColor CardCells::cellColor(int n) const {
    switch (statuses_[static_cast<size_t>(n - 1)]) {
    case AnswerStatus::Right: return QColor(0, 255, 0);
    case AnswerStatus::Wrong: return QColor(255, 0, 0);
    case AnswerStatus::None: break;
    }
    return palette().color(QPalette::Button);
}

void CardCells::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A thin edge, so that a cell in the card's own colour still shows as a cell.
    const QPen edge(palette().color(QPalette::Mid));
    const QPen text(palette().color(QPalette::ButtonText));
    // Numbers are placed by their advance, not laid out in a rectangle: a card shows
    // a few hundred of them at once.
    const QFontMetrics metrics = fontMetrics();
    const int baseline = (card::kCellHeight + metrics.ascent() - metrics.descent()) / 2;
    // Only the rows of cells inside the exposed area.
    const QRect exposed = event->rect();
    const int rowPitch = card::kCellHeight + card::kGap;
    const int firstRow = qMax(0, (exposed.top() - card::kTop) / rowPitch);
    const int lastRow = qMax(0, (exposed.bottom() - card::kTop) / rowPitch);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < card::kPerRow; ++column) {
            const int n = row * card::kPerRow + column + 1;
            if (n > count()) return;
            const card::Rect r = card::cellRect(n);
            const QRect cell(r.left, r.top, r.width, r.height);
            painter.fillRect(cell, cellColor(n));
            painter.setPen(edge);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(text);
            const QString number = QString::number(n);
            painter.drawText(r.left + (r.width - metrics.horizontalAdvance(number)) / 2, r.top + baseline, number);
        }
    }
}

void CardCells::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        if (const int n = card::cellAt(at.x(), at.y(), count()); n > 0) emit pnlClick(n);
    QWidget::mouseReleaseEvent(event);
}

Tfrm_Card::Tfrm_Card(std::vector<AnswerStatus> statuses, std::function<void(int)> jump, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      jump_(std::move(jump)) {
    setObjectName("frm_Card");
    setWindowTitle("答题卡");
    setModal(true);
    // A card higher than the screen cannot be moved to see its lower rows: it scrolls.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() - kTitleBarHeight : card::kMaxCardHeight;
    const card::CardSize size = card::cardSize(static_cast<int>(statuses.size()), room);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(size.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    cells_ = new CardCells(std::move(statuses), scroll);
    scroll->setWidget(cells_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    connect(cells_, &CardCells::pnlClick, this, &Tfrm_Card::pnlClick);

    setFixedSize(card::kCardWidth, size.height);
    if (parent) {
        const QWidget* main = parent->window();
        move(main->geometry().center() - rect().center());
    }
}

void Tfrm_Card::pnlClick(int n) {
    jump_(n);
    accept();
}

}  // namespace bramel
