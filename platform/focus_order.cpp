#include "platform/focus_order.h"

#include "platform/key_view_loop.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace platform {

namespace {

const char* const kHoldsStopsProperty = "platform_holds_tab_stops";

bool takes_tab(const QWidget* w) {
    const QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    return (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && target->isEnabled();
}

bool is_scrolled_view(const QWidget* w) {
    const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// Shown, enabled, not squeezed to nothing and not pushed out of what holds it (a collapsed
// pane), as far up as `root`; what a scroll area holds can be scrolled into view.
bool seen(const QWidget* w, const QWidget* root) {
    for (const QWidget* v = w; v; v = v->parentWidget()) {
        if (v->isHidden() || !v->isEnabled() || v->width() <= 0 || v->height() <= 0)
            return false;
        if (v == root)
            break;
        const QWidget* parent = v->parentWidget();
        if (parent && !is_scrolled_view(parent) && !v->geometry().intersects(parent->rect()))
            return false;
    }
    return true;
}

// Rows of children, top to bottom, each row left to right: a child whose height overlaps the row
// begun above it (a label beside its field, panes side by side) belongs to that row.
QList<QWidget*> children_in_reading_order(QWidget* parent) {
    QList<QWidget*> children;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            children.append(w);
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    QList<QWidget*> ordered;
    qsizetype row_start = 0;
    int row_bottom = 0;
    auto close_row = [&](qsizetype end) {
        std::stable_sort(children.begin() + row_start, children.begin() + end,
                         [](const QWidget* a, const QWidget* b) {
                             return a->geometry().left() < b->geometry().left();
                         });
        for (qsizetype i = row_start; i < end; ++i)
            ordered.append(children[i]);
        row_start = end;
    };
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QRect g = children[i]->geometry();
        if (i > row_start && g.top() >= row_bottom)
            close_row(i);
        row_bottom =
            i == row_start ? g.top() + g.height() : std::max(row_bottom, g.top() + g.height());
    }
    close_row(children.size());
    return ordered;
}

void collect(QWidget* w, QWidget* root, QList<QWidget*>& stops);

void collect_children(QWidget* w, QWidget* root, QList<QWidget*>& stops) {
    for (QWidget* child : children_in_reading_order(w))
        collect(child, root, stops);
}

void collect(QWidget* w, QWidget* root, QList<QWidget*>& stops) {
    if (!seen(w, root))
        return;
    if (auto* loop = qobject_cast<KeyViewLoopView*>(w); loop && loop->first_key_view()) {
        // The loop's own order from its first view, then whatever else it holds.
        QList<QWidget*> linked;
        QWidget* v = loop->first_key_view();
        while (v && !linked.contains(v)) {
            linked.append(v);
            v = loop->next_key_view(v);
        }
        for (QWidget* l : linked)
            if (seen(l, root) && takes_tab(l))
                stops.append(l);
        QList<QWidget*> rest;
        collect_children(w, root, rest);
        for (QWidget* r : rest)
            if (!linked.contains(r) && !loop->linked_view_holding(r))
                stops.append(r);
        return;
    }
    if (takes_tab(w)) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area && area->widget()) {
            // A scroll area is only the frame of what it shows, when that has stops.
            QList<QWidget*> inside;
            collect(area->widget(), root, inside);
            if (!inside.isEmpty()) {
                stops.append(inside);
                return;
            }
        }
        stops.append(w);
        if (w->property(kHoldsStopsProperty).toBool())
            collect_children(w, root, stops);
        return;
    }
    collect_children(w, root, stops);
}

} // namespace

void set_holds_tab_stops(QWidget* view, bool holds) {
    view->setProperty(kHoldsStopsProperty, holds);
}

QList<QWidget*> tab_stops(QWidget* root) {
    QList<QWidget*> stops;
    if (root)
        collect_children(root, root, stops);
    return stops;
}

bool focus_next_in_reading_order(QWidget* window, bool next) {
    const QList<QWidget*> stops = tab_stops(window);
    if (stops.isEmpty())
        return false;
    qsizetype at = -1;
    for (QWidget* w = QApplication::focusWidget(); w && w != window && at < 0;
         w = w->parentWidget()) {
        at = stops.indexOf(w);
        // A control that hands its focus on (a spin box to its field) stands for it.
        for (qsizetype i = 0; at < 0 && i < stops.size(); ++i)
            if (stops[i]->focusProxy() == w)
                at = i;
    }
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* target = stops[to];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // As a scroll area does for its own Tab order: the control comes into view.
    for (QWidget* w = target->parentWidget(); w && w != window; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(target);
            break;
        }
    return true;
}

bool ReadingOrderMainWindow::focusNextPrevChild(bool next) {
    return focus_next_in_reading_order(this, next) || QMainWindow::focusNextPrevChild(next);
}

void ReadingOrderMainWindow::keyPressEvent(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::ShiftModifier || !focus ||
        focus->window() != this) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    QPoint at = focus->rect().center();
    if (auto* list = qobject_cast<QAbstractItemView*>(focus)) {
        const QRect row = list->visualRect(list->currentIndex());
        if (row.isValid() && list->viewport()->rect().intersects(row))
            at = list->viewport()->mapTo(focus, row.center());
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at),
                           event->modifiers());
    QApplication::sendEvent(focus, &menu);
    event->accept();
}

bool commit_focused_edit(QWidget* window) {
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (!focus || !window || (focus != window && !window->isAncestorOf(focus)))
        return false;
    focus->clearFocus();
    if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace platform
