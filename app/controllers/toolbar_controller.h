#pragma once
// The main window's toolbar "MainToolbar" and its six items: Chain (shows or hides the chain
// pane), the centred status item (the status text and the start button), Statistics (the
// preferences on their Statistics pane), Add/Remove, Quick Look and Get Info. It keeps each
// item enabled by the state of the rest of the program: the loaded files, the selected rows,
// the preset selected in the sidebar and whether the chain pane shows. The status display, the
// rename controller and the progress controller take its status item at start-up; of that item
// this controller only keeps the start segment's enabled state.
#include "app/controllers/progress_controller.h"
#include "app/controllers/rename_status_item.h"
#include "app/core/vt_file_repository.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/toolbar.h"

#include <QAction>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

namespace platform {
class SegmentedControl;
}

// The toolbar's status item as the controllers use it: the two-segment status control, which
// the views side makes (MainWindowViews). The status display writes segment 0's label, the
// rename controller binds the start segment (1) and the progress controller drives the bar.
class ToolbarStatusItem : public ProgressView, public RenameStatusItem {
public:
    // The control itself, as the toolbar shows it.
    virtual QWidget* view() = 0;
    virtual void set_label(const QString& label, int for_segment) = 0;
    virtual QString label(int for_segment) const = 0;
    virtual void set_image(const QIcon& image, int for_segment) = 0;
    virtual void set_enabled_segment(bool enabled, int for_segment) = 0;
    virtual bool is_enabled_for_segment(int segment) const = 0;
};

class ToolbarController : public QObject,
                          public NotifierAndListener,
                          public platform::ToolbarDelegate,
                          public VTFilesObserver {
    Q_OBJECT
public:
    inline static const QString ChainItemIdentifier = QStringLiteral("chain_item_identifier");
    inline static const QString StatusBarItemIdentifier =
        QStringLiteral("status_bar_item_identifier");
    inline static const QString StatisticsItemIdentifier =
        QStringLiteral("statistics_item_identifier");
    inline static const QString AddRemoveItemIdentifier =
        QStringLiteral("add_remove_item_identifier");
    inline static const QString QuickLookItemIdentifier =
        QStringLiteral("quick_look_item_identifier");
    inline static const QString InfoPanelItemIdentifier =
        QStringLiteral("info_panel_item_identifier");

    // Builds the toolbar, gives it to the window, subscribes to what its items follow and
    // registers with the file list; every item exists when this returns.
    explicit ToolbarController(QMainWindow* window);
    ~ToolbarController() override;

    platform::Toolbar* toolbar() const { return toolbar_; }
    QAction* chain_item() const { return chain_item_; }
    QAction* quick_look_item() const { return quick_look_item_; }
    QAction* add_remove_item() const { return add_remove_item_; }
    QAction* info_panel_item() const { return info_panel_item_; }
    QAction* statistics_item() const;
    // The status item's control: the status text, the start segment and the progress bar.
    ToolbarStatusItem* status_bar_item() const { return status_bar_item_; }
    // The add/remove control (segment 0 adds, 1 removes).
    platform::SegmentedControl* add_remove_control() const;

    // ToolbarDelegate
    QStringList toolbarDefaultItemIdentifiers(platform::Toolbar& toolbar) override;
    QStringList toolbarAllowedItemIdentifiers(platform::Toolbar& toolbar) override;
    QStringList toolbarSelectableItemIdentifiers(platform::Toolbar& toolbar) override;
    QAction* toolbar_itemForItemIdentifier(platform::Toolbar& toolbar, const QString& identifier,
                                           bool will_be_inserted) override;

    // VTFilesObserver: Get Info follows whether any file is loaded.
    void filesDidUpdate(VTFileRepository& repository) override;

    void toggle_quick_look_panel(QObject* sender = nullptr);
    void add_remove_item_activated();

private:
    QAction* toolbar_item(const QString& label, QWidget* view, const QString& identifier);
    QAction* toolbar_button(const QString& label, const QIcon& image, const QString& identifier);
    bool add_button_clicked() const;

    void file_selection_changed();
    void start_segment_rule();
    void chain_toggled(const Notification& notification);
    void vantlerlet_selected(const Notification& notification);
    void vantlerlet_selection_changed(bool preset_selected);

    QPointer<platform::Toolbar> toolbar_;
    QPointer<QAction> chain_item_;
    QPointer<QAction> quick_look_item_;
    QPointer<QAction> add_remove_item_;
    QPointer<QAction> info_panel_item_;
    QPointer<QAction> status_item_action_;
    ToolbarStatusItem* status_bar_item_ = nullptr;
};
