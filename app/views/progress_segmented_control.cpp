#include "app/views/progress_segmented_control.h"

#include "app/layouts/layout_helpers.h"
#include "app/layouts/theme.h"
#include "platform/localized_string.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

ProgressSegmentedControl::ProgressSegmentedControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("status_control"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("status_label"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setFixedWidth(330);
    Theme::follow(label_, [label = label_] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Theme::main_text_color());
        label->setPalette(p);
    });
    start_ = new QToolButton(this);
    start_->setObjectName(QStringLiteral("start_segment"));
    QIcon start = LayoutHelpers::image_named(QStringLiteral("start"));
    start_->setIcon(start.isNull() ? style()->standardIcon(QStyle::SP_MediaPlay) : start);
    start_->setAutoRaise(true);
    start_->setToolTip(platform::localized("Rename"));
    start_->setEnabled(false);
    row->addWidget(label_);
    row->addWidget(start_);
    connect(start_, &QToolButton::clicked, this, [this] {
        selected_segment_ = 1;
        if (click_action_)
            click_action_();
    });
}

void ProgressSegmentedControl::set_start_enabled(bool enabled) {
    start_->setEnabled(enabled);
}

void ProgressSegmentedControl::start_progress() {
    in_progress_ = true;
    update();
}

void ProgressSegmentedControl::increment_by(double amount) {
    progress_ += amount;
    update();
}

void ProgressSegmentedControl::end_progress() {
    in_progress_ = false;
    progress_ = 0;
    max_progress_ = 0;
    update();
}

void ProgressSegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border_color(), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    const double divider = label_->geometry().right() + 1.5;
    painter.drawLine(QPointF(divider, 1), QPointF(divider, height() - 1));
    if (!in_progress_ || !(max_progress_ > 0))
        return;
    const double w = width() * (double(progress_) / double(max_progress_));
    painter.fillRect(QRectF(0, height() - 4, w, 2), palette().color(QPalette::Highlight));
}
