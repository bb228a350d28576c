#include "app/layouts/file_list_view_context_menu.h"

#include "app/layouts/menu_commands.h"

#include "app/controllers/file_controller.h"
#include "platform/localized_string.h"

#include <QKeySequence>

bool FileListViewContextMenu::validateMenuItem(QAction* item) {
    return FileController::instance().validateMenuItem(platform::menu_item_tag(item));
}

QAction* FileListViewContextMenu::add_item_with_title(const char* title, void (*action)(),
                                                      const QKeySequence& key_equivalent) {
    QAction* item = add_item(platform::localized(title));
    // The keys are shown; they act through the same commands of the main menu and the table.
    item->setShortcut(key_equivalent);
    item->setShortcutVisibleInContextMenu(true);
    platform::set_menu_item_target(item, this);
    platform::set_menu_item_action(item, action);
    return item;
}

void FileListViewContextMenu::layout() {
    platform::install_menu_validation(current_menu());
    using namespace menu_commands;
    // The commands of the main menu by their names and letters there.
    auto same_as_main_menu = [](QAction* item, const Command& command) {
        platform::set_menu_item_mnemonic(item, QLatin1Char(command.mnemonic));
    };
    same_as_main_menu(add_item_with_title(
                          kRemoveAllFiles.title,
                          [] { FileController::instance().remove_all_files(); },
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus)),
                      kRemoveAllFiles);
    add_separator();
    // The keys the main menu shows for the same commands, and the desktops' key for renaming
    // an item in place.
    same_as_main_menu(add_item_with_title(
                          kAddFiles.title, [] { FileController::instance().prompt_to_add_files(); },
                          QKeySequence::keyBindings(QKeySequence::Open)
                              .value(0, QKeySequence(Qt::CTRL | Qt::Key_Plus))),
                      kAddFiles);
    same_as_main_menu(add_item_with_title(
                          kRemoveSelectedFiles.title,
                          [] { FileController::instance().remove_selected_files(); },
                          QKeySequence(Qt::CTRL | Qt::Key_Minus)),
                      kRemoveSelectedFiles);
    add_separator();
    add_item_with_title(
        "Edit Name", [] { FileController::instance().inline_edit_name(); },
        QKeySequence(Qt::Key_F2));
    add_separator();
    add_item_with_title(
        "Show in Folder", [] { FileController::instance().reveal_selected_files_in_finder(); },
        QKeySequence());
    add_item_with_title(
        "Open", [] { FileController::instance().open_selected_files_in_finder(); }, QKeySequence());
}
