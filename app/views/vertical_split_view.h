#pragma once
// A two-pane split view laid out by hand: a left and a right pane with a vertical divider strip
// between them that can be dragged, a minimum width per pane (their widths when installed), either
// pane collapsible (it slides out past the edge keeping its width), and, under an autosave name,
// the divider's relative position kept in the user defaults.
#include "platform/view_geometry.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>
#include <utility>

namespace platform {
class UserDefaults;
}

class VerticalSplitView : public QWidget, public platform::SubviewResizer {
    Q_OBJECT
public:
    enum class Collapsed { none, left, right };

    explicit VerticalSplitView(QWidget* parent = nullptr);
    ~VerticalSplitView() override;

    QColor divider_color() const { return divider_color_; }
    void set_divider_color(const QColor& c) { divider_color_ = c; }
    double divider_thickness() const { return divider_thickness_; }
    void set_divider_thickness(double t) { divider_thickness_ = t; }
    double divider_sensitivity() const { return divider_sensitivity_; }
    void set_divider_sensitivity(double s) { divider_sensitivity_ = s; }

    // Installs the panes (once): their current widths become their minimum widths and the divider
    // goes to the left pane's right edge.
    void add_views(QWidget* left, QWidget* right);

    QWidget* left_view() const;
    QWidget* right_view() const;
    double my_width() const;
    double my_height() const;
    double left_view_width() const;
    double right_view_width() const;

    double divider_position() const { return divider_position_.value_or(0); }
    // The position as a fraction of the width; nothing while the width is zero.
    std::optional<double> relative_divider_position() const;
    double minimum_divider_position() const;
    double maximum_divider_position() const;
    double adjust_divider_position_to_respect_minimum_widths(double q) const;
    std::pair<double, double> minimum_widths() const {
        return minimum_widths_.value_or(std::pair{0.0, 0.0});
    }
    // Another pair of minimum widths for panes already installed (a pane that needs more room
    // for a while); an expanded view moves its divider within them at once.
    void set_minimum_widths(std::pair<double, double> widths);

    void move_divider_to_position_by_resizing_views(double q);
    void move_divider_to_relative_position_by_resizing_views(double r);
    void move_divider_to_position_by_shifting_left_view(double p);
    void move_divider_to_position_by_shifting_right_view(double p);
    QRectF calculate_left_view_frame_from_divider_position() const;
    QRectF calculate_right_view_frame_from_divider_position() const;

    // Collapse and expand.
    void collapse_left();
    void collapse_right();
    void expand();
    bool collapsed() const { return collapsed_ != Collapsed::none; }
    bool collapsed_left() const { return collapsed_ == Collapsed::left; }
    bool collapsed_right() const { return collapsed_ == Collapsed::right; }
    std::optional<double> pre_collapse_relative_divider_position() const { return pre_collapse_; }

    // Persistence under "VerticalSplitView <name>".
    std::optional<QString> autosave_name() const { return autosave_name_; }
    void set_autosave_name(const QString& name);
    QString autosave_defaults_key() const;
    QVariantMap memento() const;
    void set_memento(const QVariantMap& memento);
    // For tests: another defaults store than the standard one.
    void set_user_defaults(platform::UserDefaults* defaults) { defaults_ = defaults; }

    // Divider geometry in the view's own coordinates.
    QRectF divider_rect() const;
    QRectF divider_mouse_tracking_rect() const;
    bool point_in_divider(const QPointF& p) const;
    bool divider_dragging() const { return dragging_; }
    // Whether the resize cursor area over the divider exists (idle and not collapsed).
    bool has_tracking_area() const;

    void resize_subviews_with_old_size(const QSizeF& old_size) override;

    // Mouse handling in view coordinates (also reached from the divider's own grip).
    void mouse_down(const QPointF& p);
    void mouse_dragged(const QPointF& p);
    void mouse_up();

protected:
    // The relative position to keep on a resize; the right-aligned variant keeps its maximum.
    virtual double new_divider_position() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Grip;
    QPointF to_view(const QPoint& in_split_view, const QPointF& precise) const;

    void set_divider_position(double p);
    void divider_position_changed();
    void update_tracking_areas();
    void start_divider_dragging();
    void end_divider_dragging();
    void save_pre_collapse_divider_position();
    void restore_pre_collapse_divider_position();
    void save_state_to_user_defaults();
    void load_state_from_user_defaults();
    platform::UserDefaults& defaults() const;
    bool installed() const { return divider_position_.has_value() && minimum_widths_.has_value(); }

    QColor divider_color_ = Qt::black;
    double divider_thickness_ = 10;
    double divider_sensitivity_ = 2;
    std::optional<QString> autosave_name_;
    std::optional<double> divider_position_;
    std::optional<std::pair<double, double>> minimum_widths_;
    Collapsed collapsed_ = Collapsed::none;
    std::optional<double> pre_collapse_;
    bool dragging_ = false;
    bool tracking_ = false;
    Grip* grip_ = nullptr;
    platform::UserDefaults* defaults_ = nullptr;
};
