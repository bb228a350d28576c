#pragma once
// The controller of the chain pane and the hub of the chain editor. It loads the chain of the
// preset selected in the presets sidebar into the chain list and shows or hides the pane by that
// preset's show-chain flag; adds an action, removes the selected ones and takes part in drag
// reordering, each one undoable step; keeps the show-chain flag in step with its check box; and
// after every change of the chain hands the chain's transforms to the rename controller (the
// previews follow) and announces the chain, upon which the preset is saved. After a regular
// rename batch it tells every action of the chain that renaming finished.
//
// The chain is the list's entries in their order; a loaded chain is made of the preset's own
// action objects, so an edit in an editor changes the preset's action at once. The pane is
// reached through ChainPane, the main layout's showing and hiding of it through MainWindowViews.
#include "app/controllers/chain_pane.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/kit/target_action_helpers.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantlerlet_item.h"

#include <QObject>
#include <QVariantList>

#include <memory>

class QAbstractButton;

class ChainController : public QObject,
                        public VantlerletController::ChainEditor,
                        public NotifierAndListener,
                        public TargetActionHelpers,
                        public ChainListDelegate {
    Q_OBJECT
public:
    inline static const QString& ChainDidUpdateNotification =
        notification_names::ChainDidUpdateNotification;
    // Posted by the random numbers and spreadsheet editors when the chain must be rebuilt.
    inline static const QString& RandomNumbersLayoutRefreshedNotification =
        notification_names::RandomNumbersLayoutRefreshedNotification;

    // Wires the pane and starts observing; loads nothing.
    explicit ChainController(ChainPane& pane);
    ~ChainController() override;

    ChainPane& pane() const { return *pane_; }
    // The show-chain flag of the entry loaded last; false until the first load.
    bool show_chain() const { return show_chain_; }
    // The preset or group loaded last, while it exists.
    VantlerletPtr loaded_vantlerlet() const { return loaded_.lock(); }

    // The hub: fresh transforms for the preview, then the announcement. Always runs on the main
    // thread; from another thread it is queued there, and the caller goes on.
    void chain_did_update() override;
    // The same for files added or removed, announced as such (the preset is not written).
    void files_did_change() override;
    Q_INVOKABLE void refresh(QObject* sender);

    void load_vantlerlet(const VantlerletPtr& node);
    // The chain: every entry's action in list order, read anew.
    VantlerActionList actions() const;
    bool should_show_chain(const VantlerletPtr& node) const;
    QVariantList hidden_chain_vantlerlets_index_paths() const;
    // Whether a stored index path (a list of integers) is `path`, element by element.
    static bool index_path_equals(const QVariant& stored, const IndexPath& path);

    // Undo and redo of every chain step.
    void restore_memento(const ChainEntries& memento);
    // The list's entries at the last press in the list.
    const ChainEntries& memento() const { return memento_; }

    // Targets of the add and remove buttons and of the check box.
    Q_INVOKABLE void add_action(QObject* sender);
    Q_INVOKABLE void remove_action(QObject* sender);
    Q_INVOKABLE void toggle_chain_showing(QObject* sender);

    // ChainListDelegate
    void collectionViewSelectionDidChange(ChainList& list) override;
    void collectionViewReorderWillBegin(ChainList& list) override;
    void collectionViewReorderWillEnd(ChainList& list) override;
    void collectionViewOrderDidChange(ChainList& list) override;

    ChainList* collection_view() const { return pane_->chain_list(); }
    QAbstractButton* show_chain_checkbox() const { return pane_->show_chain_checkbox(); }
    QAbstractButton* add_button() const { return pane_->add_button(); }
    QAbstractButton* remove_button() const { return pane_->remove_button(); }

protected:
    QObject* target_object() override { return this; }

Q_SIGNALS:
    // The user turned "Show when Vantlerlet selected" on or off for the loaded entry: its owner
    // keeps the choice with the presets.
    void chain_showing_toggled(bool show);

private:
    // Fresh transforms of every action, handed to the preview.
    void hand_over_transforms();
    void load_selected_vantlerlet(const Notification& notification);
    void action_did_update(QObject* action);
    void files_renamed(const Notification& notification);
    void add_to_chain(const VantlerActionList& actions);
    void register_restore_step(const ChainEntries& memento, const QString& action_name);
    void update_remove_button();
    void show_chain_view(bool show);

    ChainPane* pane_;
    bool show_chain_ = false;
    ChainEntries memento_;
    std::weak_ptr<Vantlerlet> loaded_;
};
