#include "platform/key_view_loop.h"

#include "platform/focus_order.h"

#include <QApplication>
#include <QScrollArea>

namespace platform {

namespace {
bool can_take_tab_focus(const QWidget* w) {
    return w && w->isEnabled() && w->isVisibleTo(w->window()) &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}
} // namespace

KeyViewLoopView::KeyViewLoopView(QWidget* parent) : QWidget(parent) {}

void KeyViewLoopView::set_next_key_view(QWidget* view, QWidget* next) {
    if (!view)
        return;
    links_.removeIf([view](const auto& link) { return !link.first || link.first == view; });
    if (next)
        links_.append(qMakePair(QPointer<QWidget>(view), QPointer<QWidget>(next)));
}

QWidget* KeyViewLoopView::next_key_view(QWidget* view) const {
    for (const auto& link : links_)
        if (link.first && link.first == view)
            return link.second;
    return nullptr;
}

QWidget* KeyViewLoopView::previous_key_view(QWidget* view) const {
    for (const auto& link : links_)
        if (link.second && link.second == view)
            return link.first;
    return nullptr;
}

QWidget* KeyViewLoopView::first_key_view() const {
    for (const auto& link : links_)
        if (link.first)
            return link.first;
    return nullptr;
}

QWidget* KeyViewLoopView::linked_view_holding(QWidget* widget) const {
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (next_key_view(w) || previous_key_view(w))
            return w;
    return nullptr;
}

bool KeyViewLoopView::leave(bool next) {
    // A window in reading order knows what comes after the form; elsewhere the window's own
    // chain of focus does, from where the form stands in it.
    if (qobject_cast<ReadingOrderMainWindow*>(window()))
        return QWidget::focusNextPrevChild(next);
    for (QWidget* w = next ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!isAncestorOf(w) && w->window() == window() && can_take_tab_focus(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // The form is all the window holds: round to its other end.
    QWidget* first = first_key_view();
    QWidget* to = next ? first : previous_key_view(first);
    for (qsizetype steps = 0; to && steps <= links_.size(); ++steps) {
        if (can_take_tab_focus(to)) {
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
        to = next ? next_key_view(to) : previous_key_view(to);
    }
    return true;
}

bool KeyViewLoopView::focusNextPrevChild(bool next) {
    QWidget* from = linked_view_holding(QApplication::focusWidget());
    if (!from)
        return QWidget::focusNextPrevChild(next);
    QWidget* first = first_key_view();
    // Views that cannot take the focus now are passed over; coming round to the first view (or
    // leaving it backwards) goes on through the window.
    QWidget* to = from;
    for (qsizetype steps = 0; steps <= links_.size(); ++steps) {
        if (!next && to == first)
            return leave(next);
        to = next ? next_key_view(to) : previous_key_view(to);
        if (!to || (next && to == first))
            return leave(next);
        if (to == from)
            break;
        if (can_take_tab_focus(to)) {
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // As a scroll area does for its own Tab order: the control comes into view.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    area->ensureWidgetVisible(to);
                    break;
                }
            return true;
        }
    }
    return true; // no other view of the loop can take the focus: it stays
}

KeyViewLoopView* key_view_loop_of(QWidget* view) {
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* loop = qobject_cast<KeyViewLoopView*>(w))
            return loop;
    return nullptr;
}

} // namespace platform
