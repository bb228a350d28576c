#include "platform/segmented_control.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace platform {

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // A momentary control has the clicked segment selected while its click is handled.
        if (tracking_ == Tracking::Momentary)
            momentary_selected_ = id;
        Q_EMIT clicked(id);
        Q_EMIT selected_segment_changed();
        momentary_selected_ = -1;
    });
}

void SegmentedControl::apply_tracking(QToolButton* b) {
    b->setCheckable(tracking_ == Tracking::SelectOne);
}

void SegmentedControl::set_segment_count(int count) {
    if (count < 0)
        count = 0;
    while (segment_count() < count) {
        auto* b = new QToolButton(this);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        apply_tracking(b);
        group_->addButton(b, segment_count());
        layout_->addWidget(b);
        segments_.push_back(Segment{b, 0});
    }
    while (segment_count() > count) {
        QToolButton* b = segments_.back().button;
        group_->removeButton(b);
        delete b;
        segments_.pop_back();
    }
}

void SegmentedControl::set_label(const QString& label, int for_segment) {
    if (for_segment >= 0 && for_segment < segment_count())
        segments_[for_segment].button->setText(label);
}

QString SegmentedControl::label(int for_segment) const {
    if (for_segment >= 0 && for_segment < segment_count())
        return segments_[for_segment].button->text();
    return QString();
}

void SegmentedControl::set_tag(int tag, int for_segment) {
    if (for_segment >= 0 && for_segment < segment_count())
        segments_[for_segment].tag = tag;
}

int SegmentedControl::tag_for_segment(int segment) const {
    if (segment >= 0 && segment < segment_count())
        return segments_[segment].tag;
    return -1;
}

void SegmentedControl::set_enabled_segment(bool enabled, int for_segment) {
    if (for_segment >= 0 && for_segment < segment_count())
        segments_[for_segment].button->setEnabled(enabled);
}

int SegmentedControl::selected_segment() const {
    if (momentary_selected_ >= 0)
        return momentary_selected_;
    for (int i = 0; i < segment_count(); ++i)
        if (segments_[i].button->isChecked())
            return i;
    return -1;
}

void SegmentedControl::set_selected_segment(int segment) {
    if (segment == selected_segment())
        return;
    if (segment >= 0 && segment < segment_count()) {
        segments_[segment].button->setChecked(true);
    } else if (QAbstractButton* b = group_->checkedButton()) {
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
    Q_EMIT selected_segment_changed();
}

int SegmentedControl::selected_tag() const {
    const int s = selected_segment();
    return s < 0 ? -1 : segments_[s].tag;
}

void SegmentedControl::select_segment_with_tag(int tag) {
    for (int i = 0; i < segment_count(); ++i) {
        if (segments_[i].tag == tag) {
            set_selected_segment(i);
            return;
        }
    }
}

void SegmentedControl::set_tracking(Tracking tracking) {
    tracking_ = tracking;
    for (auto& s : segments_)
        apply_tracking(s.button);
}

QToolButton* SegmentedControl::button(int segment) const {
    if (segment >= 0 && segment < segment_count())
        return segments_[segment].button;
    return nullptr;
}

} // namespace platform
