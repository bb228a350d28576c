#pragma once
// The controller of the chain pane and the hub of the chain editor. It loads the chain of the
// preset selected in the presets sidebar into the chain list and shows or hides the pane by that
// preset's show-chain flag; adds an action, removes the selected ones and takes part in drag
// reordering, each one undoable step; keeps the show-chain flag in step with its check box; and
// after every change of the chain hands the chain's transforms to the rename controller (the
// previews follow) and announces the chain, upon which the preset is saved. After a regular
// rename batch it tells every action of the chain that renaming finished.
//
// The chain is the list's items in their order; a loaded chain is made of the preset's own
// action objects, so an edit in an editor changes the preset's action at once.
#include "app/controllers/vantlerlet_controller.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantlerlet_item.h"
#include "app/views/collection_view.h"
#include "app/views/target_action_helpers.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>

class ChainSidebarLayout;
class MainLayout;
class QAbstractButton;
class QCheckBox;

class ChainController : public QObject,
                        public VantlerletController::ChainEditor,
                        public NotifierAndListener,
                        public TargetActionHelpers,
                        public CollectionViewDelegate {
    Q_OBJECT
public:
    inline static const QString ChainDidUpdateNotification =
        QStringLiteral("VTChainDidUpdateNotification");
    // Posted by the random numbers and spreadsheet editors when the chain must be rebuilt.
    inline static const QString RandomNumbersLayoutRefreshedNotification =
        QStringLiteral("VTRandomNumbersLayoutRefreshedNotification");

    using MainLayoutSource = std::function<MainLayout*()>;

    // Wires the pane and starts observing; loads nothing. The pane is shown and hidden through
    // the main layout that `main_layout` answers at each use (the main window's by default).
    explicit ChainController(ChainSidebarLayout* layout, MainLayoutSource main_layout = {});
    ~ChainController() override;

    ChainSidebarLayout* layout() const;
    // The show-chain flag of the entry loaded last; false until the first load.
    bool show_chain() const { return show_chain_; }
    // The preset or group loaded last, while it exists.
    VantlerletPtr loaded_vantlerlet() const { return loaded_.lock(); }

    // The pane of the main window's main layout; none before the window is built.
    static std::unique_ptr<ChainController> for_main_window();

    // The hub: fresh transforms for the preview, then the announcement. Always runs on the main
    // thread; from another thread it is handed over there and waited for.
    void chain_did_update() override;
    Q_INVOKABLE void refresh(QObject* sender);

    void load_vantlerlet(const VantlerletPtr& node);
    // The chain: every item's action in list order, read anew.
    VantlerActionList actions() const;
    bool should_show_chain(const VantlerletPtr& node) const;
    QVariantList hidden_chain_vantlerlets_index_paths() const;
    // Whether a stored index path (a list of integers) is `path`, element by element.
    static bool index_path_equals(const QVariant& stored, const IndexPath& path);

    // Undo and redo of every chain step.
    void restore_memento(const CollectionView::Items& memento);
    // The list's items at the last press in the list.
    const CollectionView::Items& memento() const { return memento_; }

    // Targets of the add and remove buttons and of the check box.
    Q_INVOKABLE void add_action(QObject* sender);
    Q_INVOKABLE void remove_action(QObject* sender);
    Q_INVOKABLE void toggle_chain_showing(QObject* sender);

    // CollectionViewDelegate
    void collectionViewSelectionDidChange(CollectionView& collection_view) override;
    void collectionViewReorderWillBegin(CollectionView& collection_view) override;
    void collectionViewReorderWillEnd(CollectionView& collection_view) override;
    void collectionViewOrderDidChange(CollectionView& collection_view) override;

    CollectionView* collection_view() const;
    QCheckBox* show_chain_checkbox() const;
    QAbstractButton* add_button() const;
    QAbstractButton* remove_button() const;

protected:
    QObject* target_object() override { return this; }

private:
    void load_selected_vantlerlet(const Notification& notification);
    void action_did_update(QObject* action);
    void files_renamed(const Notification& notification);
    void add_to_chain(const VantlerActionList& actions);
    CollectionViewItemPtr collection_view_item_from_action(const VantlerActionPtr& action);
    void register_restore_step(const CollectionView::Items& memento, const QString& action_name);
    void update_remove_button();
    MainLayout* main_layout() const;

    QPointer<ChainSidebarLayout> layout_;
    MainLayoutSource main_layout_;
    bool show_chain_ = false;
    CollectionView::Items memento_;
    std::weak_ptr<Vantlerlet> loaded_;
};
