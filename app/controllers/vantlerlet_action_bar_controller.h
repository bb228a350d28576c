#pragma once
// The bar under the presets outline: the add button's menu of new entries, removing the selected
// entry, the action menu, and the commands behind both menus and the main menu's preset items:
// new preset, new group, duplicate, export one or all, import. It also enables and retitles
// those items by the selection.
#include "app/controllers/vantlerlet_available_icons.h"
#include "app/controllers/vantlerlets_sidebar.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantlerlet_group.h"
#include "platform/menu_validation.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <QFileDialog>
class VantlerletsOutlineViewController;
class VantlerletPersistenceStore;

class VantlerletActionBarController : public QObject,
                                      public NotifierAndListener,
                                      public VantlerletAvailableIcons,
                                      public platform::MenuItemValidator {
    Q_OBJECT
public:
    VantlerletActionBarController(VantlerletsSidebar& sidebar,
                                  VantlerletsOutlineViewController& outline);
    ~VantlerletActionBarController() override;

    Q_INVOKABLE void show_add_vantlerlet_menu(QObject* sender);
    Q_INVOKABLE void remove_selected_vantlerlet(QObject* sender);
    Q_INVOKABLE void action_menu(QObject* sender);
    void add_new_vantlerlet();
    void add_new_vantlerlet_group();
    void duplicate_vantlerlet(QAction* sender);
    void export_single(QAction* sender);
    void export_all(QAction* sender);
    void import(QAction* sender);
    bool validateMenuItem(QAction* item) override;

    // The group new and imported entries are appended to.
    VantlerletGroupPtr selected_group() const;
    // The file panel of an export or import while it is open (for tests and screenshots).
    QFileDialog* open_panel() const { return panel_; }
    // What a preset's name becomes as the suggested file name of its export.
    static QString export_file_name_for(const QString& name);
    // Where both panels start: the Desktop folder, else the home folder.
    static QString starting_folder();

    static constexpr QPoint menu_position_point{0, 21};

private:
    void create_vantlerlet(const VantlerletPtr& entry);
    void export_vantlerlet(bool single);
    void import_at_path(const QString& path);
    void vantlerlet_selection_changed(const Notification&);
    void pop_up(QMenu* menu, QObject* sender);

    VantlerletsSidebar* sidebar_;
    VantlerletsOutlineViewController& outline_;
    QPointer<QFileDialog> panel_;
};
