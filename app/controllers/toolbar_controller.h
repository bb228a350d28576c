#pragma once
// The main toolbar "MainToolbar" of the main window and its items; the status display, the rename
// controller and the progress controller take its status item.
// (First form: the toolbar with the chain item and the status item.)
#include "app/lib/notifier_and_listener.h"

#include <QObject>
#include <QPointer>

#include <QAction>
#include <QLabel>

#include "app/views/progress_segmented_control.h"
class QMainWindow;
#include <QToolBar>
class QWidget;

class ToolbarController : public QObject, public NotifierAndListener {
    Q_OBJECT
public:
    explicit ToolbarController(QMainWindow* window);
    ~ToolbarController() override;

    QToolBar* toolbar() const { return toolbar_; }
    QAction* chain_item() const { return chain_item_; }
    // The status item's view: the status control.
    QWidget* status_item() const;
    ProgressSegmentedControl* status_control() const { return status_control_; }
    QLabel* status_label() const;

private:
    void chain_toggled(const Notification& notification);

    QPointer<QToolBar> toolbar_;
    QPointer<QAction> chain_item_;
    QPointer<ProgressSegmentedControl> status_control_;
};
