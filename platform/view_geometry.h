#pragma once
// View frames kept by the program rather than by Qt's layouts: each managed widget has a frame in
// points in its superview's coordinates (origin at the bottom left, y growing upwards, unless the
// superview is flipped), an autoresizing mask and an ordered list of subviews. Changing a frame's
// size resizes the subviews at once, before the call returns, also while the widgets are hidden
// (Qt itself would only deliver resize events at the first show). The Qt geometry of each widget
// is derived from its frame.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;

namespace platform {

enum AutoresizingMask : unsigned {
    ViewNotSizable = 0,
    ViewMinXMargin = 1,
    ViewWidthSizable = 2,
    ViewMaxXMargin = 4,
    ViewMinYMargin = 8,
    ViewHeightSizable = 16,
    ViewMaxYMargin = 32,
};

// A view that lays out its own subviews when its size changes (instead of the masks).
class SubviewResizer {
public:
    virtual ~SubviewResizer() = default;
    virtual void resize_subviews_with_old_size(const QSizeF& old_size) = 0;
};

QRectF frame(const QWidget* view);
// Whether the view's frame is managed here yet (otherwise it is read from Qt's geometry).
bool has_frame(const QWidget* view);
void set_frame(QWidget* view, const QRectF& frame);
void set_frame_size(QWidget* view, const QSizeF& size);
void set_frame_origin(QWidget* view, const QPointF& origin);
// Gives the view its size hint, keeping its origin.
void fit_to_size_hint(QWidget* view);
// The frame with its origin at zero.
QRectF bounds(const QWidget* view);

unsigned autoresizing_mask(const QWidget* view);
void set_autoresizing_mask(QWidget* view, unsigned mask);

// A flipped view's subviews measure y from its top edge.
bool is_flipped(const QWidget* view);
void set_flipped(QWidget* view, bool flipped);

bool is_hidden(const QWidget* view);
void set_hidden(QWidget* view, bool hidden);

// The managed subviews, in the order they were added (the last one is drawn in front).
QList<QWidget*> subviews(const QWidget* view);
QWidget* superview(const QWidget* view);
// Appends `child` to `parent`'s subviews (removing it from a previous superview first).
void add_subview(QWidget* parent, QWidget* child);
// Detaches `view` from its superview; it stays alive (its owner keeps it) and hidden.
void remove_from_superview(QWidget* view);

// The default resizing of subviews by their masks (the even split of AppKit).
void resize_subviews_by_masks(QWidget* view, const QSizeF& old_size);

// For a view whose size Qt decides (a main window's central widget, a scroll area's viewport):
// Qt's resizes become frame changes, which then propagate as above.
void follow_qt_size(QWidget* view);

// A point given in Qt's coordinates of `view` (top-left origin) in the view's own frame
// coordinates (y up unless the view is flipped), and back.
QPointF to_view_point(const QWidget* view, const QPointF& qt_point);
QPointF to_qt_point(const QWidget* view, const QPointF& view_point);

} // namespace platform
