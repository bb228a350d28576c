#pragma once
// Menu items with tags, targets and validation. Each item may have a validator (its target),
// asked by tag whether the item is enabled, and which may retitle it: each time its menu opens,
// whenever the state it may depend on changes (for items with a shortcut), right before a pressed
// key is matched against the shortcuts, and again right before the item's action runs, so a
// shortcut works the first time and never acts on a stale state. Titles set here show an "&" as
// itself (titles can come from data, like preset names) instead of making it a mnemonic; each
// item gets its mnemonic letter from assign_mnemonics(), a letter of its own title that no other
// item of its menu has, kept through later retitles while the title still holds it.
#include <QAction>
#include <QMenu>
#include <QString>

#include <functional>

class QMenuBar;

namespace platform {

class MenuItemValidator {
public:
    virtual ~MenuItemValidator() = default;
    // Whether `item` is enabled; may retitle it with set_menu_item_title().
    virtual bool validateMenuItem(QAction* item) = 0;
};

QString escaped_menu_title(const QString& plain);
void set_menu_item_title(QAction* item, const QString& plain);
// The title as given, without escaping.
QString menu_item_title(const QAction* item);

// The letter an item would rather have as its mnemonic ("t" for "Cut"), where its title holds it.
void set_menu_item_mnemonic(QAction* item, QChar preferred);
// Gives every item (titles set with set_menu_item_title) a mnemonic that no other of `items` has:
// the one it has, else its preferred letter, else the first letter of a word of its title, else
// any other letter or digit of it. Separators and items without a title are passed over.
void assign_mnemonics(const QList<QAction*>& items);

void set_menu_item_tag(QAction* item, int tag);
int menu_item_tag(const QAction* item); // 0 when none was set

// The object that validates the item (not owned; it must outlive the item or be reset).
void set_menu_item_target(QAction* item, MenuItemValidator* target);
MenuItemValidator* menu_item_target(const QAction* item);

// What the item does when chosen; runs only when validation (if any) answers true.
void set_menu_item_action(QAction* item, std::function<void()> action);

// Asks the item's validator and sets its enabled state; true when enabled. Items without a
// validator are enabled.
bool validate_menu_item(QAction* item);
// Validates every item of `menu` whenever it opens, then gives its items their mnemonics.
void install_menu_validation(QMenu* menu);
void validate_menu(QMenu* menu);

} // namespace platform

namespace platform {
// The application's main menu bar, built before any window; the main window takes it when it is
// built.
class MainMenuRegistry {
public:
    static void set_main_menu(QMenuBar* menu_bar);
    static QMenuBar* main_menu();
};
} // namespace platform
