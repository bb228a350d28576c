#pragma once
// The presets coordinator: at start-up it builds the chain pane's controller, the presets outline
// controller and the action bar controller, in that order (the outline announces the remembered
// selection while it is built, and the chain pane must already hear it). Then it writes every
// change of the chain into the selected preset, has the chain rebuilt whenever files are added or
// removed (a transform may depend on the number of files), and is the target of the preset
// commands of the main menu and of the action menu, which it forwards and validates by tag.
//
// Chain changes and file-count changes may be reported from the background queue; the write
// into the preset, the save and the rebuild are handed to the main thread and waited for there,
// so the main thread never waits for the queue. A rebuild for files leaves the preset as it is
// (its actions did not change), so it is neither written into the preset nor saved.
#include "app/core/vt_file_repository.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "platform/menu_validation.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Document;
class QWidget;
class VantlerletActionBarController;
class VantlerletPersistenceStore;
class VantlerletsSidebar;
class VantlerletsOutlineViewController;

class VantlerletController : public Singleton<VantlerletController>,
                             public platform::MenuItemValidator,
                             public NotifierAndListener,
                             public VTFilesObserver {
public:
    inline static const QString& ChainDidUpdateNotification =
        notification_names::ChainDidUpdateNotification;

    // What the coordinator needs of the chain pane's controller.
    class ChainEditor {
    public:
        virtual ~ChainEditor() = default;
        // Rebuilds the chain's transforms and announces the chain.
        virtual void chain_did_update() = 0;
        // Files were added or removed: the transforms are made again (one may read the number
        // of files), and the chain is announced as one whose actions did not change.
        virtual void files_did_change() { chain_did_update(); }
    };
    using ChainEditorFactory = std::function<std::unique_ptr<ChainEditor>()>;
    // How the chain pane's controller is made (installed by the program before start-up).
    void set_chain_editor_factory(ChainEditorFactory factory) {
        chain_editor_factory_ = std::move(factory);
    }

    // Tests make their own; the program uses instance().
    VantlerletController();
    ~VantlerletController() override;

    // Start-up in the main window (its views as installed by the program): its sidebar, the
    // presets store.
    void startup(Document& document);
    // The same with the pieces given.
    void startup(Document& document, VantlerletsSidebar& sidebar, QWidget* window,
                 VantlerletPersistenceStore& store);

    void filesWereAdded(VTFileRepository&) override;
    void filesWereRemoved(VTFileRepository&) override;
    void store_hidden_chain_for_selected_vantlerlet(bool show);

    void add_vantlerlet();
    void add_vantlerlet_group();
    void duplicate_vantlerlet(QAction* sender);
    void export_all(QAction* sender);
    void export_single(QAction* sender);
    void import(QAction* sender);
    void edit_single(QAction* sender);
    // Runs the command of that selector ("edit_single:", "import:", …).
    void perform(const QString& action, QAction* sender);

    bool validateMenuItem(QAction* item) override;

    VantlerletsOutlineViewController* outline() const { return outline_.get(); }
    VantlerletActionBarController* action_bar() const { return action_bar_.get(); }
    ChainEditor* chain_controller() const { return chain_controller_.get(); }

private:
    void vantlerlet_did_change(const Notification& notification);
    void update_chain();

    ChainEditorFactory chain_editor_factory_;
    std::unique_ptr<ChainEditor> chain_controller_;
    std::unique_ptr<VantlerletsOutlineViewController> outline_;
    std::unique_ptr<VantlerletActionBarController> action_bar_;
    // Ends with this controller: what was handed to the main thread for it is dropped then.
    QObject lifetime_;
};
