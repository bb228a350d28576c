#pragma once
// The status control of the toolbar: a capsule of two segments, a wide display segment whose
// label is the status text and a narrow one that starts a rename. While a run is active (files
// being added, a batch renaming) a thin bar along the bottom shows progress / maximum; it is
// painted "source in", so it takes the shape of the capsule under it instead of being a plain
// stripe. The display segment draws its label itself, centred, in the main text colour whatever
// its state, since it is a display and never a button.
#include "app/controllers/toolbar_controller.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class ProgressSegmentedControl : public QWidget, public ToolbarStatusItem {
    Q_OBJECT
public:
    // The size drawn for the designed desktop font; with a larger one the control, its segments
    // and their text rectangle grow by the same factor, so the status text is not cut.
    static constexpr int kWidth = 372;
    static constexpr int kHeight = 25;

    explicit ProgressSegmentedControl(QWidget* parent = nullptr);

    // Segments (the toolbar sets two; each new one is enabled, 0 wide and untagged).
    void set_segment_count(int count);
    int segment_count() const { return int(segments_.size()); }
    void set_width(double width, int for_segment);
    // The width set for the segment (before growing with the font); 0 for one left at automatic
    // width.
    double width_for_segment(int segment) const;
    void set_tag(int tag, int for_segment);
    int tag_for_segment(int segment) const;
    // The segment's frame in the control's coordinates.
    QRectF frame_for_segment(int segment) const;

    // ToolbarStatusItem
    QWidget* view() override { return this; }
    void set_label(const QString& label, int for_segment) override;
    QString label(int for_segment) const override;
    void set_image(const QIcon& image, int for_segment) override;
    void set_enabled_segment(bool enabled, int for_segment) override;
    bool is_enabled_for_segment(int segment) const override;

    // What Space, Return or assistive technology does: the start segment, when enabled, acts as
    // a click on it does.
    void press_acting_segment();

    // RenameStatusItem: with momentary tracking the clicked segment is the selected one while
    // the action runs, and none (-1) afterwards.
    int selected_segment() const override { return selected_segment_; }
    void set_click_action(std::function<void()> action) override {
        click_action_ = std::move(action);
    }

    // ProgressView
    double progress() const { return progress_; }
    double max_progress() const { return max_progress_; }
    bool in_progress() const { return in_progress_; }
    void set_max_progress(double value) override { max_progress_ = value; }
    void start_progress() override;
    void increment_by(double amount) override;
    void end_progress() override;

    // The bar inside `bounds` for a progress and a maximum: its width is bounds' width times
    // progress / maximum, unclamped (the painting clips it). Empty when there is nothing to
    // show: a maximum of 0 or less, or a fraction that is not a number.
    static QRectF progress_bar_rect(const QRectF& bounds, double progress, double max_progress);
    // Segment 0's text rectangle inside its frame: its width, 3 points down (both grown).
    QRectF label_rect() const;

    // The control as painted, on a transparent ground, at the given pixel ratio.
    QImage render_image(qreal device_pixel_ratio = 1.0) const;

    QSize sizeHint() const override { return grown_size(); }

Q_SIGNALS:
    // A segment's label was set; the progress state changed (start, step or end).
    void label_changed(int segment);
    void progress_changed();

protected:
    // A status text cut short shows whole in the display's tooltip.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Segment {
        QString label;
        QIcon image;
        double width = 0;
        bool enabled = true;
        int tag = 0;
    };
    void draw_segment(QPainter& painter, int segment, const QRectF& frame) const;
    QSize grown_size() const;
    // Takes the desktop font's growth and sizes the control for it.
    void follow_font();
    int segment_at(const QPointF& point) const;

    std::vector<Segment> segments_;
    std::function<void()> click_action_;
    int selected_segment_ = -1;
    int pressed_segment_ = -1;
    bool press_inside_ = false;
    bool in_progress_ = false;
    double progress_ = 0.0;
    double max_progress_ = 0.0;
    double growth_ = 1.0;
};
