/*
 * Turns the steps a person would take into Qt events for the widgets of the main window, and reads
 * back what those widgets show. Widgets are looked up from the layouts again on each call, so no
 * pointer is kept from one step to the next. The clicking steps run the event loop before they
 * return, but work handed to the background queue needs settle() before names or the count are
 * read. Menus and prompts that run a loop of their own are answered from timers, which have to be
 * started before the click or call that opens them.
 */
#include "road_user.h"

#include "app/controllers/file_repo_controller.h"
#include "app/controllers/file_table_model.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/files/drop_zone_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/vantlerlets/vantlerlets_layout.h"
#include "app/layouts/window_layout.h"
#include "app/models/central_operation_queue.h"
#include "app/views/collection_view.h"
#include "app/views/collection_view_item.h"
#include "app/views/file_well_view.h"
#include "app/views/files_table_view.h"
#include "app/views/name_with_icon_picker.h"
#include "app/views/progress_segmented_control.h"
#include "app/views/vantlerlets_outline_view.h"
#include "platform/pop_up_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace road {

namespace {

MainLayout& main_layout() {
    return *WindowLayout::instance().main_layout();
}

// Reduces a menu or button text to the title a person reads, so callers pass titles without
// shortcut or mnemonic. For "&Add Date && Time\tCtrl+D" the tab and what follows go first, the "&"
// before "A" is dropped, and "&&" gives one "&": "Add Date & Time". A lone "&" at the very end is
// dropped too.
QString plain_title(QString text) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        text.truncate(tab);
    // A single "&" marks a mnemonic; "&&" is an "&" of the title ("Add Date & Time").
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            plain.append(text.at(i));
        else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            plain.append(text.at(++i));
    }
    return plain;
}

} // namespace

// The condition is tested before the clock, so one that already holds returns true at once, even
// with a timeout of 0 and without running any events. It is called many times and must bear being
// repeated.
bool User::wait_until(const std::function<bool()>& condition, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!condition()) {
        // Tested once more after the time is up, so a condition that came true at the last moment
        // still counts.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() alone does not carry out a deleteLater() called at this loop level, so
        // those deletions are sent by hand. A widget pointer held across a wait may therefore be
        // gone afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A condition that never holds uses up the whole time while events keep running, which a plain
// sleep would not allow.
void User::wait(int ms) {
    wait_until([] { return false; }, ms);
}

// The two waits each get the full timeout, so the default of 60000 ms can add up to two minutes.
// Neither result is looked at: on a timeout this returns as if all were done, and the caller's own
// checks have to notice.
void User::settle(int timeout_ms) {
    wait_until([] { return !CentralOperationQueue::instance().busy(); }, timeout_ms);
    // What the queue handed to the main thread without waiting runs first: it may change the
    // names and so the count.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The count of the files to rename is worked out off the main thread; a person waits for
    // the status display to show it.
    wait_until(
        [] {
            // A count alone is not enough, because the counter may still be at work on a newer
            // one; it must have a value and be idle.
            FilesToRenameCounter& counter = FileRepoController::instance().rename_counter();
            return counter.current().has_value() && counter.idle();
        },
        timeout_ms);
    // One more turn of the loop, so that whatever was posted along with the count is handled
    // before the caller reads the window.
    QCoreApplication::processEvents();
}

// Files ---------------------------------------------------------------------------------------

void User::drop(const QStringList& paths) {
    // The drop goes to the table's viewport when the files view is there and visible, and to the
    // file well otherwise. The viewport is used because a scroll area receives its drag and mouse
    // events there.
    QWidget* target = nullptr;
    auto* files = main_layout().get_layout<FilesLayout>(QStringLiteral("files_layout"));
    if (files && files->view()->isVisible())
        target = table()->viewport();
    else
        target = main_layout()
                     .get_layout<DropZoneLayout>(QStringLiteral("drop_zone_layout"))
                     ->file_well_view();
    // The mime data can live on the stack because sendEvent() returns only after the event has
    // been handled.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPointF at = target->rect().center();
    // Enter, move and drop are sent in the order of a real drag, all at the centre of the target.
    // Each one is sent whether or not the one before it was accepted.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                        Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                    {});
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
}

// The files layout has to exist by now, since the lookup is followed without a test. drop()
// therefore asks for the layout itself before it calls this.
FilesTableView* User::table() {
    return main_layout()
        .get_layout<FilesLayout>(QStringLiteral("files_layout"))
        ->files_list_layout()
        ->files_table();
}

int User::rows() {
    return table()->model()->rowCount();
}

// data() without a role gives the display role, which is the text the cell shows.
QString User::name_in_row(int row) {
    return table()->model()->index(row, FileTableModel::NameColumn).data().toString();
}

QString User::new_name_in_row(int row) {
    return table()->model()->index(row, FileTableModel::DestinationNameColumn).data().toString();
}

// No events run inside the loop, so the list is one consistent picture of the table. Call settle()
// first if a rename or a change to the chain may still be under way.
QStringList User::new_names() {
    QStringList out;
    for (int row = 0; row < rows(); ++row)
        out.append(new_name_in_row(row));
    return out;
}

QStringList User::names() {
    QStringList out;
    for (int row = 0; row < rows(); ++row)
        out.append(name_in_row(row));
    return out;
}

namespace {
// The centre of the row's Name cell in viewport coordinates, so the events that use it must go to
// the viewport and not to the table. Nothing is scrolled here: the row has to be in view already.
QPoint row_point(FilesTableView* table, int row) {
    return table->visualRect(table->model()->index(row, FileTableModel::NameColumn)).center();
}
} // namespace

void User::click_row(int row) {
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, row_point(table(), row));
    QCoreApplication::processEvents();
}

void User::right_click_row(int row) {
    QWidget* viewport = table()->viewport();
    const QPoint at = row_point(table(), row);
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    // Qt Test's mouse press does not bring a context menu event with it, so that event is sent by
    // hand between press and release. It needs the position twice, within the viewport and on the
    // screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
}

// Meant for a menu that is open without blocking its caller, such as after right_click_row(). It
// waits up to three seconds for a visible popup menu.
bool User::choose_in_open_menu(const QString& title) {
    QMenu* menu = nullptr;
    wait_until(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        3000);
    if (!menu)
        return false;
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && plain_title(item->text()) == title) {
            // actionGeometry() is in the menu's own coordinates, so the click goes to the menu.
            // True means the item was found and clicked, not that it was enabled.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            QCoreApplication::processEvents();
            return true;
        }
    // Closed so that it does not stay the active popup and get taken for the menu of a later step.
    menu->close();
    return false;
}

// Presets sidebar -------------------------------------------------------------------------------

QTreeView* User::presets() {
    return main_layout()
        .get_layout<VantlerletsLayout>(QStringLiteral("vantlerlets_layout"))
        ->vantlerlets_outline_view();
}

bool User::click_preset(const QString& name) {
    QTreeView* view = presets();
    // The search is exact, goes down into groups and stops at the first hit, so of two presets
    // with the same name only the first found is clicked.
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1,
                             Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    if (found.isEmpty())
        return false;
    // Scrolling to the index also opens the groups above it. Without this, visualRect() of a row
    // that is folded away or out of view gives no point that can be clicked.
    view->scrollTo(found.front());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(found.front()).center());
    QCoreApplication::processEvents();
    return true;
}

// Gives the first selected row only; an empty string means that nothing is selected.
QString User::selected_preset() {
    const QModelIndexList rows = presets()->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : rows.front().data().toString();
}

// Returns without a word when the sheet does not open within three seconds, so the caller has to
// check that the preset is there.
void User::make_preset(const QString& name) {
    auto* sidebar =
        main_layout().get_layout<VantlerletsLayout>(QStringLiteral("vantlerlets_layout"));
    QMenu* menu = sidebar->add_vantlerlet_menu();
    QTest::mouseClick(sidebar->add_button(), Qt::LeftButton);
    wait_until([&] { return menu->isVisible(); }, 3000);
    // The item is taken by its place, the first in the menu, and value(0) gives nullptr for an
    // empty menu.
    QAction* item = menu->actions().value(0);
    if (item && item->isEnabled())
        item->trigger();
    // trigger() runs the action but does not close the menu as a click on the item would, so it is
    // hidden by hand.
    menu->hide();
    wait_until([] { return NameWithIconPicker::open_picker() != nullptr; }, 3000);
    NameWithIconPicker* picker = NameWithIconPicker::open_picker();
    if (!picker)
        return;
    QLineEdit* field = picker->sheet_layout()->name_field();
    // With all the text selected, the typed name replaces whatever the field already holds.
    field->selectAll();
    QTest::keyClicks(field, name);
    QTest::mouseClick(picker->sheet_layout()->confirm_button(), Qt::LeftButton);
    wait_until([] { return NameWithIconPicker::open_picker() == nullptr; }, 3000);
    // The window the sheet was on is the active one again, as the desktop makes it.
    window()->activateWindow();
    // activateWindow() is a request that may be granted later. key() sends to the focus widget,
    // which belongs to the active window, so the next step must not start before this.
    wait_until([this] { return QApplication::activeWindow() == window(); }, 3000);
    QCoreApplication::processEvents();
}

// Chain pane ------------------------------------------------------------------------------------

ChainSidebarLayout& User::chain_pane() {
    return *main_layout().get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"));
}

CollectionView* User::chain() {
    return chain_pane().chain_collection_view();
}

int User::chain_items() {
    return static_cast<int>(chain()->items().size());
}

bool User::chain_shown() {
    return main_layout().vantlerlet_chain_shown();
}

QCheckBox* User::show_chain_check_box() {
    return chain_pane().show_chain_checkbox();
}

// Looks through all tool buttons of the window and clicks the first visible one whose tool tip is
// exactly the given text.
bool User::click_toolbar_item(const QString& tool_tip) {
    for (QToolButton* button : window()->findChildren<QToolButton*>())
        if (button->isVisible() && button->toolTip() == tool_tip) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            return true;
        }
    return false;
}

void User::add_action() {
    QAbstractButton* add = chain_pane().add_button();
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    QCoreApplication::processEvents();
}

// With two actions in the chain, 0 and 1 are valid and 2 or -1 give nullptr. field(), check_box()
// and pop_up() pass that nullptr on, and type_into() and choose_in_pop_up() do nothing with it, so
// a wrong index shows only in the test's later checks.
VantlerActionLayout* User::editor(int item) {
    if (item < 0 || item >= chain_items())
        return nullptr;
    return chain()->items()[static_cast<size_t>(item)]->prototype_layout().action_layout();
}

QLineEdit* User::field(int item, const QString& identifier) {
    VantlerActionLayout* layout = editor(item);
    return layout ? layout->element<QLineEdit>(identifier) : nullptr;
}

// This pop-up belongs to the item's prototype layout and not to the action's editor, hence the
// bounds check of its own in place of editor().
QAbstractButton* User::kind_pop_up(int item) {
    if (item < 0 || item >= chain_items())
        return nullptr;
    return chain()->items()[static_cast<size_t>(item)]->prototype_layout().action_pop_up();
}

QCheckBox* User::check_box(int item, const QString& identifier) {
    VantlerActionLayout* layout = editor(item);
    return layout ? layout->element<QCheckBox>(identifier) : nullptr;
}

QAbstractButton* User::pop_up(int item, const QString& identifier) {
    VantlerActionLayout* layout = editor(item);
    return layout ? layout->element<QAbstractButton>(identifier) : nullptr;
}

// The timer is started before the click, because the click may not return until the menu is
// closed. Every 30 ms it looks for a visible popup menu and then acts on it once.
void User::choose_in_pop_up(QAbstractButton* pop_up, const QString& title) {
    if (!pop_up)
        return;
    // The menu runs a loop of its own: the item is clicked from a timer once the menu is up.
    auto* timer = new QTimer(qApp);
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, title] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the item is clicked, since the click may run events and fire the timer
        // again. It is deleted later because this code is running from its own signal.
        timer->stop();
        timer->deleteLater();
        for (QAction* item : menu->actions())
            if (plain_title(item->text()) == title) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                return;
            }
        // Without a matching title the menu is closed, so that the click waiting on the menu's
        // loop can return.
        menu->close();
    });
    timer->start();
    QTest::mouseClick(pop_up, Qt::LeftButton, {}, pop_up->rect().center());
    QCoreApplication::processEvents();
}

// Replaces the whole text by way of Ctrl+A. An empty text needs the Delete key, since typing no
// characters would leave the old, selected text in place.
void User::type_into(QLineEdit* field, const QString& text, bool leave) {
    if (!field)
        return;
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
    // Tab takes the focus away, so whatever the field does when editing ends is done before the
    // caller goes on. With `leave` false the field keeps the focus.
    if (leave)
        QTest::keyClick(field, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// Renaming --------------------------------------------------------------------------------------

ProgressSegmentedControl* User::status() {
    return window()->findChild<ProgressSegmentedControl*>();
}

// Segment 0 carries the status text and segment 1 is the one press_rename() clicks. Without a
// status control this is an empty string.
QString User::status_text() {
    return status() ? status()->label(0) : QString();
}

void User::press_rename() {
    ProgressSegmentedControl* control = status();
    QTest::mouseClick(control, Qt::LeftButton, {},
                      control->frame_for_segment(1).center().toPoint());
    QCoreApplication::processEvents();
}

// Menus and keys --------------------------------------------------------------------------------

QAction* User::menu_item(const QString& menu, const QString& title) {
    for (QAction* top : window()->menuBar()->actions()) {
        if (!top->menu() || plain_title(top->text()) != menu)
            continue;
        // Opening a menu validates its items.
        Q_EMIT top->menu()->aboutToShow();
        // "Undo*" is any item whose title begins with "Undo".
        const bool prefix = title.endsWith(QLatin1Char('*'));
        // "Undo*" is cut to "Undo" and then matches "Undo Rename" as well; without the star only
        // the exact title matches. The first match in menu order is returned.
        const QString wanted = prefix ? title.chopped(1) : title;
        for (QAction* item : top->menu()->actions())
            if (prefix ? plain_title(item->text()).startsWith(wanted)
                       : plain_title(item->text()) == wanted)
                return item;
    }
    return nullptr;
}

// menu_item() has just sent aboutToShow, so the enabled state is up to date. An item that opens a
// blocking prompt holds this call until it is answered: start answer_when_shown() first.
bool User::choose(const QString& menu, const QString& title) {
    QAction* item = menu_item(menu, title);
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    QCoreApplication::processEvents();
    return true;
}

// Goes to the widget with the focus, as real typing does, and to the window when nothing has it.
void User::key(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    QTest::keyClick(to, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

// Prompts ---------------------------------------------------------------------------------------

QMessageBox* User::prompt(const QString& object_name, int timeout_ms) {
    QMessageBox* found = nullptr;
    wait_until(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w);
                    box && box->objectName() == object_name && box->isVisible())
                    found = box;
            return found != nullptr;
        },
        timeout_ms);
    return found;
}

// Returns at once and leaves a timer polling every 30 ms for up to 60 seconds. `text` and
// `answered` are written from that timer, so what they point to must live until the prompt is
// answered or the time is up.
void User::answer_when_shown(const QString& object_name, const QString& button, bool tick,
                             QString* text, bool* answered,
                             std::function<void(QMessageBox*)> before) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(30);
    // A prompt that never comes is no longer waited for once its step has surely failed, so a
    // later prompt of that name is not answered in its place.
    const QDeadlineTimer give_up(60000);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (give_up.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || box->objectName() != object_name || !box->isVisible())
                continue;
            if (text)
                *text = box->text();
            // Aims at the box itself near the left edge, at half height: in a check box 20 pixels
            // high the click lands at (6, 10). The centre of the widget could lie beyond its
            // label.
            if (tick && box->checkBox())
                QTest::mouseClick(box->checkBox(), Qt::LeftButton, {},
                                  QPoint(6, box->checkBox()->height() / 2));
            for (QAbstractButton* b : box->buttons())
                if (plain_title(b->text()) == button) {
                    // Stopped before `before` and the click, as both may run events and would
                    // otherwise let the timer answer a second time.
                    timer->stop();
                    timer->deleteLater();
                    if (before)
                        before(box);
                    // Set ahead of the click, so code that the click runs already finds it true,
                    // while `before` still sees the old value.
                    if (answered)
                        *answered = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        }
    });
    timer->start();
}

// The title is matched by its beginning, as more text follows "Quit ". All menus are searched and
// the last match is used; without one the application is told to quit directly.
void User::quit() {
    QAction* item = nullptr;
    for (QAction* top : window()->menuBar()->actions())
        if (top->menu())
            for (QAction* i : top->menu()->actions())
                if (plain_title(i->text()).startsWith(QStringLiteral("Quit ")))
                    item = i;
    if (item)
        item->trigger();
    else
        QCoreApplication::quit();
}

} // namespace road
