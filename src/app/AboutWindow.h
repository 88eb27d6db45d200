#pragma once
#include <QDialog>

namespace bramel {

// "关于": product name, version, what it does and where to report a problem.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent);
};

}  // namespace bramel
