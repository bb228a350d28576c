/*
 * Builds the main window's toolbar and keeps its buttons in step with the file list, the selection
 * and the chain. The toolbar asks this delegate for identifiers and then for one item per
 * identifier; the factory keeps pointers to the items that change later. Notifications, the file
 * observer and the rename counter then drive small handlers that enable items or change a tool
 * tip. The handlers test the pointers first, since an item may not exist. Handlers that can start
 * on another thread read their state there and post the widget change to the main thread.
 */
#include "app/controllers/toolbar_controller.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/main_window_views.h"
#include "app/controllers/preferences_window_controller.h"
#include "app/kit/layout_helpers.h"
#include "app/lib/notification_names.h"
#include "app/lib/thread_helpers.h"
#include "app/models/vantlerlet.h"
#include "platform/focus_frame.h"
#include "platform/font_growth.h"
#include "platform/localized_string.h"
#include "platform/segmented_control.h"

#include <QMainWindow>
#include <QToolButton>
#include <QWidgetAction>

using platform::localized;

namespace {

constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 25;

MainWindowViews* views() {
    return MainWindowViews::current();
}

} // namespace

ToolbarController::ToolbarController(QMainWindow* window) {
    toolbar_ = new platform::Toolbar(QStringLiteral("MainToolbar"), window);
    // The delegate has to be set before reload_items() below, which gets its identifiers and items
    // from it.
    toolbar_->set_delegate(this);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setWindowTitle(localized("Toolbar"));
    // The buttons' images grow with the desktop's font, as the text beside them does.
    platform::follow_font_growth(toolbar_, [toolbar = toolbar_, designed = toolbar_->iconSize()] {
        // Computed from the size captured at the start, not from the current one, so repeated font
        // changes don't multiply each other.
        toolbar->setIconSize(QSize(int(LayoutHelpers::grown(designed.width())),
                                   int(LayoutHelpers::grown(designed.height()))));
    });
    // Attaching builds every default item through the item factory below.
    toolbar_->reload_items();
    // Without a window the toolbar and its items are still built, just not docked anywhere.
    if (window)
        window->addToolBar(Qt::TopToolBarArea, toolbar_);

    // Listening starts after the items are built, so the first notification already finds them.
    listen_for_notification(notification_names::FileSelectionChangedNotification,
                            [this](const Notification&) { file_selection_changed(); });
    listen_for_notification(notification_names::FileAmountChangedNotification,
                            [this](const Notification&) { start_segment_rule(); });
    listen_for_notification(notification_names::FilesWillBeRenamedNotification,
                            [this](const Notification&) { start_segment_rule(); });
    listen_for_notification(notification_names::VantlerletChainToggled,
                            &ToolbarController::chain_toggled);
    listen_for_notification(notification_names::VantlerletSelectedNotification,
                            &ToolbarController::vantlerlet_selected);
    FileController::instance().register_file_observer(this);
    // Covers a count that was not ready when the list changed: once it is worked out, the rule
    // runs again. With this object as receiver, the connection ends when it is destroyed.
    connect(&FileController::instance().rename_counter(), &FilesToRenameCounter::counted, this,
            &ToolbarController::start_segment_rule);
}

ToolbarController::~ToolbarController() {
    // The handlers capture this object, so they are dropped before its members are destroyed.
    stop_listening_for_notifications();
}

QStringList ToolbarController::toolbarDefaultItemIdentifiers(platform::Toolbar&) {
    // A flexible space on each side of the status item separates it from the chain button before
    // it and the other buttons after it. An identifier of the program's own added here also needs
    // a branch in the item factory, which otherwise returns null.
    return {ChainItemIdentifier,      platform::Toolbar::FlexibleSpaceItemIdentifier,
            StatusBarItemIdentifier,  platform::Toolbar::FlexibleSpaceItemIdentifier,
            StatisticsItemIdentifier, AddRemoveItemIdentifier,
            QuickLookItemIdentifier,  InfoPanelItemIdentifier};
}

QStringList ToolbarController::toolbarAllowedItemIdentifiers(platform::Toolbar& toolbar) {
    return toolbarDefaultItemIdentifiers(toolbar);
}

QStringList ToolbarController::toolbarSelectableItemIdentifiers(platform::Toolbar&) {
    return {ChainItemIdentifier};
}

QAction* ToolbarController::toolbar_item(const QString& label, QWidget* view,
                                         const QString& identifier) {
    auto* item = new QWidgetAction(nullptr);
    item->setObjectName(identifier);
    item->setText(label);
    // The action takes ownership of the widget, so the view is destroyed with its item and must
    // not be deleted separately.
    item->setDefaultWidget(view);
    return item;
}

QAction* ToolbarController::toolbar_button(const QString& label, const QIcon& image,
                                           const QString& identifier) {
    auto* item = new QAction(image, label, nullptr);
    item->setObjectName(identifier);
    return item;
}

// Makes a new item for one identifier, in the state that fits an empty list with nothing selected.
// A branch whose item changes later also stores it in a member, which the handlers use; an unknown
// identifier gives null.
QAction* ToolbarController::toolbar_itemForItemIdentifier(platform::Toolbar& toolbar,
                                                          const QString& identifier, bool) {
    if (identifier == ChainItemIdentifier) {
        QAction* item = toolbar_button(
            localized("Chain"), LayoutHelpers::template_image(QString(), QStringLiteral("chain")),
            identifier);
        // The views are looked up at the click rather than captured here, because the toolbar may
        // be built before they exist or outlive them. The item is its own context, so the
        // connection goes with it.
        connect(item, &QAction::triggered, item, [] {
            if (MainWindowViews* v = views())
                v->toggle_chain();
        });
        // Stays disabled until vantlerlet_selection_changed() reports a selected entry that is not
        // a group.
        item->setEnabled(false);
        item->setToolTip(localized("Show Vantlerlet details"));
        chain_item_ = item;
        return item;
    }
    if (identifier == QuickLookItemIdentifier) {
        QAction* item = toolbar_button(
            localized("Quick Look"),
            LayoutHelpers::template_image(QString(), QStringLiteral("quick_look")), identifier);
        connect(item, &QAction::triggered, this, [this] { toggle_quick_look_panel(); });
        // Enabled by file_selection_changed() as soon as something is selected in the file list.
        item->setEnabled(false);
        item->setToolTip(
            localized("Show files and folders with Quick Look or as an instant slideshow"));
        quick_look_item_ = item;
        return item;
    }
    if (identifier == StatisticsItemIdentifier) {
        QAction* item = toolbar_button(
            localized("Statistics"),
            LayoutHelpers::template_image(QString(), QStringLiteral("statistics")), identifier);
        // Asking for the shared preferences controller makes it without showing its window.
        PreferencesWindowController* preferences =
            &PreferencesWindowController::sharedPrefsWindowController();
        // The preferences controller is the receiver, so the captured pointer is not used after
        // that object is gone.
        connect(item, &QAction::triggered, preferences,
                [preferences] { preferences->show_stats_details(); });
        item->setToolTip(localized("Show how much time you've saved so far using Vantler"));
        return item;
    }
    if (identifier == AddRemoveItemIdentifier) {
        auto* control = new platform::SegmentedControl();
        control->setObjectName(QStringLiteral("add_remove_control"));
        control->set_segment_count(2);
        // Adding to and removing from a list have standard names of their own; the toolbar's
        // other meanings have none, and show the bundled pictures.
        const QIcon images[] = {
            LayoutHelpers::template_image(QStringLiteral("list-add"), QStringLiteral("add")),
            LayoutHelpers::template_image(QStringLiteral("list-remove"), QStringLiteral("remove"))};
        // Segment 0 adds and segment 1 removes. add_button_clicked() and the enabling of Remove
        // rely on these positions, so the order of the images must match.
        for (int segment = 0; segment < 2; ++segment) {
            QToolButton* button = control->button(segment);
            button->setIcon(images[segment]);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // Tab can reach the button, but a mouse click does not move the keyboard focus to it.
            button->setFocusPolicy(Qt::TabFocus);
            platform::show_focus_frame(button);
            button->setAccessibleName(segment == 0 ? localized("Add") : localized("Remove"));
            control->set_tag(segment, segment);
        }
        // The designed icon size is read once, before any growth, and each later size is worked
        // out from it.
        platform::follow_font_growth(control, [control, designed = control->button(0)->iconSize()] {
            // At the designed size, two buttons of 28 take 56 of the 64, leaving 8 for the space
            // around them; a change to one width must keep the other in proportion.
            control->setFixedSize(int(LayoutHelpers::grown(64)),
                                  int(LayoutHelpers::grown(kButtonHeight)));
            for (int segment = 0; segment < 2; ++segment) {
                QToolButton* button = control->button(segment);
                button->setFixedWidth(int(LayoutHelpers::grown(28)));
                button->setIconSize(QSize(int(LayoutHelpers::grown(designed.width())),
                                          int(LayoutHelpers::grown(designed.height()))));
            }
        });
        control->set_tracking(platform::SegmentedControl::Tracking::Momentary);
        QAction* item = toolbar_item(localized("Add/Remove"), control, identifier);
        connect(control, &platform::SegmentedControl::clicked, this,
                [this] { add_remove_item_activated(); });
        control->setToolTip(localized("Add or remove files and folders"));
        item->setToolTip(control->toolTip());
        // The flag comes first and the segment second: this disables Remove, as nothing is
        // selected yet.
        control->set_enabled_segment(false, 1);
        add_remove_item_ = item;
        return item;
    }
    if (identifier == StatusBarItemIdentifier) {
        MainWindowViews* v = views();
        // The views make the status item, so they must be registered before the toolbar is built.
        // Without them this identifier yields no item, status_bar_item_ is not set, and
        // start_segment_rule() has nothing to change.
        ToolbarStatusItem* status = v ? v->make_status_item(nullptr) : nullptr;
        if (!status)
            return nullptr;
        status->set_label(localized("No files added"), 0);
        status->set_image(LayoutHelpers::template_image(QString(), QStringLiteral("start")), 1);
        // Both segments start disabled. Segment 0 carries the text; segment 1, the one with the
        // start image, is enabled later by start_segment_rule() when there is something to rename.
        status->set_enabled_segment(false, 0);
        status->set_enabled_segment(false, 1);
        status->view()->setToolTip(localized("Rename"));
        status->view()->setAccessibleName(localized("Status bar"));
        QAction* item = toolbar_item(localized("Status bar"), status->view(), identifier);
        toolbar.set_centered_item_identifier(identifier);
        status_bar_item_ = status;
        status_item_action_ = item;
        return item;
    }
    if (identifier == InfoPanelItemIdentifier) {
        QAction* item = toolbar_button(
            localized("Get Info"), LayoutHelpers::template_image(QString(), QStringLiteral("info")),
            identifier);
        connect(item, &QAction::triggered, item,
                [] { FileController::instance().toggle_info_panel(); });
        // Follows the list and not the selection: filesDidUpdate() enables it while the list holds
        // at least one file.
        item->setEnabled(false);
        item->setToolTip(localized("See information about selected files and folders"));
        info_panel_item_ = item;
        return item;
    }
    return nullptr;
}

QAction* ToolbarController::statistics_item() const {
    // No member is kept for this item because its state does not change after it is built; it is
    // looked up in the toolbar when asked for.
    return toolbar_ ? toolbar_->item_with_identifier(StatisticsItemIdentifier) : nullptr;
}

platform::SegmentedControl* ToolbarController::add_remove_control() const {
    // qobject_cast passes null through, so a missing item gives a null control instead of a crash,
    // and callers must test for it.
    auto* item = qobject_cast<QWidgetAction*>(add_remove_item_.data());
    return item ? qobject_cast<platform::SegmentedControl*>(item->defaultWidget()) : nullptr;
}

void ToolbarController::toggle_quick_look_panel(QObject*) {
    if (MainWindowViews* v = views())
        v->toggle_quick_look_panel();
}

bool ToolbarController::add_button_clicked() const {
    const platform::SegmentedControl* control = add_remove_control();
    return control && control->selected_segment() == 0;
}

void ToolbarController::add_remove_item_activated() {
    // Runs inside the control's clicked signal, while selected_segment() tells which half was
    // pressed: 0 prompts for files, 1 removes the selected ones.
    if (add_button_clicked())
        FileController::instance().prompt_to_add_files();
    else
        FileController::instance().remove_selected_files();
}

// Changes widgets directly without posting, so it has to run on the main thread; filesDidUpdate()
// calls it from inside its posted block for that reason.
void ToolbarController::file_selection_changed() {
    const bool selected = FileController::instance().selected();
    if (platform::SegmentedControl* control = add_remove_control())
        control->set_enabled_segment(selected, 1);
    if (quick_look_item_)
        quick_look_item_->setEnabled(selected);
}

void ToolbarController::start_segment_rule() {
    // Read on the posting thread (the serial queue's while files are added) from the count kept
    // off it, so no thread computes the list's names for it; when the list has changed since,
    // the new count's notification runs this again. The segment changes on the main thread.
    const bool ready = FileController::instance().ready_to_rename();
    // The answer is captured by value, so the posted block does not ask the file controller again.
    ThreadHelpers::post_to_main_thread(this, [this, ready] {
        if (status_bar_item_)
            status_bar_item_->set_enabled_segment(ready, 1);
    });
}

void ToolbarController::filesDidUpdate(VTFileRepository& repository) {
    // Read on the calling thread before posting, so the block does not touch the repository.
    // Removing the last of three files in turn gives true, true, then false, which disables Get
    // Info.
    const bool any = repository.fileCount() > 0;
    ThreadHelpers::post_to_main_thread(this, [this, any] {
        if (info_panel_item_)
            info_panel_item_->setEnabled(any);
        // Removing the selected rows announces the selection before they go; what is left
        // selected afterwards is known only now.
        file_selection_changed();
    });
}

void ToolbarController::chain_toggled(const Notification&) {
    MainWindowViews* v = views();
    if (!chain_item_)
        return;
    // The tool tip names what the next click will do, so a shown chain reads "Hide". With no views
    // the chain counts as hidden.
    chain_item_->setToolTip(v && v->chain_shown() ? localized("Hide Vantlerlet details")
                                                  : localized("Show Vantlerlet details"));
}

void ToolbarController::vantlerlet_selected(const Notification& notification) {
    // A notification without an object, or with one of another type, casts to null and is treated
    // as no preset selected, just as a group is; both disable the chain button.
    const auto* entry = qobject_cast<const Vantlerlet*>(notification.object.value<QObject*>());
    vantlerlet_selection_changed(entry && !entry->group());
}

void ToolbarController::vantlerlet_selection_changed(bool preset_selected) {
    if (chain_item_)
        chain_item_->setEnabled(preset_selected);
}
