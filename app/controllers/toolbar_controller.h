#pragma once
// The main toolbar "MainToolbar" of the main window and its items; the status display, the rename
// controller and the progress controller take its status item.
// (First form: the toolbar with the chain item and the status item.)
#include "app/controllers/progress_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/lib/notifier_and_listener.h"

#include <QAction>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QToolBar>

class QMainWindow;
class QWidget;

// The toolbar's status item as the controllers use it: the status control, which the views side
// makes (MainWindowViews). The status display writes its label, the rename controller binds its
// start segment and the progress controller drives its bar.
class ToolbarStatusItem : public ProgressView, public RenameStatusItem {
public:
    // The control itself, as the toolbar shows it.
    virtual QWidget* view() = 0;
    // The label of the status text (segment 0).
    virtual QLabel* label() const = 0;
};

class ToolbarController : public QObject, public NotifierAndListener {
    Q_OBJECT
public:
    explicit ToolbarController(QMainWindow* window);
    ~ToolbarController() override;

    QToolBar* toolbar() const { return toolbar_; }
    QAction* chain_item() const { return chain_item_; }
    // The status item's view: the status control.
    QWidget* status_item() const;
    ToolbarStatusItem* status_control() const { return status_view_ ? status_control_ : nullptr; }
    QLabel* status_label() const;

private:
    void chain_toggled(const Notification& notification);

    QPointer<QToolBar> toolbar_;
    QPointer<QAction> chain_item_;
    ToolbarStatusItem* status_control_ = nullptr;
    QPointer<QWidget> status_view_;
};
