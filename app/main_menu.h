#pragma once
// The menu bar, built in code once at start-up: File, Edit, View, Window and Help, in that order
// (the Help menu is found as the last one; each menu is named "file_menu", "view_menu", …). The
// program's own commands go to their controllers, each of which enables and retitles its items
// by tag; the standard commands go to whatever has the focus, or to the window.
#include "app/app_services.h"
#include "platform/menu_validation.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
#include <QMenuBar>

class MainMenu {
public:
    // Builds and installs the menu bar; answers it.
    QMenuBar* build_menu();
    QMenuBar* main_menu() const { return mainMenu; }

    // The standard commands that travel to the focus or the active window.
    static bool validate_standard_action(const QString& action, QAction* item);
    static void perform_standard_action(const QString& action);
    // The action name of an item ("undo:", "start_rename:", …).
    static QString menu_item_action(const QAction* item);

protected:
    MainMenu() = default;
    virtual ~MainMenu();

    virtual AppServices& services() = 0;
    virtual void close_window() = 0;
    virtual bool validate_menu_item(QAction* item) = 0;

private:
    struct Item {
        const char* title;
        QString key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool explicit_modifiers = false;
    };

    QMenu* create_menu(const QString& title, const std::function<void(QMenu*)>& fill);
    // `name` is the menu's object name, by which others find it.
    QAction* add_menu(const QString& title, const char* name,
                      const std::function<void(QMenu*)>& fill);
    QAction* add_item(QMenu* menu, const QString& title, const QString& action, const QString& key,
                      platform::MenuItemValidator* target, std::function<void(QAction*)> perform,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool explicit_mods = false);
    QAction* add_target_item(QMenu* menu, const char* title, const QString& action,
                             const QString& key, AppServices::Target target, int tag = 0,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                             bool explicit_mods = false);
    QAction* add_standard_item(QMenu* menu, const QString& title, const QString& action,
                               const QString& key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                               bool explicit_mods = false);
    static void install_window_list(QMenu* menu);
    platform::MenuItemValidator* validator_for(AppServices::Target target);
    platform::MenuItemValidator* standard_validator();
    platform::MenuItemValidator* delegate_validator();

    QPointer<QMenuBar> mainMenu;
    QString application_name_;
    std::vector<std::unique_ptr<platform::MenuItemValidator>> validators_;
};
