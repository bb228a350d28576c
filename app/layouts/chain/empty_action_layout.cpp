#include "app/layouts/chain/empty_action_layout.h"

#include <QWidget>

void EmptyActionLayout::layout() {
    // One plain view with no identifier: the body then always holds an editor element.
    add<QWidget>(QString(), {});
}
