#pragma once
// A segmented control: a row of exclusive, checkable buttons, each with a label and a tag.
#include <QToolButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QButtonGroup;

namespace platform {

// One segment: a class of its own so that assistive technology is told what it is (one of N
// choices, or a button of a momentary control) and the name it was given.
class SegmentButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

class SegmentedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int selectedSegment READ selected_segment WRITE set_selected_segment NOTIFY
                   selected_segment_changed)
    Q_PROPERTY(int selectedTag READ selected_tag WRITE select_segment_with_tag NOTIFY
                   selected_segment_changed)
public:
    enum class Tracking { SelectOne, Momentary };

    explicit SegmentedControl(QWidget* parent = nullptr);

    int segment_count() const { return static_cast<int>(segments_.size()); }
    // Grows with empty segments (tag 0) or drops segments from the end.
    void set_segment_count(int count);

    void set_label(const QString& label, int for_segment);
    QString label(int for_segment) const;
    // What assistive technology reads for the segment where its label is a sample ("ab") or a
    // sign ("➡ abc") rather than a word; without one it reads the label.
    void set_accessible_label(const QString& name, int for_segment);
    QString accessible_label(int for_segment) const;
    void set_tag(int tag, int for_segment);
    int tag_for_segment(int segment) const;
    void set_enabled_segment(bool enabled, int for_segment);

    // -1 when none; a momentary control has none but while a click on one is handled.
    int selected_segment() const;
    void set_selected_segment(int segment);
    int selected_tag() const; // the tag of the selected segment, -1 when none
    void select_segment_with_tag(int tag);

    void set_tracking(Tracking tracking);
    Tracking tracking() const { return tracking_; }

    QToolButton* button(int segment) const;

    // The whole control as one stop of the Tab order: the segments take no focus themselves, a
    // ring shows the focus, and Left and Right choose the segment beside the selected one as a
    // click would.
    void set_single_focus_stop(bool on);
    bool single_focus_stop() const { return single_focus_stop_; }

Q_SIGNALS:
    // A segment was clicked by the user.
    void clicked(int segment);
    // The selection changed, whoever changed it (a click, a key, a program, assistive
    // technology toggling a segment).
    void selected_segment_changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Segment {
        QToolButton* button;
        int tag;
    };
    void apply_tracking(QToolButton* b);
    // The selected segment in the selection colours, so it stands out in light and dark.
    void show_selection();

    QHBoxLayout* layout_;
    QButtonGroup* group_;
    std::vector<Segment> segments_;
    Tracking tracking_ = Tracking::SelectOne;
    int momentary_selected_ = -1;
    // Set while the control itself selects a segment, which announces the change once.
    bool selecting_ = false;
    bool toggle_announced_ = false;
    bool single_focus_stop_ = false;
};

} // namespace platform
