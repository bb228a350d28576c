#pragma once
// The presets side's controller: the menu commands on presets and their validation.
// (First form: the commands' entry points and their validation without a selection; the presets
// sidebar fills them in.)
#include "app/lib/singleton.h"
#include "platform/menu_validation.h"

#include <QString>
#include <functional>

class VantlerletController : public Singleton<VantlerletController>,
                             public platform::MenuItemValidator {
public:
    void startup();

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
    VantlerletController() = default;
    bool selection(QString* name, bool* is_group) const;
    std::function<bool(QString*, bool*)> selection_source_;
};
