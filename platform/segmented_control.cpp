/*
 * Lays out tool buttons in a button group whose ids equal the indexes in segments_, which lets
 * group signals be used directly as segment numbers. Clicks, arrow keys, outside toggles and
 * program calls all end in recolouring the buttons and announcing the selection. Two flags keep
 * the toggle handler, the click handler and the setter from announcing the same change twice. A
 * momentary control has uncheckable buttons, so its selection lives in a member while a click is
 * handled.
 */
#include "platform/segmented_control.h"

#include "platform/accessibility.h"
#include "platform/focus_frame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace platform {

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    install_accessibility();
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    group_->setExclusive(true);
    // A segment checked without a click (assistive technology toggles it) is a new selection
    // too.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Moving from segment 0 to 2 toggles both; just the one becoming checked counts. While
        // selecting_ is set, set_selected_segment() announces the change itself.
        if (!checked || selecting_)
            return;
        show_selection();
        // In a click the button toggles before it reports the click, so this tells the click
        // handler that the change is already out.
        toggle_announced_ = true;
        Q_EMIT selected_segment_changed();
    });
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // A momentary control has the clicked segment selected while its click is handled.
        if (tracking_ == Tracking::Momentary)
            momentary_selected_ = id;
        show_selection();
        // Copied and cleared before the signals, as a slot may cause another selection change.
        // Without a toggle, as in a momentary control, the change is announced below.
        const bool announced = toggle_announced_;
        toggle_announced_ = false;
        Q_EMIT clicked(id);
        if (!announced)
            Q_EMIT selected_segment_changed();
        // Reset after both signals, so their slots can still ask for the selected segment.
        momentary_selected_ = -1;
    });
}

void SegmentedControl::show_selection() {
    QPalette selected = palette();
    selected.setColor(QPalette::Button, selected.color(QPalette::Highlight));
    selected.setColor(QPalette::ButtonText, selected.color(QPalette::HighlightedText));
    // Buttons that carry no palette of their own are left alone, which avoids needless palette
    // changes.
    for (auto& s : segments_) {
        if (s.button->isCheckable() && s.button->isChecked())
            s.button->setPalette(selected);
        else if (s.button->testAttribute(Qt::WA_SetPalette))
            s.button->setPalette(QPalette()); // back to the control's own colours
    }
}

void SegmentedControl::changeEvent(QEvent* event) {
    // The highlight colours are copies in the selected button's palette and would keep the old
    // theme's values unless set again.
    if (event->type() == QEvent::PaletteChange)
        show_selection();
    QWidget::changeEvent(event);
}

void SegmentedControl::apply_tracking(QToolButton* b) {
    b->setCheckable(tracking_ == Tracking::SelectOne);
}

void SegmentedControl::set_segment_count(int count) {
    if (count < 0)
        count = 0;
    while (segment_count() < count) {
        auto* b = new SegmentButton(this);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        apply_tracking(b);
        // set_single_focus_stop() visits the segments existing at that time; later ones get the
        // policy here.
        if (single_focus_stop_)
            b->setFocusPolicy(Qt::NoFocus);
        // The count before the push is the new index: with two segments present, the third gets id
        // 2.
        group_->addButton(b, segment_count());
        layout_->addWidget(b);
        segments_.push_back(Segment{b, 0});
    }
    // Dropping from the end keeps the remaining ids equal to their indexes.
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

void SegmentedControl::set_accessible_label(const QString& name, int for_segment) {
    if (for_segment >= 0 && for_segment < segment_count())
        segments_[for_segment].button->setAccessibleName(name);
}

QString SegmentedControl::accessible_label(int for_segment) const {
    if (for_segment < 0 || for_segment >= segment_count())
        return QString();
    const QString name = segments_[for_segment].button->accessibleName();
    return name.isEmpty() ? segments_[for_segment].button->text() : name;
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
    // Checked first because momentary buttons are never checked.
    if (momentary_selected_ >= 0)
        return momentary_selected_;
    for (int i = 0; i < segment_count(); ++i)
        if (segments_[i].button->isChecked())
            return i;
    return -1;
}

void SegmentedControl::set_selected_segment(int segment) {
    // Setting the current value again stays silent, so a slot that writes the selection back does
    // not loop.
    if (segment == selected_segment())
        return;
    selecting_ = true;
    if (segment >= 0 && segment < segment_count()) {
        segments_[segment].button->setChecked(true);
    } else if (QAbstractButton* b = group_->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
        // moment. This is how an index outside the row, such as -1, clears the selection.
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
    selecting_ = false;
    show_selection();
    Q_EMIT selected_segment_changed();
}

int SegmentedControl::selected_tag() const {
    const int s = selected_segment();
    return s < 0 ? -1 : segments_[s].tag;
}

// With duplicate tags the first segment wins; an unknown tag leaves the selection as it is.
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
    // Buttons that are no longer checkable lose the selection colours here.
    show_selection();
}

// The control keeps ownership, and the pointer dies when set_segment_count() drops the segment.
QToolButton* SegmentedControl::button(int segment) const {
    if (segment >= 0 && segment < segment_count())
        return segments_[segment].button;
    return nullptr;
}

// Focus belongs either to the control or to its segments, so both policies must switch together.
void SegmentedControl::set_single_focus_stop(bool on) {
    single_focus_stop_ = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    for (auto& s : segments_)
        s.button->setFocusPolicy(on ? Qt::NoFocus : Qt::TabFocus);
    if (on)
        show_focus_frame(this);
    else
        delete focus_frame_of(this);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!single_focus_stop_ || (key != Qt::Key_Left && key != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int from = selected_segment();
    const int step = key == Qt::Key_Right ? 1 : -1;
    // With nothing selected, Right starts at 0 and Left at the last segment. Of three segments
    // with 0 selected and 1 disabled, Right picks 2; there is no wrapping at the ends.
    for (int s = (from < 0 ? (step > 0 ? -1 : segment_count()) : from) + step;
         s >= 0 && s < segment_count(); s += step) {
        if (!segments_[s].button->isEnabled())
            continue;
        // click() takes the same path as the mouse, so clicked() is emitted as well.
        segments_[s].button->click();
        break;
    }
    // Accepted even when no segment was found, so the arrow key does not reach the parent widget.
    event->accept();
}

} // namespace platform
