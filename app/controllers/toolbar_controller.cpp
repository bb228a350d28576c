#include "app/controllers/toolbar_controller.h"

#include "app/controllers/main_window_views.h"
#include "app/lib/notification_names.h"
#include "platform/localized_string.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

using platform::localized;

ToolbarController::ToolbarController(QMainWindow* window) {
    MainWindowViews* views = MainWindowViews::current();
    toolbar_ = new QToolBar(localized("Toolbar"), window);
    toolbar_->setObjectName(QStringLiteral("MainToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    chain_item_ = toolbar_->addAction(views ? views->image_named(QStringLiteral("chain")) : QIcon(),
                                      localized("Chain"));
    chain_item_->setObjectName(QStringLiteral("chain_item"));
    chain_item_->setToolTip(localized("Show Vantlerlet details"));
    chain_item_->setEnabled(false);
    connect(chain_item_, &QAction::triggered, this, [] {
        if (MainWindowViews* current = MainWindowViews::current())
            current->toggle_chain();
    });

    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);
    if (views) {
        status_control_ = views->make_status_item(toolbar_);
        status_view_ = status_control_->view();
        status_control_->label()->setText(localized("No files added"));
        toolbar_->addWidget(status_view_);
    }
    auto* spacer2 = new QWidget(toolbar_);
    spacer2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer2);
    window->addToolBar(Qt::TopToolBarArea, toolbar_);

    listen_for_notification(notification_names::VantlerletChainToggled,
                            &ToolbarController::chain_toggled);
}

ToolbarController::~ToolbarController() {
    stop_listening_for_notifications();
}

QWidget* ToolbarController::status_item() const {
    return status_view_;
}

QLabel* ToolbarController::status_label() const {
    return status_view_ ? status_control_->label() : nullptr;
}

void ToolbarController::chain_toggled(const Notification&) {
    MainWindowViews* views = MainWindowViews::current();
    if (!views || !chain_item_)
        return;
    chain_item_->setToolTip(views->chain_shown() ? localized("Hide Vantlerlet details")
                                                 : localized("Show Vantlerlet details"));
}
