#include "platform/key_view_loop.h"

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

QWidget* KeyViewLoopView::linked_view_holding(QWidget* widget) const {
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (next_key_view(w) || previous_key_view(w))
            return w;
    return nullptr;
}

bool KeyViewLoopView::focusNextPrevChild(bool next) {
    QWidget* from = linked_view_holding(QApplication::focusWidget());
    if (!from)
        return QWidget::focusNextPrevChild(next);
    // Views that cannot take the focus now are passed over; a loop of such views ends the walk.
    QWidget* to = from;
    for (qsizetype steps = 0; steps <= links_.size(); ++steps) {
        to = next ? next_key_view(to) : previous_key_view(to);
        if (!to)
            return QWidget::focusNextPrevChild(next); // the links end: on through the window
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
