#pragma once
// Watches a widget (install it as its event filter) for its first frame.
#include <QEvent>
#include <QObject>

namespace bramel::bench {

struct PaintSeen : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace bramel::bench
