/*
 * Keeps one number, the divider's x, and derives the pane frames, the painted strip and the grip's
 * place from it. Drags, restored fractions, expanding and ordinary resizes go through
 * move_divider_to_position_by_resizing_views, which rounds and clamps; collapsing uses the two
 * shifting variants, which take the position as given. These three store it through
 * set_divider_position, which also writes the autosaved fraction unless a pane is collapsed, and
 * finish in divider_position_changed, which moves the grip and repaints. Call add_views before
 * set_autosave_name, since a stored fraction can move the divider only once panes are installed
 * and the view has a width.
 */
#include "app/views/vertical_split_view.h"

#include "platform/stored_record.h"
#include "platform/user_defaults.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The key that memento writes and set_memento reads; with another text, records already stored
// would no longer be found.
const QString kDividerPosition = QStringLiteral("DividerPosition");
} // namespace

// The divider's mouse area: a transparent strip over the divider and a little of each pane, in
// front of the panes, which shows the resize cursor and hands the mouse to the split view.
class VerticalSplitView::Grip : public QWidget {
public:
    explicit Grip(VerticalSplitView* owner) : QWidget(owner), owner_(owner) {
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(Qt::SplitHCursor);
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return e->ignore();
        // Positions are mapped to the split view before use, so they stay right wherever the grip
        // stands. The event stays accepted, so Qt does not pass the same press on to the split
        // view.
        owner_->mouse_down(owner_->to_view(mapTo(owner_, e->position().toPoint()), e->position()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        owner_->mouse_dragged(
            owner_->to_view(mapTo(owner_, e->position().toPoint()), e->position()));
    }
    void mouseReleaseEvent(QMouseEvent*) override { owner_->mouse_up(); }

private:
    // Also the Qt parent, which deletes the grip, so the pointer holds for the grip's whole life.
    VerticalSplitView* owner_;
};

VerticalSplitView::VerticalSplitView(QWidget* parent) : QWidget(parent) {
    grip_ = new Grip(this);
}

VerticalSplitView::~VerticalSplitView() = default;

platform::UserDefaults& VerticalSplitView::defaults() const {
    return defaults_ ? *defaults_ : platform::UserDefaults::standard();
}

QPointF VerticalSplitView::to_view(const QPoint& in_split_view, const QPointF& precise) const {
    // Keep the fraction of the pointer's x; y is measured from the bottom.
    const double dx = precise.x() - std::floor(precise.x());
    return platform::to_view_point(this, QPointF(in_split_view.x() + dx, in_split_view.y()));
}

void VerticalSplitView::add_views(QWidget* left, QWidget* right) {
    platform::add_subview(this, left);
    platform::add_subview(this, right);
    // Read before the layout below resizes the panes, otherwise the minimums would be the laid-out
    // widths.
    minimum_widths_ = std::pair{platform::frame(left).width(), platform::frame(right).width()};
    const QRectF lf = platform::frame(left);
    // installed() needs a position as well as minimum widths, and the move below does nothing
    // until both are there.
    if (!divider_position_)
        divider_position_ = 0;
    move_divider_to_position_by_resizing_views(lf.x() + lf.width());
}

void VerticalSplitView::set_minimum_widths(std::pair<double, double> widths) {
    if (!installed())
        return;
    // While collapsed the new pair is only stored; expand() lays the panes out through the clamp
    // and so applies it then.
    minimum_widths_ = widths;
    // An expanded view keeps its panes within the new bounds at once.
    if (!collapsed())
        move_divider_to_position_by_resizing_views(divider_position());
}

// The panes are told apart by the order in which add_views added them, left first.
QWidget* VerticalSplitView::left_view() const {
    const auto subs = platform::subviews(this);
    return subs.size() > 0 ? subs[0] : nullptr;
}

QWidget* VerticalSplitView::right_view() const {
    const auto subs = platform::subviews(this);
    return subs.size() > 1 ? subs[1] : nullptr;
}

double VerticalSplitView::my_width() const {
    return platform::frame(this).width();
}
double VerticalSplitView::my_height() const {
    return platform::frame(this).height();
}
double VerticalSplitView::left_view_width() const {
    return platform::frame(left_view()).width();
}
double VerticalSplitView::right_view_width() const {
    return platform::frame(right_view()).width();
}

std::optional<double> VerticalSplitView::relative_divider_position() const {
    const double w = my_width();
    // Written as a negation so that a NaN width is refused along with zero and negative ones. A
    // divider at 200 in a width of 800 gives 0.25.
    if (!(w > 0) || !divider_position_)
        return std::nullopt;
    return *divider_position_ / w;
}

double VerticalSplitView::minimum_divider_position() const {
    return minimum_widths().first;
}

double VerticalSplitView::maximum_divider_position() const {
    return my_width() - minimum_widths().second;
}

double VerticalSplitView::adjust_divider_position_to_respect_minimum_widths(double q) const {
    // The upper bound is applied last, so the right pane's minimum wins when both do not fit. With
    // a width of 300 and minimums of 200 and 150, a request for 250 gives 150, which leaves the
    // left pane below its 200.
    return std::min(std::max(q, minimum_divider_position()), maximum_divider_position());
}

// When the view is narrower than its panes' minimum widths together the divider may stand left
// of the view's edge; the panes are still laid out inside the view, so that neither slides under
// the other (hiding its content, and moving what it centres off the visible middle).
QRectF VerticalSplitView::calculate_left_view_frame_from_divider_position() const {
    return QRectF(0, 0, std::max(0.0, divider_position()), my_height());
}

QRectF VerticalSplitView::calculate_right_view_frame_from_divider_position() const {
    // With a width of 100, a right minimum of 150 and a thickness of 10, the divider is clamped to
    // -50; the right pane then starts at 0 and takes all 100, while the left pane gets width 0.
    const double start = std::max(0.0, divider_position() + divider_thickness_);
    return QRectF(start, 0, std::max(0.0, my_width() - start), my_height());
}

void VerticalSplitView::move_divider_to_position_by_resizing_views(double q) {
    if (!installed() || !std::isfinite(q))
        return;
    // Rounded down to whole units before clamping. The position must be stored before the frames
    // are set, because both are calculated from it.
    set_divider_position(adjust_divider_position_to_respect_minimum_widths(std::floor(q)));
    platform::set_frame(left_view(), calculate_left_view_frame_from_divider_position());
    platform::set_frame(right_view(), calculate_right_view_frame_from_divider_position());
    divider_position_changed();
}

void VerticalSplitView::move_divider_to_relative_position_by_resizing_views(double r) {
    if (!(my_width() > 0) || !std::isfinite(r))
        return; // no width to take a fraction of: the divider stays
    move_divider_to_position_by_resizing_views(my_width() * r);
}

void VerticalSplitView::move_divider_to_position_by_shifting_left_view(double p) {
    if (!installed())
        return;
    // The left pane keeps its width and only moves, its right edge landing on p. For a collapse p
    // is minus the thickness: a pane 200 wide with a thickness of 10 goes to x -210, and the right
    // pane then starts at 0.
    platform::set_frame(left_view(),
                        QRectF(p - left_view_width(), 0, left_view_width(), my_height()));
    set_divider_position(p);
    platform::set_frame(right_view(), calculate_right_view_frame_from_divider_position());
    divider_position_changed();
}

void VerticalSplitView::move_divider_to_position_by_shifting_right_view(double p) {
    if (!installed())
        return;
    // The mirror case: for a collapse p is the full width, so the right pane starts one thickness
    // beyond the edge and the left pane fills the view.
    platform::set_frame(right_view(),
                        QRectF(p + divider_thickness_, 0, right_view_width(), my_height()));
    set_divider_position(p);
    platform::set_frame(left_view(), calculate_left_view_frame_from_divider_position());
    divider_position_changed();
}

void VerticalSplitView::set_divider_position(double p) {
    divider_position_ = p;
    // A collapsed position is not saved, so the stored fraction remains that of the expanded
    // layout. Otherwise every move saves, including each step of a drag and each resize.
    if (!collapsed())
        save_state_to_user_defaults();
}

void VerticalSplitView::divider_position_changed() {
    update_tracking_areas();
    update();
}

double VerticalSplitView::new_divider_position() const {
    // Dividing by the current width, not the old one, keeps the divider where it is in absolute
    // terms. At 200, widening from 800 to 1000 gives 0.2 and so 200 again, and the right pane
    // takes the extra room. The caller rules out a zero width first.
    return divider_position() / my_width();
}

void VerticalSplitView::resize_subviews_with_old_size(const QSizeF&) {
    if (!installed() || !left_view() || !right_view())
        return;
    // Collapsed states come first because they pin the divider to an edge: the hidden right pane
    // has to follow the new width, and a clamped layout would bring either pane back into view.
    if (collapsed_left()) {
        move_divider_to_position_by_shifting_left_view(-divider_thickness_);
    } else if (collapsed_right()) {
        move_divider_to_position_by_shifting_right_view(my_width());
    } else if (!(my_width() > 0)) {
        // Nothing to take a fraction of: keep the divider, lay the panes out from it.
        platform::set_frame(left_view(), calculate_left_view_frame_from_divider_position());
        platform::set_frame(right_view(), calculate_right_view_frame_from_divider_position());
        divider_position_changed();
    } else {
        move_divider_to_relative_position_by_resizing_views(new_divider_position());
    }
}

void VerticalSplitView::collapse_left() {
    // The fraction has to be remembered before collapsed_ changes, since saving it is skipped
    // while collapsed; collapsed_ in turn is set before the move so that the edge position is not
    // autosaved.
    save_pre_collapse_divider_position();
    collapsed_ = Collapsed::left;
    move_divider_to_position_by_shifting_left_view(-divider_thickness_);
}

void VerticalSplitView::collapse_right() {
    save_pre_collapse_divider_position();
    collapsed_ = Collapsed::right;
    move_divider_to_position_by_shifting_right_view(my_width());
}

void VerticalSplitView::expand() {
    // Cleared first so that the restoring move is autosaved and the grip is shown again.
    collapsed_ = Collapsed::none;
    restore_pre_collapse_divider_position();
}

void VerticalSplitView::save_pre_collapse_divider_position() {
    // Going straight from one collapsed side to the other keeps the fraction of the last expanded
    // layout instead of the edge position.
    if (collapsed())
        return;
    // Without a width there is no fraction, and the one remembered earlier stays.
    if (auto r = relative_divider_position())
        pre_collapse_ = r;
}

void VerticalSplitView::restore_pre_collapse_divider_position() {
    // Never remembered: the panes are laid out again where the divider is.
    move_divider_to_relative_position_by_resizing_views(
        pre_collapse_.value_or(relative_divider_position().value_or(0)));
}

QString VerticalSplitView::autosave_defaults_key() const {
    if (!autosave_name_)
        return {};
    return QStringLiteral("VerticalSplitView ") + *autosave_name_;
}

QVariantMap VerticalSplitView::memento() const {
    QVariantMap m;
    if (auto r = relative_divider_position())
        m.insert(kDividerPosition, *r);
    return m;
}

void VerticalSplitView::set_memento(const QVariantMap& memento) {
    const QVariant v = memento.value(kDividerPosition);
    // A missing, null or false value counts as nothing stored.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::Bool && !v.toBool()))
        return;
    bool ok = false;
    // The conversion also accepts true as 1 and a text such as "0.5", hence the type tests beside
    // ok below.
    const double fraction = v.toDouble(&ok);
    // An unreadable or impossible fraction is left alone, neither applied nor stored again.
    if (!ok || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::QString ||
        !std::isfinite(fraction) || fraction < 0 || fraction > 1)
        return;
    if (collapsed()) {
        // The hidden pane stays hidden; the fraction takes effect at the next expand().
        pre_collapse_ = fraction;
        return;
    }
    move_divider_to_relative_position_by_resizing_views(fraction);
}

void VerticalSplitView::set_autosave_name(const QString& name) {
    autosave_name_ = name;
    load_state_from_user_defaults();
}

void VerticalSplitView::save_state_to_user_defaults() {
    if (!autosave_name_)
        return;
    const QVariantMap m = memento();
    if (m.isEmpty())
        return; // no width: nothing meaningful to keep
    defaults().set_object(autosave_defaults_key(), platform::archive_stored_record(m));
}

void VerticalSplitView::load_state_from_user_defaults() {
    if (!autosave_name_)
        return;
    const QVariant stored = defaults().object_for_key(autosave_defaults_key());
    // Records are written as byte arrays, so a value of another type under the key is ignored and
    // the divider stays.
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return;
    if (auto map = platform::unarchive_stored_record(stored.toByteArray()))
        set_memento(*map);
}

QRectF VerticalSplitView::divider_rect() const {
    // When collapsed this lies outside the view, from -10 to 0 on the left with a thickness of 10
    // or from the full width onwards on the right, so no strip is visible.
    return QRectF(divider_position(), 0, divider_thickness_, my_height());
}

QRectF VerticalSplitView::divider_mouse_tracking_rect() const {
    // With a divider at 200, a thickness of 10 and a sensitivity of 2, the mouse area runs from
    // 198 to 212.
    return divider_rect().adjusted(-divider_sensitivity_, 0, divider_sensitivity_, 0);
}

bool VerticalSplitView::point_in_divider(const QPointF& p) const {
    // Half-open on the far edges, like the platform's mouse-in-rect test of an unflipped view.
    const QRectF r = divider_mouse_tracking_rect();
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

bool VerticalSplitView::has_tracking_area() const {
    return tracking_;
}

void VerticalSplitView::update_tracking_areas() {
    tracking_ = !dragging_ && !collapsed() && installed();
    if (dragging_)
        return; // the grip keeps the mouse until the drag ends
    if (!tracking_) {
        grip_->hide();
        return;
    }
    const QRectF band = divider_mouse_tracking_rect();
    // Rounded outwards so that the grip's whole pixels cover a fractional band completely.
    const int left = static_cast<int>(std::floor(band.left()));
    const int right = static_cast<int>(std::ceil(band.right()));
    grip_->setGeometry(left, 0, std::max(0, right - left), height());
    grip_->show();
    // Qt gives the mouse to the topmost sibling, so the grip must stand above the panes it
    // overlaps.
    grip_->raise();
}

void VerticalSplitView::start_divider_dragging() {
    // Set before the update below, which then leaves the grip in place; hiding it would cut off
    // the moves of this drag.
    dragging_ = true;
    // An override holds for the whole application, so the resize cursor stays when the pointer
    // runs ahead of the strip.
    QGuiApplication::setOverrideCursor(Qt::SplitHCursor);
    update_tracking_areas();
}

void VerticalSplitView::end_divider_dragging() {
    const bool was_dragging = dragging_;
    dragging_ = false;
    // Releases also arrive without a drag, and restoring then could take off an override set
    // elsewhere.
    if (was_dragging)
        QGuiApplication::restoreOverrideCursor();
    save_pre_collapse_divider_position();
    // Follows the clearing of dragging_, so the grip, left behind during the drag, now moves to
    // the new divider.
    update_tracking_areas();
}

void VerticalSplitView::mouse_down(const QPointF& p) {
    if (point_in_divider(p) && !collapsed())
        start_divider_dragging();
}

void VerticalSplitView::mouse_dragged(const QPointF& p) {
    // Presses outside the divider do not start a drag, so their moves end here.
    if (dragging_)
        move_divider_to_position_by_resizing_views(p.x());
}

void VerticalSplitView::mouse_up() {
    end_divider_dragging();
}

void VerticalSplitView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The strip spans the full height, so its Qt rectangle has the same x and width.
    painter.fillRect(divider_rect(), divider_color_);
}

void VerticalSplitView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        mouse_down(to_view(e->position().toPoint(), e->position()));
}

void VerticalSplitView::mouseMoveEvent(QMouseEvent* e) {
    mouse_dragged(to_view(e->position().toPoint(), e->position()));
}

void VerticalSplitView::mouseReleaseEvent(QMouseEvent*) {
    mouse_up();
}
