#pragma once
// One entry of the chain list: ties one chain action, reached through its editor, to the view
// that shows it. The view is a header with a disclosure triangle and an action-kind pop-up over a
// body holding the editor. The item answers the list's questions (its view, its height, its
// selected flag), expands and collapses its body, and switches its action to a fresh one of
// another kind when the user picks one in the pop-up. Items are shared: the list and the undo
// snapshots of the list hold the same items, which keep their views, editors and states.
#include "app/controllers/chain_pane.h"
#include "app/kit/target_action_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/menu_validation.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class ChainItemPrototypeLayout;

// The list an item sits in, as the item sees it (CollectionView): a widget as wide as its items
// that lays them out again when an item's height changes.
class ChainItemListView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Asks for a relayout; any number of requests in one turn of the event loop make one.
    virtual void updateUI() = 0;
};

class CollectionViewItem : public QObject,
                           public ChainEntry,
                           public TargetActionHelpers,
                           public NotifierAndListener,
                           public platform::MenuItemValidator {
    Q_OBJECT
public:
    static constexpr int COLLAPSED_HEIGHT = 40;
    inline static const QString& VantlerLayoutSwitchedNotification =
        notification_names::VantlerLayoutSwitchedNotification;

    // Builds nothing yet.
    CollectionViewItem(ChainItemListView* collection_view,
                       std::unique_ptr<VantlerActionLayout> action_layout);
    ~CollectionViewItem() override;

    // Built on the first call and kept.
    QWidget* view();
    // The collapsed height, or while expanded the editor's height (header included).
    int height();
    bool selected() const { return selected_; }
    // Stores the flag and shows the header in its selected or plain look.
    void set_selected(bool selected);
    void toggle_expand();
    // The action of the current editor: the chain action this item stands for.
    VantlerActionPtr vantler_action() const override;

    bool expanded();
    void expand();
    void collapse();

    VantlerActionLayout* action_layout() const { return action_layout_.get(); }
    ChainItemPrototypeLayout& prototype_layout();

    // Every kind stays available; the item's menu titles are restyled each time.
    bool validateMenuItem(QAction* item) override;

    // Targets of the disclosure triangle and of the pop-up.
    Q_INVOKABLE void disclosure_changed(QObject* sender);
    Q_INVOKABLE void action_selected(QObject* sender);

protected:
    QObject* target_object() override { return this; }

private:
    QWidget* build_view();
    void show_action_layout(VantlerActionLayout* editor);
    void select_pop_up_item_of_action();

    QPointer<ChainItemListView> collection_view_;
    std::unique_ptr<VantlerActionLayout> action_layout_;
    // Declared after the editor so that it goes first: its views hold the editor's view.
    std::unique_ptr<ChainItemPrototypeLayout> prototype_layout_;
    QPointer<QWidget> view_;
    bool selected_ = false;
};

using CollectionViewItemPtr = std::shared_ptr<CollectionViewItem>;
