#include "app/layouts/chain/vantler_action_layout.h"

#include "platform/key_view_loop.h"

QWidget* VantlerActionLayout::make_root() {
    return new platform::KeyViewLoopView();
}

QWidget* VantlerActionLayout::next_key_view(QWidget* control) {
    auto* loop = qobject_cast<platform::KeyViewLoopView*>(view());
    return loop ? loop->next_key_view(control) : nullptr;
}

QWidget* VantlerActionLayout::previous_key_view(QWidget* control) {
    auto* loop = qobject_cast<platform::KeyViewLoopView*>(view());
    return loop ? loop->previous_key_view(control) : nullptr;
}

void VantlerActionLayout::set_next_key_view(QWidget* control, QWidget* next) {
    if (auto* loop = qobject_cast<platform::KeyViewLoopView*>(view()))
        loop->set_next_key_view(control, next);
}

void VantlerActionLayout::close_key_view_loop(const QList<QWidget*>& controls) {
    for (qsizetype i = 0; i < controls.size(); ++i)
        set_next_key_view(controls[i], controls[(i + 1) % controls.size()]);
}
