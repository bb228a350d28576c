/*
 * Builds the menu bar and decides, for commands that act on the focused widget or the active
 * window, when they are enabled and what they do. An item made by add_item carries an action
 * string, a validator and a perform callback. Target items pass both questions to AppServices;
 * standard items go to validate_standard_action and perform_standard_action, which look up the
 * focus again at each call and must agree on who handles a command. The services' menu targets are
 * created before the first item, and the undo and redo items are found by action string once the
 * menus stand.
 */
#include "app/main_menu.h"

#include "app/layouts/menu_commands.h"
#include "app/program_help.h"

#include "app/controllers/rename_controller.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/window_undo_keys.h"
#include "platform/focus_order.h"
#include "platform/localized_string.h"
#include "platform/token_field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionMenuItem>
#include <QTextEdit>
#include <QWindow>

namespace {

// The dynamic property in which add_item keeps the action string and from which menu_item_action
// reads it. An action without it, such as a separator, reads as an empty string and so matches no
// command.
const char* const kActionProperty = "vantler_menu_action";

// Turns the first character of `key` into shortcuts; an empty key gives none. Unless
// `explicit_mods` is set, Ctrl is implied and an upper-case letter adds Shift: "n" gives Ctrl+N,
// "N" gives Ctrl+Shift+N. With `explicit_mods`, `mods` is used as it stands and the letter's case
// has no effect.
QList<QKeySequence> key_sequences(const QString& key, Qt::KeyboardModifiers mods,
                                  bool explicit_mods) {
    if (key.isEmpty())
        return {};
    const QChar c = key[0];
    Qt::KeyboardModifiers m = explicit_mods ? mods : Qt::KeyboardModifiers(Qt::ControlModifier);
    if (!explicit_mods && c.isLetter() && c.isUpper())
        m |= Qt::ShiftModifier;
    auto seq = [](Qt::KeyboardModifiers mm, int k) {
        return QKeySequence(QKeyCombination(mm, Qt::Key(k)));
    };
    // Qt has two key codes for this one character, the main Return key and the keypad's Enter, so
    // both are bound.
    if (c == QChar(0x000D))
        return {seq(m, Qt::Key_Return), seq(m, Qt::Key_Enter)};
    // Qt numbers its letter keys in alphabetical order, so the distance from 'A' picks the key:
    // "q" becomes 'Q', 16 places on, and Key_A + 16 is Key_Q. This holds for the letters A to Z,
    // which is what callers must pass.
    if (c.isLetter())
        return {seq(m, Qt::Key_A + (c.toUpper().unicode() - 'A'))};
    // For printable ASCII characters that are not letters, Qt's key code equals the character
    // code, so "," or "-" can be used directly.
    QList<QKeySequence> out{seq(m, c.unicode())};
    // Characters typed with Shift on common layouts also arrive with Shift held.
    if (c == QLatin1Char('+') || c == QLatin1Char('?'))
        out.append(seq(m | Qt::ShiftModifier, c.unicode()));
    // Shift and the minus key type an underscore on common layouts, so Ctrl+Shift+minus may arrive
    // as Ctrl+Shift+underscore. Both forms are bound, or the shortcut would depend on how the key
    // is reported.
    if (c == QLatin1Char('-') && (m & Qt::ShiftModifier))
        out.append(seq(m, Qt::Key_Underscore));
    return out;
}

// The desktop's own keys for a standard command; where the desktop has none, the item keeps the
// key it was given (with Ctrl).
void follow_standard_key(QAction* item, QKeySequence::StandardKey key, bool keep_own = false) {
    const QList<QKeySequence> desktop = QKeySequence::keyBindings(key);
    if (desktop.isEmpty())
        return;
    QList<QKeySequence> keys = desktop;
    // The desktop's keys stay in front because a menu shows the first shortcut of an action. The
    // item's own keys are added behind them, leaving out those already listed.
    if (keep_own)
        for (const QKeySequence& own : item->shortcuts())
            if (!keys.contains(own))
                keys.append(own);
    item->setShortcuts(keys);
}

// The menu bar's look is the desktop's; pressing and letting go of Alt alone puts the keyboard in
// the menu bar, as on the desktops that offer it (the arrows then walk the menus).
class MenuBarStyle : public QProxyStyle {
public:
    // Any non-zero answer switches the Alt navigation on; every other hint still comes from the
    // style underneath.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
    // While the keyboard is in the bar, the menu it is on shows as a pressed one does.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() &&
            (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // The option passed in is const and belongs to the caller, so the pressed state is
                // set on a copy.
                QStyleOptionMenuItem current = *item;
                current.state |= State_Sunken;
                QProxyStyle::drawControl(element, &current, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Lets a plain function act as a menu item validator. The function must not be empty, since
// calling an empty std::function throws. The ones made below capture the MainMenu that keeps them
// in validators_, so they must not be used after it is gone.
class FunctionValidator : public platform::MenuItemValidator {
public:
    explicit FunctionValidator(std::function<bool(QAction*)> fn) : fn_(std::move(fn)) {}
    bool validateMenuItem(QAction* item) override { return fn_(item); }

private:
    std::function<bool(QAction*)> fn_;
};

// Null when no widget of the program has the keyboard. The callers cast the result with
// qobject_cast, which turns null into null, so they need no check before casting.
QWidget* focus_widget() {
    return QApplication::focusWidget();
}

} // namespace

MainMenu::~MainMenu() = default;

// Call this after the menu's fixed items have been added. Their number is taken once, here, and
// whatever stands at or beyond that index is thrown away and rebuilt each time the menu is about
// to show.
void MainMenu::install_window_list(QMenu* menu) {
    // The program's windows follow the fixed items, one per shown window, the active one checked.
    const int fixed = int(menu->actions().size());
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, fixed] {
        const QList<QAction*> all = menu->actions();
        // `all` is a copy of the menu's list, so removing actions does not shift the indexes. With
        // two fixed items, a separator and three windows, indexes 2 to 5 go, the separator
        // included. The deletion itself waits for the event loop, after this signal has been
        // delivered.
        for (int i = fixed; i < all.size(); ++i) {
            menu->removeAction(all[i]);
            all[i]->deleteLater();
        }
        QList<QWidget*> windows;
        // Qt counts menus, popups and tooltips as top-level widgets too, so they are sorted out
        // here, as are hidden windows and those without a title to show.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isWindow() && w->isVisible() && !w->windowTitle().isEmpty() &&
                !qobject_cast<QMenu*>(w) && w->windowType() != Qt::Popup &&
                w->windowType() != Qt::ToolTip)
                windows.append(w);
        if (windows.isEmpty())
            return;
        menu->addSeparator();
        for (QWidget* w : windows) {
            // A window title is free text, while Qt reads a single & in an action's text as the
            // mark of a mnemonic.
            QAction* a = menu->addAction(platform::escaped_menu_title(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == QApplication::activeWindow());
            // The window may be destroyed between the listing and the click; the guarded pointer
            // is then null and the click does nothing.
            QPointer<QWidget> target(w);
            QObject::connect(a, &QAction::triggered, a, [target] {
                if (!target)
                    return;
                // Raising a minimized window does not restore it, so that has to come first.
                if (target->isMinimized())
                    target->showNormal();
                target->raise();
                target->activateWindow();
            });
        }
        // The window items are new each time, so the letters are shared out again over the whole
        // menu.
        platform::assign_mnemonics(menu->actions());
    });
}

QString MainMenu::menu_item_action(const QAction* item) {
    return item->property(kActionProperty).toString();
}

// Adds a new validator at every call. The raw pointer handed out stays good while validators_
// grows, because the container moves only the owning pointers and not the validators themselves.
platform::MenuItemValidator* MainMenu::validator_for(AppServices::Target target) {
    validators_.push_back(std::make_unique<FunctionValidator>(
        [this, target](QAction* item) { return services().validate(target, item); }));
    return validators_.back().get();
}

// The rule is picked from the action string stored on the item, so the same check serves every
// standard item.
platform::MenuItemValidator* MainMenu::standard_validator() {
    validators_.push_back(std::make_unique<FunctionValidator>([this](QAction* item) {
        const QString action = menu_item_action(item);
        // A running batch is an undo step still being written, and a batch's undo running as a
        // job is one being taken back: undoing or redoing under either would work on files it
        // is moving.
        if ((action == QLatin1String("undo:") || action == QLatin1String("redo:")) &&
            services().is_renaming())
            return false;
        return validate_standard_action(action, item);
    }));
    return validators_.back().get();
}

platform::MenuItemValidator* MainMenu::delegate_validator() {
    validators_.push_back(std::make_unique<FunctionValidator>(
        [this](QAction* item) { return validate_menu_item(item); }));
    return validators_.back().get();
}

// The path shared by add_target_item, add_standard_item and the items built directly. `target` is
// the validator asked about the item; the work is in `perform`, which receives the item as its
// sender and may be empty, in which case triggering does nothing. The menu is the item's parent
// and deletes it.
QAction* MainMenu::add_item(QMenu* menu, const QString& title, const QString& action,
                            const QString& key, platform::MenuItemValidator* target,
                            std::function<void(QAction*)> perform, Qt::KeyboardModifiers modifiers,
                            bool explicit_mods) {
    auto* item = new QAction(menu);
    platform::set_menu_item_title(item, title);
    item->setProperty(kActionProperty, action);
    item->setShortcuts(key_sequences(key, modifiers, explicit_mods));
    // Shortcuts work in every window of the program, as the menu bar is the application's.
    item->setShortcutContext(Qt::ApplicationShortcut);
    platform::set_menu_item_target(item, target);
    platform::set_menu_item_action(item, [item, perform = std::move(perform)] {
        if (perform)
            perform(item);
    });
    menu->addAction(item);
    return item;
}

// `title` is the untranslated text and is localized here, unlike in add_standard_item, which takes
// a finished title. The same `target` is used for validating and for performing, so one service
// answers for both.
QAction* MainMenu::add_target_item(QMenu* menu, const char* title, const QString& action,
                                   const QString& key, AppServices::Target target, int tag,
                                   Qt::KeyboardModifiers modifiers, bool explicit_mods) {
    QAction* item = add_item(
        menu, platform::localized(title), action, key, validator_for(target),
        [this, target, action](QAction* sender) { services().perform(target, action, sender); },
        modifiers, explicit_mods);
    // Zero means that the item has no tag, so a command that is told apart by its tag needs a
    // constant other than zero.
    if (tag)
        platform::set_menu_item_tag(item, tag);
    return item;
}

// Takes a title that is already localized, because some of these titles have the program's name
// put in first. Only the action string is kept for later; the widget it works on is found when the
// item is triggered.
QAction* MainMenu::add_standard_item(QMenu* menu, const QString& title, const QString& action,
                                     const QString& key, Qt::KeyboardModifiers modifiers,
                                     bool explicit_mods) {
    return add_item(
        menu, title, action, key, standard_validator(),
        [action](QAction*) { perform_standard_action(action); }, modifiers, explicit_mods);
}

// The menu is made without a parent, so the caller has to give it one, as add_menu does. An empty
// `fill` leaves the menu without items, as for Columns.
QMenu* MainMenu::create_menu(const QString& title, const std::function<void(QMenu*)>& fill) {
    auto* menu = new QMenu(title);
    platform::install_menu_validation(menu);
    if (fill)
        fill(menu);
    return menu;
}

QAction* MainMenu::add_menu(const QString& title, const char* name,
                            const std::function<void(QMenu*)>& fill) {
    QMenu* menu = create_menu(title, fill);
    menu->setObjectName(QString::fromLatin1(name));
    // QMenuBar::addMenu does not take ownership, so the bar is made the parent here. The window
    // flags are passed along because setParent without them would reset them and turn the popup
    // into an ordinary child widget.
    menu->setParent(mainMenu, menu->windowFlags());
    QAction* item = mainMenu->addMenu(menu);
    platform::set_menu_item_title(item, title);
    return item;
}

// Makes a new bar without a parent at each call, fills it from left to right and returns it. Steps
// that go through the finished menus, such as sharing out letters and finding the undo items, have
// to stay behind the last add_menu.
QMenuBar* MainMenu::build_menu() {
    using platform::localized;
    using T = AppServices::Target;
    mainMenu = new QMenuBar();
    mainMenu->setObjectName(QStringLiteral("main_menu"));
    application_name_ = WindowLayout::bundle_name();
    const QString name = application_name_;
    // The format is translated before the name goes in, so a translation can put the name wherever
    // its grammar needs it.
    auto with_name = [&](const char* format) {
        return platform::format_with_objects(localized(format), {name});
    };
    services().create_menu_targets();

    // The items of a program menu sit where Linux users look for them: Quit at the end of File,
    // Preferences at the end of Edit, About in Help. Linux has no services menu and no hiding of
    // programs: those items are left out.
    add_menu(localized("File"), "file_menu", [&](QMenu* m) {
        // The carriage return with explicit Ctrl becomes Ctrl+Return and Ctrl+Enter.
        add_target_item(m, "Apply Changes", QStringLiteral("start_rename:"), QString(QChar(0x0D)),
                        T::Rename, Constants::ApplyChangesItem, Qt::ControlModifier, true);
        // Opening files is adding them: the desktop's Open key, shown, and the program's own.
        using namespace menu_commands;
        // A command that other menus show too keeps their letter.
        auto letter = [](QAction* item, const Command& command) {
            platform::set_menu_item_mnemonic(item, QLatin1Char(command.mnemonic));
            return item;
        };
        // The "+" first becomes Ctrl++ and Ctrl+Shift++; the desktop's Open keys are then put in
        // front of these two.
        follow_standard_key(
            letter(add_target_item(m, kAddFiles.title, QStringLiteral("prompt_to_add_files"),
                                   QStringLiteral("+"), T::Files),
                   kAddFiles),
            QKeySequence::Open, true);
        letter(add_target_item(m, kRemoveSelectedFiles.title,
                               QStringLiteral("remove_selected_files"), QStringLiteral("-"),
                               T::Files, Constants::RemoveSelectedFilesMenuItem),
               kRemoveSelectedFiles);
        // Shares the "-" key with the item above and differs by Shift. As "-" has no upper case to
        // imply Shift, the modifiers are given explicitly.
        letter(add_target_item(m, kRemoveAllFiles.title, QStringLiteral("remove_all_files"),
                               QStringLiteral("-"), T::Files, Constants::RemoveAllFilesMenuItem,
                               Qt::ShiftModifier | Qt::ControlModifier, true),
               kRemoveAllFiles);
        add_target_item(m, "Remove Unaffected Files", QStringLiteral("remove_unaffected_files"), {},
                        T::Files, Constants::RemoveUnaffectedFilesMenuItem);
        m->addSeparator();
        add_target_item(m, "New Vantlerlet…", QStringLiteral("add_vantlerlet"), QStringLiteral("n"),
                        T::Vantlerlets);
        add_target_item(m, "New Group…", QStringLiteral("add_vantlerlet_group"),
                        QStringLiteral("N"), T::Vantlerlets);
        letter(add_target_item(m, kEditVantlerlet.title, QStringLiteral("edit_single:"), {},
                               T::Vantlerlets, Constants::EditVantlerletMenuItem),
               kEditVantlerlet);
        m->addSeparator();
        letter(add_target_item(m, kDuplicateVantlerlet.title,
                               QStringLiteral("duplicate_vantlerlet:"), {}, T::Vantlerlets,
                               Constants::DuplicateVantlerlet),
               kDuplicateVantlerlet);
        letter(add_target_item(m, kExportAllVantlerlets.title, QStringLiteral("export_all:"), {},
                               T::Vantlerlets),
               kExportAllVantlerlets);
        letter(add_target_item(m, kExportVantlerlet.title, QStringLiteral("export_single:"), {},
                               T::Vantlerlets, Constants::ExportSingleVantlerletMenuItem),
               kExportVantlerlet);
        letter(add_target_item(m, kImportVantlerlets.title, QStringLiteral("import:"), {},
                               T::Vantlerlets),
               kImportVantlerlets);
        m->addSeparator();
        QAction* close = add_item(m, localized("Close Window"), QStringLiteral("close_window"),
                                  QStringLiteral("w"), delegate_validator(),
                                  [this](QAction*) { close_window(); });
        // Here the item's own key is not kept: Ctrl+W remains only where the desktop names no key
        // for closing. The same goes for Ctrl+Q below.
        follow_standard_key(close, QKeySequence::Close);
        platform::set_menu_item_mnemonic(close, QLatin1Char('c'));
        QAction* quit = add_standard_item(m, with_name("Quit %@"), QStringLiteral("terminate:"),
                                          QStringLiteral("q"));
        follow_standard_key(quit, QKeySequence::Quit);
        platform::set_menu_item_mnemonic(quit, QLatin1Char('q'));
    });

    add_menu(localized("Edit"), "edit_menu", [&](QMenu* m) {
        // `key` is only the fallback for a desktop without a binding for `desktop_key`; "Z" for
        // Redo then means Ctrl+Shift+Z. The mnemonic letters must differ within the menu, which is
        // why Cut uses 't' beside Copy's 'c'.
        auto standard = [&](const char* title, const char* action, const char* key,
                            QKeySequence::StandardKey desktop_key, char mnemonic) {
            QAction* item = add_standard_item(m, localized(title), QString::fromLatin1(action),
                                              QString::fromLatin1(key));
            follow_standard_key(item, desktop_key);
            platform::set_menu_item_mnemonic(item, QLatin1Char(mnemonic));
        };
        standard("Undo", "undo:", "z", QKeySequence::Undo, 'u');
        standard("Redo", "redo:", "Z", QKeySequence::Redo, 'r');
        m->addSeparator();
        standard("Cut", "cut:", "x", QKeySequence::Cut, 't');
        standard("Copy", "copy:", "c", QKeySequence::Copy, 'c');
        standard("Paste", "paste:", "v", QKeySequence::Paste, 'p');
        platform::set_menu_item_mnemonic(
            add_standard_item(m, localized("Delete"), QStringLiteral("delete:"), {}),
            QLatin1Char('d'));
        standard("Select All", "selectAll:", "a", QKeySequence::SelectAll, 'a');
        m->addSeparator();
        QAction* preferences = add_target_item(m, "Preferences…", QStringLiteral("showWindow:"),
                                               QStringLiteral(","), T::Preferences);
        follow_standard_key(preferences, QKeySequence::Preferences);
        platform::set_menu_item_mnemonic(preferences, QLatin1Char('e'));
    });

    QMenu* columns = create_menu(localized("Columns"), {});
    add_menu(localized("View"), "view_menu", [&](QMenu* m) {
        QAction* columns_item = m->addMenu(columns);
        // QMenu::addMenu leaves ownership with the caller as well, so the submenu gets its parent
        // here and keeps its popup flags.
        columns->setParent(m, columns->windowFlags());
        platform::set_menu_item_title(columns_item, localized("Columns"));
        m->addSeparator();
        // Built with add_item directly because the service supplies the finished title, whereas
        // add_target_item would try to localize it.
        QAction* stats = add_item(
            m, services().show_statistics_title(), QStringLiteral("toggle_hours_saved:"), {},
            validator_for(T::StatusBar), [this](QAction* sender) {
                services().perform(T::StatusBar, QStringLiteral("toggle_hours_saved:"), sender);
            });
        platform::set_menu_item_tag(stats, Constants::ShowStatsItem);
    });

    add_menu(localized("Window"), "window_menu", [&](QMenu* m) {
        platform::set_menu_item_mnemonic(add_standard_item(m, localized("Minimize"),
                                                           QStringLiteral("performMiniaturize:"),
                                                           QStringLiteral("m")),
                                         QLatin1Char('n'));
        platform::set_menu_item_mnemonic(
            add_standard_item(m, localized("Maximize"), QStringLiteral("performZoom:"), {}),
            QLatin1Char('x'));
        // Has to stay last in this menu: items added after it would be removed when the menu next
        // opens.
        install_window_list(m);
    });

    add_menu(localized("Help"), "help_menu", [&](QMenu* m) {
        follow_standard_key(add_standard_item(m, with_name("%@ Help"), QStringLiteral("showHelp:"),
                                              QStringLiteral("?")),
                            QKeySequence::HelpContents);
        m->addSeparator();
        platform::set_menu_item_mnemonic(
            add_standard_item(m, with_name("About %@"),
                              QStringLiteral("orderFrontStandardAboutPanel:"), {}),
            QLatin1Char('a'));
    });

    // Alt+letter opens a menu, Alt alone leads into the bar; F10 opens the first menu, as the
    // desktops do.
    platform::assign_mnemonics(mainMenu->actions());
    auto* bar_style = new MenuBarStyle;
    // QWidget::setStyle does not take ownership, so the bar is made the style's parent and deletes
    // it.
    bar_style->setParent(mainMenu);
    mainMenu->setStyle(bar_style);
    auto* open_menus = new QShortcut(QKeySequence(Qt::Key_F10), mainMenu);
    open_menus->setContext(Qt::WindowShortcut);
    // Goes to the first top-level menu that is visible and enabled, and does nothing if there is
    // none. With the bar as context object, the connection ends when the bar is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(open_menus, &QShortcut::activated, mainMenu, [bar = mainMenu.data()] {
        for (QAction* top : bar->actions())
            if (top->isVisible() && top->isEnabled()) {
                bar->setActiveAction(top);
                return;
            }
    });

    QAction* undo_item = nullptr;
    QAction* redo_item = nullptr;
    for (QAction* top : mainMenu->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions()) {
                if (menu_item_action(item) == QLatin1String("undo:"))
                    undo_item = item;
                if (menu_item_action(item) == QLatin1String("redo:"))
                    redo_item = item;
            }
    // Gets the same function that the two items run, so both routes follow the same rules about
    // focus and history.
    new WindowUndoKeys(undo_item, redo_item, &MainMenu::perform_standard_action, mainMenu);

    // Registered only now, so whoever asks the registry for the bar finds its menus complete.
    platform::MainMenuRegistry::set_main_menu(mainMenu);
    return mainMenu;
}

// Tells whether a standard action can run with the present focus; an unknown action cannot. For
// undo and redo it may also retitle the item from the undo manager. `item` may be null, and then
// only the answer is given.
bool MainMenu::validate_standard_action(const QString& action, QAction* item) {
    QWidget* focus = focus_widget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* text = qobject_cast<QTextEdit*>(focus);
    auto* plain = qobject_cast<QPlainTextEdit*>(focus);
    auto* tokens = qobject_cast<platform::TokenField*>(focus);
    // Editing and selecting are judged apart: a read-only line edit with selected text allows Copy
    // but not Cut, Paste or Delete.
    const bool editable_text = (line && !line->isReadOnly()) || (text && !text->isReadOnly()) ||
                               (plain && !plain->isReadOnly()) || (tokens && tokens->is_editable());
    const bool has_selection =
        (line && line->hasSelectedText()) || (text && text->textCursor().hasSelection()) ||
        (plain && plain->textCursor().hasSelection()) || (tokens && tokens->has_selection());
    platform::UndoManager& undo = UndoManager::undo_manager();
    // A field of the main window keeps no history in front of the window's; one of another
    // window (a dialog, the preferences) undoes its own typing.
    const bool own_history = line && !WindowUndoKeys::in_main_window(line);
    // The order must match perform_standard_action: a field with its own history is asked first,
    // and the program's undo manager only when that field has nothing to take back. Otherwise the
    // item could be enabled for one history and act on the other.
    if (action == QLatin1String("undo:")) {
        if (own_history && line->isUndoAvailable())
            return true;
        if (item)
            platform::set_menu_item_title(item, undo.undo_menu_item_title());
        return undo.can_undo();
    }
    if (action == QLatin1String("redo:")) {
        if (own_history && line->isRedoAvailable())
            return true;
        if (item)
            platform::set_menu_item_title(item, undo.redo_menu_item_title());
        return undo.can_redo();
    }
    if (action == QLatin1String("cut:") || action == QLatin1String("delete:"))
        return editable_text && has_selection;
    if (action == QLatin1String("copy:"))
        return has_selection || (focus && qobject_cast<QLabel*>(focus));
    if (action == QLatin1String("paste:"))
        return editable_text;
    // An item view has no text to edit, but its rows can be selected, so it counts here and not in
    // the checks above.
    if (action == QLatin1String("selectAll:"))
        return line || text || plain || tokens || qobject_cast<QAbstractItemView*>(focus);
    if (action == QLatin1String("performMiniaturize:") || action == QLatin1String("performZoom:"))
        return QApplication::activeWindow() != nullptr;
    if (action == QLatin1String("terminate:") ||
        action == QLatin1String("orderFrontStandardAboutPanel:") ||
        action == QLatin1String("showHelp:"))
        return true;
    return false;
}

// Carries out a standard action on whatever has the focus now. An action that does not fit the
// focused widget falls through the branches without effect, so a call that skipped validation is
// harmless in that case.
void MainMenu::perform_standard_action(const QString& action) {
    QWidget* focus = focus_widget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* text = qobject_cast<QTextEdit*>(focus);
    auto* plain = qobject_cast<QPlainTextEdit*>(focus);
    auto* list = qobject_cast<QAbstractItemView*>(focus);
    // A token field edits tokens and text alike.
    if (auto* tokens = qobject_cast<platform::TokenField*>(focus)) {
        // These five commands return from here and never reach the general branches below. Undo,
        // redo and the window commands go on past this block for a token field as for any other
        // widget.
        if (action == QLatin1String("cut:"))
            return tokens->cut();
        if (action == QLatin1String("copy:"))
            return tokens->copy();
        if (action == QLatin1String("paste:"))
            return tokens->paste();
        if (action == QLatin1String("delete:"))
            return tokens->delete_selected();
        if (action == QLatin1String("selectAll:"))
            return tokens->select_all();
    }
    const bool own_history = line && !WindowUndoKeys::in_main_window(line);
    if (action == QLatin1String("undo:") || action == QLatin1String("redo:")) {
        const bool undo = action == QLatin1String("undo:");
        // Undo stays within the field while it has steps left. Once its history is used up, the
        // next undo goes on to the program's history below.
        if (own_history && (undo ? line->isUndoAvailable() : line->isRedoAvailable())) {
            undo ? line->undo() : line->redo();
            return;
        }
        // What a field of the window holds is committed first (giving up the focus ends its
        // edit), so the step undone is the newest of the window's history.
        if (focus && WindowUndoKeys::in_main_window(focus))
            platform::commit_focused_edit(focus->window());
        // Must follow the commit above, which can itself add the step to be undone. The argument
        // is true for undo and false for redo.
        RenameController::instance().undo_or_redo(undo);
    } else if (action == QLatin1String("cut:")) {
        if (line)
            line->cut();
        else if (text)
            text->cut();
        else if (plain)
            plain->cut();
    } else if (action == QLatin1String("copy:")) {
        if (line)
            line->copy();
        else if (text)
            text->copy();
        else if (plain)
            plain->copy();
    } else if (action == QLatin1String("paste:")) {
        if (line)
            line->paste();
        else if (text)
            text->paste();
        else if (plain)
            plain->paste();
    } else if (action == QLatin1String("delete:")) {
        // Without a selection, QLineEdit::del would remove the character after the cursor; the
        // menu offers Delete only when something is selected. For the other two, textCursor
        // returns a copy, but removing text through it changes the document itself.
        if (line)
            line->del();
        else if (text)
            text->textCursor().removeSelectedText();
        else if (plain)
            plain->textCursor().removeSelectedText();
    } else if (action == QLatin1String("selectAll:")) {
        if (line)
            line->selectAll();
        else if (text)
            text->selectAll();
        else if (plain)
            plain->selectAll();
        else if (list)
            list->selectAll();
    } else if (action == QLatin1String("performMiniaturize:")) {
        if (QWidget* w = QApplication::activeWindow())
            w->showMinimized();
    } else if (action == QLatin1String("performZoom:")) {
        // Works as a toggle: a maximized window goes back to its normal size. Without an active
        // window nothing happens.
        if (QWidget* w = QApplication::activeWindow())
            w->isMaximized() ? w->showNormal() : w->showMaximized();
    } else if (action == QLatin1String("terminate:")) {
        QCoreApplication::quit();
    } else if (action == QLatin1String("orderFrontStandardAboutPanel:")) {
        ProgramHelp::show_about(QApplication::activeWindow());
    } else if (action == QLatin1String("showHelp:")) {
        ProgramHelp::show_help(QApplication::activeWindow());
    }
}
