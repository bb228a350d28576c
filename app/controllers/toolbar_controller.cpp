#include "app/controllers/toolbar_controller.h"

#include "app/layouts/layout_helpers.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/views/progress_segmented_control.h"
#include "platform/localized_string.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

using platform::localized;

ToolbarController::ToolbarController(QMainWindow* window) {
    toolbar_ = new QToolBar(localized("Toolbar"), window);
    toolbar_->setObjectName(QStringLiteral("MainToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    chain_item_ = toolbar_->addAction(LayoutHelpers::image_named(QStringLiteral("chain")),
                                      localized("Chain"));
    chain_item_->setObjectName(QStringLiteral("chain_item"));
    chain_item_->setToolTip(localized("Show Vantlerlet details"));
    chain_item_->setEnabled(false);
    connect(chain_item_, &QAction::triggered, this, [] {
        if (MainLayout* layout = WindowLayout::instance().main_layout())
            layout->toggle_chain();
    });

    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);
    status_control_ = new ProgressSegmentedControl(toolbar_);
    status_control_->label()->setText(localized("No files added"));
    toolbar_->addWidget(status_control_);
    auto* spacer2 = new QWidget(toolbar_);
    spacer2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer2);
    window->addToolBar(Qt::TopToolBarArea, toolbar_);

    listen_for_notification(MainLayout::VantlerletChainToggled, &ToolbarController::chain_toggled);
}

ToolbarController::~ToolbarController() {
    stop_listening_for_notifications();
}

QWidget* ToolbarController::status_item() const {
    return status_control_;
}

QLabel* ToolbarController::status_label() const {
    return status_control_ ? status_control_->label() : nullptr;
}

void ToolbarController::chain_toggled(const Notification& notification) {
    auto* layout = qobject_cast<MainLayout*>(notification.sender());
    if (!layout || !chain_item_)
        return;
    chain_item_->setToolTip(layout->vantlerlet_chain_shown()
                                ? localized("Hide Vantlerlet details")
                                : localized("Show Vantlerlet details"));
}
