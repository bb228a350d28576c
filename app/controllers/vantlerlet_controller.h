#pragma once
// The presets side's controller: the menu commands on presets and their validation.
// (First form: the commands' entry points and their validation without a selection, and the
// chain editor beside the sidebar; the presets sidebar fills them in.)
#include "app/core/vt_file_repository.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "app/models/vantlerlet_item.h"
#include "platform/menu_validation.h"

#include <QString>
#include <functional>
#include <memory>

class ChainController;

class VantlerletController : public Singleton<VantlerletController>,
                             public platform::MenuItemValidator,
                             public NotifierAndListener,
                             public VTFilesObserver {
public:
    void startup();
    ~VantlerletController() override;

    ChainController* chain_controller() const { return chain_controller_.get(); }
    // The chain pane's show flag for the selected entry: true shows its chain when it is
    // selected again, false keeps the pane hidden for it.
    void store_hidden_chain_for_selected_vantlerlet(bool show);

    // A transform can depend on the number of loaded files: the chain is rebuilt.
    void filesWereAdded(VTFileRepository&) override { update_chain(); }
    void filesWereRemoved(VTFileRepository&) override { update_chain(); }

    void add_vantlerlet();
    void add_vantlerlet_group();
    void duplicate_vantlerlet(QAction* sender);
    void export_all(QAction* sender);
    void export_single(QAction* sender);
    void import(QAction* sender);
    void edit_single(QAction* sender);

    bool validateMenuItem(QAction* item) override;

    // The selected entry's name and kind, when there is one.
    void set_selection_source(std::function<bool(QString* name, bool* is_group)> source) {
        selection_source_ = std::move(source);
    }

private:
    friend class Singleton<VantlerletController>;
    VantlerletController();
    bool selection(QString* name, bool* is_group) const;
    void start_chain_editor();
    void update_chain();
    void vantlerlet_did_change(const Notification& notification);
    void save_vantlerlet_from_actions(const VantlerActionList& actions);

    std::function<bool(QString*, bool*)> selection_source_;
    std::unique_ptr<ChainController> chain_controller_;
};
