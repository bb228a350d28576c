#include "app/layouts/window_layout.h"

#include <QMainWindow>

QMainWindow* WindowLayout::view() {
    if (!window_) {
        window_ = new QMainWindow();
        window_->setWindowTitle(QStringLiteral("Vantler"));
        window_->resize(1100, 700);
    }
    return window_;
}
