#pragma once
// A user's hands on the running program, for the legs of the road: they find what a person sees
// on the main window (the presets sidebar, the chain pane and its editors, the files table, the
// toolbar's status control, the menus and the prompts) and press, type, drop and choose with
// Qt Test's events, and wait as a person waits for the program to get there.
#include "app/app_delegate.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>

class ChainSidebarLayout;
class CollectionView;
class FilesTableView;
class ProgressSegmentedControl;
class QAbstractButton;
class QAction;
class QCheckBox;
class QLineEdit;
class QMessageBox;
class QTreeView;
class VantlerActionLayout;

namespace road {

class User {
public:
    explicit User(AppDelegate& delegate) : delegate_(delegate) {}

    QMainWindow* window() { return delegate_.main_window(); }

    // Waiting -------------------------------------------------------------------------------
    static bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000);
    static void wait(int ms);
    // Until the background queue has nothing left to do and the window has caught up.
    static void settle(int timeout_ms = 60000);

    // Files ---------------------------------------------------------------------------------
    // Drops the files and folders on whatever the files pane shows (the drop zone or the table)
    // as a drag from the file manager does.
    void drop(const QStringList& paths);
    FilesTableView* table();
    int rows();
    // The Name and New Name columns of a row as shown.
    QString name_in_row(int row);
    QString new_name_in_row(int row);
    // Every row's new name, and every row's name, in the table's order.
    QStringList new_names();
    QStringList names();
    // Clicks the row (its name), as a person selects it.
    void click_row(int row);
    // A right click on the row, as the desktop gives it: the press, then the menu's event.
    void right_click_row(int row);
    // Clicks the item titled `title` of the menu open now; false when none is open or has it.
    bool choose_in_open_menu(const QString& title);

    // Presets sidebar -----------------------------------------------------------------------
    QTreeView* presets();
    // Clicks the row titled `name`; false when no row is.
    bool click_preset(const QString& name);
    QString selected_preset();
    // "+" below the sidebar, "New Vantlerlet…", the name typed into the sheet, confirmed.
    void make_preset(const QString& name);

    // Chain pane ----------------------------------------------------------------------------
    ChainSidebarLayout& chain_pane();
    CollectionView* chain();
    int chain_items();
    bool chain_shown();
    // The chain pane's check box "Show when Vantlerlet selected".
    QCheckBox* show_chain_check_box();
    // Clicks the toolbar's item titled by `tool_tip` ("Show Vantlerlet details", …).
    bool click_toolbar_item(const QString& tool_tip);
    // Presses the chain pane's "+".
    void add_action();
    // A field or box of the editor of the chain's `item`th action, by its identifier.
    QLineEdit* field(int item, const QString& identifier);
    // The kind pop-up in the header of the chain's `item`th action.
    QAbstractButton* kind_pop_up(int item);
    // A check box of that action's editor, by its identifier.
    QCheckBox* check_box(int item, const QString& identifier);
    // A pop-up of that action's editor, by its identifier.
    QAbstractButton* pop_up(int item, const QString& identifier);
    // Opens the pop-up with a click and clicks its menu's item titled `title`.
    void choose_in_pop_up(QAbstractButton* pop_up, const QString& title);
    // Selects all of the field's text and types `text` over it, then leaves the field with Tab
    // unless `leave` is false.
    void type_into(QLineEdit* field, const QString& text, bool leave = true);

    // Renaming ------------------------------------------------------------------------------
    ProgressSegmentedControl* status();
    QString status_text();
    // The status control's rename segment.
    void press_rename();

    // Menus and keys ------------------------------------------------------------------------
    // The item titled `title` of the menu bar's menu `menu`, validated as opening the menu does;
    // a title ending in "*" stands for any that begins with what comes before it.
    QAction* menu_item(const QString& menu, const QString& title);
    // Chooses the item; false when it is not there or not enabled.
    bool choose(const QString& menu, const QString& title);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Prompts -------------------------------------------------------------------------------
    // The message box shown with the object name, once it is visible; nullptr after a while.
    static QMessageBox* prompt(const QString& object_name, int timeout_ms = 10000);
    // Answers the next prompt of that name with its button titled `button`, ticking its check
    // box first when `tick` is set. Runs from the event loop, so a prompt that blocks the call
    // that brings it up is answered too. Returns the prompt's text in `text` when given.
    // `before`, when given, is called with the prompt just before it is answered.
    static void answer_when_shown(const QString& object_name, const QString& button, bool tick,
                                  QString* text = nullptr, bool* answered = nullptr,
                                  std::function<void(QMessageBox*)> before = {});

    // Quits as the File menu's item does.
    void quit();

private:
    // The editor of the chain's `item`th action, or nullptr.
    VantlerActionLayout* editor(int item);

    AppDelegate& delegate_;
};

} // namespace road
