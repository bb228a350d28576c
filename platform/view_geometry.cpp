/*
 * Keeps a frame for each managed widget in a hidden child object and derives the widget's Qt
 * geometry from it. A frame change is stored first, then passed to the subviews, by their masks or
 * by the view's own layout, and only then applied to Qt, so the tree is walked recursively with
 * the new sizes already in the records. Plain queries read the record, or fall back on Qt where
 * there is none, while most setters create it on first use. For widgets placed by Qt the flow is
 * reversed: an event filter turns their resizes into frame changes.
 */
#include "platform/view_geometry.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace platform {

namespace {

// The frame record of a managed widget, kept as a hidden child object so it dies with it.
class FrameRecord : public QObject {
public:
    // The object name is what find_record() searches for, so it must match the text there.
    explicit FrameRecord(QWidget* owner) : QObject(owner) {
        setObjectName(QStringLiteral("platform_frame_record"));
    }
    QRectF frame;
    unsigned mask = ViewNotSizable;
    bool flipped = false;
    // The wanted state, kept apart from Qt's because Qt also hides a widget when it is reparented
    // or detached.
    bool hidden = false;
    bool qt_managed = false; // Qt places this widget; only its size is followed
    // QPointer turns null when the widget is destroyed, so neither this link nor the list below
    // needs clearing by the dying widget.
    QPointer<QWidget> superview;
    QList<QPointer<QWidget>> subviews;
};

// The cast rests on the name alone: no other kind of child object may carry it.
FrameRecord* find_record(const QWidget* w) {
    if (!w)
        return nullptr;
    for (QObject* child : w->children()) {
        if (child->objectName() == QLatin1String("platform_frame_record"))
            return static_cast<FrameRecord*>(child);
    }
    return nullptr;
}

double model_height(const QWidget* w);

// Turns Qt's top-left position into a frame. In an unflipped parent 100 high, a widget 20 high at
// Qt y 10 gets y = 100 - 10 - 20 = 70. Windows and parentless widgets get a zero origin.
QRectF frame_from_qt(const QWidget* w) {
    const QRect g = w->geometry();
    const QWidget* p = w->parentWidget();
    if (!p || w->isWindow())
        return QRectF(0, 0, g.width(), g.height());
    const FrameRecord* pr = find_record(p);
    if (pr && pr->flipped)
        return QRectF(g);
    const double h = model_height(p);
    return QRectF(g.x(), h - g.y() - g.height(), g.width(), g.height());
}

// The recorded height is preferred because, during set_frame(), it is already new while Qt's is
// still the old one.
double model_height(const QWidget* w) {
    if (const FrameRecord* r = find_record(w))
        return r->frame.height();
    return w->height();
}

// The first call takes the frame over from Qt. From then on the record counts, and moves made
// directly through Qt are not noticed.
FrameRecord* record(QWidget* w) {
    if (FrameRecord* r = find_record(w))
        return r;
    const QRectF f = frame_from_qt(w);
    auto* r = new FrameRecord(w);
    r->frame = f;
    return r;
}

void apply_qt_geometry(QWidget* w) {
    FrameRecord* r = find_record(w);
    // A widget that Qt places must not be positioned from here as well.
    if (!r || r->qt_managed)
        return;
    const QRectF f = r->frame;
    double top = f.y();
    QWidget* p = w->parentWidget();
    if (p && !w->isWindow()) {
        const FrameRecord* pr = find_record(p);
        if (!(pr && pr->flipped))
            top = model_height(p) - f.y() - f.height();
    }
    // Edges are rounded rather than sizes, so that neighbours still meet: x 10.4 with width 20.4
    // gives left 10 and right 31, and a view starting at 30.8 also begins at 31. Rounding the
    // width to 20 would leave a gap.
    const int left = static_cast<int>(std::lround(f.x()));
    const int right = static_cast<int>(std::lround(f.x() + f.width()));
    const int t = static_cast<int>(std::lround(top));
    const int bottom = static_cast<int>(std::lround(top + f.height()));
    // A window takes only its size from the frame; its place on the screen is left alone.
    if (w->isWindow()) {
        w->resize(std::max(0, right - left), std::max(0, bottom - t));
        return;
    }
    w->setGeometry(left, t, std::max(0, right - left), std::max(0, bottom - t));
}

void prune(FrameRecord* r) {
    r->subviews.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
}

class QtSizeFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* w = static_cast<QWidget*>(watched);
            const QRectF f = frame(w);
            // Skips events that report a size the frame already has, so subviews are not laid out
            // again for nothing.
            if (f.width() != w->width() || f.height() != w->height())
                set_frame_size(w, QSizeF(w->width(), w->height()));
        }
        // The event is passed on, so the widget still handles its own resize.
        return false;
    }
};

} // namespace

QRectF frame(const QWidget* view) {
    if (!view)
        return {};
    if (const FrameRecord* r = find_record(view))
        return r->frame;
    return frame_from_qt(view);
}

bool has_frame(const QWidget* view) {
    return find_record(view) != nullptr;
}

QRectF bounds(const QWidget* view) {
    const QRectF f = frame(view);
    return QRectF(0, 0, f.width(), f.height());
}

void set_frame(QWidget* view, const QRectF& new_frame) {
    if (!view)
        return;
    FrameRecord* r = record(view);
    const QRectF old = r->frame;
    // Must be stored before the subviews are resized: the mask code and model_height() both read
    // the new size from the record.
    r->frame = new_frame;
    if (old.size() != new_frame.size()) {
        if (auto* resizer = dynamic_cast<SubviewResizer*>(view))
            resizer->resize_subviews_with_old_size(old.size());
        else
            resize_subviews_by_masks(view, old.size());
    }
    apply_qt_geometry(view);
    // This also reaches subviews that a SubviewResizer left untouched: when the height goes from
    // 100 to 150, one 20 high that stays at y 70 moves from Qt top 10 to 60.
    if (old.height() != new_frame.height() && !r->flipped) {
        // Positions measured from the bottom move on the Qt side when the height changes.
        prune(r);
        for (const QPointer<QWidget>& sub : r->subviews)
            apply_qt_geometry(sub);
    }
}

// QRectF's topLeft() is the corner with the smallest y, which in an unflipped superview is the
// bottom left, so views grow upwards.
void set_frame_size(QWidget* view, const QSizeF& size) {
    set_frame(view, QRectF(frame(view).topLeft(), size));
}

void fit_to_size_hint(QWidget* view) {
    const QSize hint = view->sizeHint();
    set_frame_size(view, QSizeF(hint.width(), hint.height()));
}

void set_frame_origin(QWidget* view, const QPointF& origin) {
    set_frame(view, QRectF(origin, frame(view).size()));
}

unsigned autoresizing_mask(const QWidget* view) {
    const FrameRecord* r = find_record(view);
    return r ? r->mask : ViewNotSizable;
}

void set_autoresizing_mask(QWidget* view, unsigned mask) {
    record(view)->mask = mask;
}

bool is_flipped(const QWidget* view) {
    const FrameRecord* r = find_record(view);
    return r && r->flipped;
}

// Subview frames keep their numbers and only their Qt places change: in a view 100 high, a subview
// 20 high at y 70 goes from Qt top 10 to 70.
void set_flipped(QWidget* view, bool flipped) {
    FrameRecord* r = record(view);
    if (r->flipped == flipped)
        return;
    r->flipped = flipped;
    prune(r);
    for (const QPointer<QWidget>& sub : r->subviews)
        apply_qt_geometry(sub);
}

bool is_hidden(const QWidget* view) {
    const FrameRecord* r = find_record(view);
    return r ? r->hidden : view->isHidden();
}

void set_hidden(QWidget* view, bool hidden) {
    FrameRecord* r = record(view);
    r->hidden = hidden;
    // A view that has no managed superview and is not a window only remembers the flag;
    // add_subview() applies it later.
    if (r->superview || view->isWindow())
        view->setVisible(!hidden);
}

QList<QWidget*> subviews(const QWidget* view) {
    QList<QWidget*> out;
    if (const FrameRecord* r = find_record(view)) {
        for (const QPointer<QWidget>& p : r->subviews)
            if (p)
                out.append(p);
    }
    return out;
}

QWidget* superview(const QWidget* view) {
    const FrameRecord* r = find_record(view);
    return r ? r->superview.data() : nullptr;
}

void add_subview(QWidget* parent, QWidget* child) {
    if (!parent || !child)
        return;
    // Taken before reparenting, so a child without a record gets its frame from its present Qt
    // geometry. A view added again to the same parent moves to the end of the list.
    FrameRecord* cr = record(child);
    if (cr->superview)
        remove_from_superview(child);
    FrameRecord* pr = record(parent);
    prune(pr);
    pr->subviews.append(child);
    cr->superview = parent;
    // Reparenting hides a widget; a managed view keeps its own hidden state.
    child->setParent(parent);
    // Has to follow setParent(), as the position depends on the new parent's height and flip.
    apply_qt_geometry(child);
    child->setVisible(!cr->hidden);
    child->raise();
}

void remove_from_superview(QWidget* view) {
    FrameRecord* r = find_record(view);
    if (!r || !r->superview)
        return;
    if (FrameRecord* pr = find_record(r->superview))
        pr->subviews.removeAll(QPointer<QWidget>(view));
    r->superview = nullptr;
    // Hides only on the Qt side: the record keeps its frame and hidden flag, and add_subview()
    // restores both.
    view->hide();
    view->setParent(nullptr);
}

// Expects the view's record to hold the new size already; `old_size` supplies the other half of
// the difference.
void resize_subviews_by_masks(QWidget* view, const QSizeF& old_size) {
    FrameRecord* r = find_record(view);
    if (!r)
        return;
    const QSizeF new_size = r->frame.size();
    const double dw = new_size.width() - old_size.width();
    const double dh = new_size.height() - old_size.height();
    prune(r);
    // Iterates over a copy, because set_frame() below can run a view's own layout code, which may
    // change the list.
    const auto subs = r->subviews;
    for (const QPointer<QWidget>& sub : subs) {
        if (!sub)
            continue;
        const unsigned m = autoresizing_mask(sub);
        QRectF f = frame(sub);
        // The mask bits arrive as bools, so each counts as one part whatever its value. With no
        // bit set the share is 0 and the frame stays as it is.
        auto share = [](double delta, bool a, bool b, bool c) {
            const int parts = int(a) + int(b) + int(c);
            return parts ? delta / parts : 0.0;
        };
        // If the width grows by 30 with ViewMinXMargin and ViewWidthSizable set, each gets 15: x
        // and width both rise by 15 and the right margin stays. ViewMaxXMargin needs no step of
        // its own, since its share is simply left over on the right.
        const double sx = share(dw, m & ViewMinXMargin, m & ViewWidthSizable, m & ViewMaxXMargin);
        if (m & ViewMinXMargin)
            f.moveLeft(f.x() + sx);
        if (m & ViewWidthSizable)
            f.setWidth(f.width() + sx);
        const double sy = share(dh, m & ViewMinYMargin, m & ViewHeightSizable, m & ViewMaxYMargin);
        // In an unflipped view the bottom margin is the "min Y" one; flipped, the top margin.
        if (m & ViewMinYMargin)
            f.moveTop(f.y() + sy);
        if (m & ViewHeightSizable)
            f.setHeight(f.height() + sy);
        // Called even for an unchanged frame, because the Qt position may still depend on the
        // parent's new height.
        set_frame(sub, f);
    }
}

void follow_qt_size(QWidget* view) {
    FrameRecord* r = record(view);
    // Makes apply_qt_geometry() skip this view, so a followed resize does not set the geometry
    // again. The filter is a child of the view and is destroyed with it.
    r->qt_managed = true;
    view->installEventFilter(new QtSizeFollower(view));
}

QPointF to_view_point(const QWidget* view, const QPointF& qt_point) {
    if (is_flipped(view))
        return qt_point;
    // In an unflipped view 100 high, Qt y 30 becomes 70; x is the same in both systems.
    return QPointF(qt_point.x(), frame(view).height() - qt_point.y());
}

QPointF to_qt_point(const QWidget* view, const QPointF& view_point) {
    return to_view_point(view, view_point); // the flip is its own inverse
}

} // namespace platform
