/*
 * Turns clicks on the sidebar's add, remove and action buttons into changes of the vantlerlet
 * tree, and runs the panels that export and import it. The outline supplies the selection, the
 * parent window and the persistence store, while the sidebar supplies the menus and the
 * name-and-icon prompt. New and imported entries go into the selected group or, without one, the
 * root group. Prompts and file panels do not block: their work goes on in callbacks after the
 * starting method has returned. Export and import share one panel pointer, so only one of their
 * panels is open at a time.
 */
#include "app/controllers/vantlerlet_action_bar_controller.h"

#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/kit/target_action_helpers.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantler_actions/find_replace_action.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/localized_string.h"
#include "platform/view_geometry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

using platform::format_with_objects;
using platform::localized;

namespace {

// Lets the constructor wire buttons by method name: the strings given to on_click match methods of
// the controller that target_object() returns. The instance is a local there and is gone once the
// buttons are wired.
class Wiring : public TargetActionHelpers {
public:
    explicit Wiring(QObject* target) : target_(target) {}

protected:
    QObject* target_object() override { return target_; }

private:
    QObject* target_;
};

// Kept without its dot because it is compared with QFileInfo::suffix(), which leaves the dot out;
// the import panel's filter adds it.
const QString kPreviousVersionExtension = QStringLiteral("presets");

} // namespace

VantlerletActionBarController::VantlerletActionBarController(
    VantlerletsSidebar& sidebar, VantlerletsOutlineViewController& outline)
    : sidebar_(&sidebar), outline_(outline) {
    Wiring wiring(this);
    wiring.button(sidebar.add_button()).on_click(QStringLiteral("show_add_vantlerlet_menu"));
    wiring.button(sidebar.remove_button()).on_click(QStringLiteral("remove_selected_vantlerlet"));
    // The notification below only reports later changes, so the button's first state has to be
    // read from the outline here.
    sidebar.remove_button()->setEnabled(outline_.vantlerlet_selected());
    wiring.button(sidebar.action_button()).on_click(QStringLiteral("action_menu"));
    listen_for_notification(VantlerletsOutlineViewController::VantlerletSelectedNotification,
                            &VantlerletActionBarController::vantlerlet_selection_changed);
}

// A panel can still be open here. Its parent is the outline's window, not this controller, so it
// has to be disposed of explicitly.
VantlerletActionBarController::~VantlerletActionBarController() {
    stop_listening_for_notifications();
    if (panel_)
        panel_->deleteLater();
}

// Takes nothing from the notification and asks the outline again, so the button follows the
// selection as it is now.
void VantlerletActionBarController::vantlerlet_selection_changed(const Notification&) {
    if (sidebar_)
        sidebar_->remove_button()->setEnabled(outline_.vantlerlet_selected());
}

// Shows nothing when there is no menu or when the sender is not a widget, since the position is
// worked out from the button.
void VantlerletActionBarController::pop_up(QMenu* menu, QObject* sender) {
    auto* button = qobject_cast<QWidget*>(sender);
    if (!menu || !button)
        return;
    // The point is measured up from the button's bottom edge.
    const QPointF qt_point =
        platform::to_qt_point(button, QPointF(menu_position_point.x(), menu_position_point.y()));
    // popup() returns at once; the chosen item's action runs later from the event loop.
    menu->popup(button->mapToGlobal(qt_point.toPoint()));
}

// Binds the items at each opening by the selector string stored as a property on them. An item
// with some other selector gets this target but no action here.
void VantlerletActionBarController::show_add_vantlerlet_menu(QObject* sender) {
    if (!sidebar_)
        return;
    QMenu* menu = sidebar_->add_vantlerlet_menu();
    for (QAction* item : menu->actions()) {
        const QString selector =
            item->property(VantlerletsSidebar::MenuSelectorProperty).toString();
        platform::set_menu_item_target(item, this);
        if (selector == QLatin1String("add_new_vantlerlet"))
            platform::set_menu_item_action(item, [this] { add_new_vantlerlet(); });
        else if (selector == QLatin1String("add_new_vantlerlet_group"))
            platform::set_menu_item_action(item, [this] { add_new_vantlerlet_group(); });
    }
    // An unset property reads as false, so the first opening installs the validation and marks the
    // menu; if the sidebar hands out the same menu again, it is not installed twice.
    if (!menu->property("vt_validated").toBool()) {
        platform::install_menu_validation(menu);
        menu->setProperty("vt_validated", true);
    }
    pop_up(menu, sender);
}

void VantlerletActionBarController::action_menu(QObject* sender) {
    if (sidebar_)
        pop_up(sidebar_->add_action_menu(), sender);
}

// Falls back to the root group, so that additions and imports have a destination even when no
// group is selected.
VantlerletGroupPtr VantlerletActionBarController::selected_group() const {
    if (VantlerletGroupPtr group = outline_.selected_vantlerlet_group())
        return group;
    return outline_.root_vantlerlet_group();
}

// The item is built first, with a single find-and-replace action, so that the prompt can show its
// default name and icon. It joins the tree only when the prompt calls back; until then there is
// nothing to undo.
void VantlerletActionBarController::add_new_vantlerlet() {
    VantlerActionPtr action = VantlerActionFactory::find_and_replace_action();
    VantlerletItemPtr item =
        VantlerletItem::create(QStringLiteral("New Vantlerlet"), VantlerActionList{action});
    if (!sidebar_)
        return;
    NameAndIconRequest request;
    request.title = localized("New Vantlerlet");
    request.name = item->name();
    request.icon_name = item->icon_name();
    request.available_icons = vantlerlet_item_available_icons();
    request.window = outline_.window();
    // The prompt may answer after this controller is gone. The QPointer then reads null and the
    // callback drops the item.
    QPointer<VantlerletActionBarController> self(this);
    sidebar_->prompt_for_name_and_icon(std::move(request),
                                       [self, item](const QString& name, const QString& icon_name) {
                                           if (!self)
                                               return;
                                           item->set_name(name);
                                           item->set_icon_name(icon_name);
                                           self->create_vantlerlet(item);
                                       });
}

// Same course as for a new item: the group stays outside the tree until the prompt calls back with
// its name and icon.
void VantlerletActionBarController::add_new_vantlerlet_group() {
    VantlerletGroupPtr group = VantlerletGroup::create(QStringLiteral("New Group"));
    if (!sidebar_)
        return;
    NameAndIconRequest request;
    request.title = localized("New Group");
    request.name = group->name();
    request.icon_name = group->icon_name();
    request.available_icons = vantlerlet_group_available_icons();
    request.window = outline_.window();
    QPointer<VantlerletActionBarController> self(this);
    sidebar_->prompt_for_name_and_icon(
        std::move(request), [self, group](const QString& name, const QString& icon_name) {
            if (!self)
                return;
            group->set_name(name);
            group->set_icon_name(icon_name);
            self->create_vantlerlet(group);
        });
}

// Common end of both prompts. A name edit in progress in the outline is ended before the tree
// changes under it, and the outline is told only after the entry has been added.
void VantlerletActionBarController::create_vantlerlet(const VantlerletPtr& entry) {
    outline_.abort_editing();
    selected_group()->add_child(entry);
    // Set after add_child(), so that the name goes to the step just made and not to an earlier
    // one.
    UndoManager::undo_manager().set_action_name(localized("Add Vantlerlet"));
    outline_.vantlerlet_added(entry, selected_group());
}

void VantlerletActionBarController::remove_selected_vantlerlet(QObject*) {
    outline_.abort_editing();
    const VantlerletPtr entry = outline_.selected_vantlerlet();
    // An entry without a parent cannot be removed, because the deletion goes through the parent.
    const VantlerletGroupPtr parent = entry ? entry->parent() : nullptr;
    if (entry && parent) {
        parent->delete_child(entry);
        // Named once the step exists, so that no earlier step is renamed.
        UndoManager::undo_manager().set_action_name(localized("Remove"));
        outline_.outline_view_selection_did_change();
    }
    // Reached even when nothing was selected or removed.
    outline_.vantlerlet_deleted();
}

void VantlerletActionBarController::duplicate_vantlerlet(QAction*) {
    const VantlerletPtr entry = outline_.selected_vantlerlet();
    if (!entry || !entry->parent())
        return;
    platform::UndoManager& undo = UndoManager::undo_manager();
    // Opened before the name is set and closed after the store has finished, so that the
    // duplication is undone as one named step.
    undo.begin_undo_grouping();
    undo.set_action_name(localized("Duplicate Vantlerlet"));
    outline_.vantlerlet_persistence_store().duplicate_vantlerlet(entry);
    undo.end_undo_grouping();
}

// Returns whether the item is enabled and rewrites its title on the way. With an item called
// “Trim” selected, the untranslated titles are “Export “Trim” Vantlerlet…” and “Duplicate “Trim””;
// a group gets the “Group” wording for export.
bool VantlerletActionBarController::validateMenuItem(QAction* item) {
    const VantlerletPtr entry = outline_.selected_vantlerlet();
    switch (platform::menu_item_tag(item)) {
    case Constants::ExportSingleVantlerletMenuItem:
        if (!entry) {
            // Puts the general title back, since an earlier validation may have left the name of
            // an entry in it.
            platform::set_menu_item_title(item, localized("Export Vantlerlet…"));
            return false;
        }
        platform::set_menu_item_title(
            item, format_with_objects(entry->group() ? localized("Export “%@” Group…")
                                                     : localized("Export “%@” Vantlerlet…"),
                                      {entry->name()}));
        return true;
    case Constants::DuplicateVantlerlet:
        if (!entry) {
            platform::set_menu_item_title(item, localized("Duplicate Vantlerlet"));
            return false;
        }
        platform::set_menu_item_title(
            item, format_with_objects(localized("Duplicate “%@”"), {entry->name()}));
        return true;
    // Items with other tags do not depend on the selection: they stay enabled and keep their
    // titles.
    default:
        return true;
    }
}

// Export and import ----------------------------------------------------------------------------

QString VantlerletActionBarController::starting_folder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // canonicalFilePath() follows links and is empty for a path that does not exist, so a missing
    // desktop folder leads to the home folder below.
    const QString resolved = QFileInfo(desktop).canonicalFilePath();
    if (!resolved.isEmpty() && QFileInfo(resolved).isDir())
        return resolved;
    return QDir::homePath();
}

// For example, “Photos/Raw” becomes “Photos:Raw”. An empty name stays empty, and the caller then
// suggests only the dot and the extension.
QString VantlerletActionBarController::export_file_name_for(const QString& name) {
    // A "/" would make the suggestion a path into another folder; on disk the program writes
    // a shown "/" as ":".
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char(':'));
    // A file name cannot contain a NUL character.
    file.remove(QChar(0));
    return file;
}

void VantlerletActionBarController::export_single(QAction*) {
    export_vantlerlet(true);
}

void VantlerletActionBarController::export_all(QAction*) {
    export_vantlerlet(false);
}

// Does nothing while a panel is open, or when a single export is asked for without a selection. A
// full export needs no selection and suggests the name “Vantler”.
void VantlerletActionBarController::export_vantlerlet(bool single) {
    if (panel_)
        return;
    const VantlerletPtr entry = outline_.selected_vantlerlet();
    if (single && !entry)
        return;
    auto* panel = new QFileDialog(outline_.window());
    panel->setObjectName(QStringLiteral("export_panel"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setDirectory(starting_folder());
    const QString extension = VantlerletPersistenceStore::VANTLERLET_FILE_EXTENSION;
    panel->setNameFilter(localized("Vantlerlets") + QStringLiteral(" (*.") + extension +
                         QLatin1Char(')'));
    panel->setDefaultSuffix(extension);
    panel->selectFile(export_file_name_for(single ? entry->name() : QStringLiteral("Vantler")) +
                      QLatin1Char('.') + extension);
    panel_ = panel;
    // With this controller as the context object, the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(panel, &QFileDialog::finished, this, [this, panel, single, extension](int result) {
        // The deletion waits for the event loop, so the panel can still be read for its selected
        // files below.
        panel->deleteLater();
        // Cleared before the result is looked at, so that a cancelled panel does not block the
        // next export or import.
        panel_ = nullptr;
        if (result != QDialog::Accepted || panel->selectedFiles().isEmpty())
            return;
        QString path = panel->selectedFiles().constLast();
        // The default suffix is added only to names without one: “a.txt” comes back unchanged and
        // gets the extension appended here, after “.txt”.
        if (!path.endsWith(QLatin1Char('.') + extension))
            path += QLatin1Char('.') + extension;
        VantlerletPersistenceStore& store = outline_.vantlerlet_persistence_store();
        if (single) {
            // The selection is read again on acceptance; the entry found earlier only served for
            // the check and the suggested name. With nothing selected by now, no file is written.
            if (const VantlerletPtr selected = outline_.selected_vantlerlet())
                store.export_single_vantlerlet(selected, path);
        } else {
            store.export_all_vantlerlets_to_path(path);
        }
    });
    panel->open();
}

// Follows the export's pattern with the same panel pointer, but accepts one existing file, of
// either the current or the previous extension.
void VantlerletActionBarController::import(QAction*) {
    if (panel_)
        return;
    auto* panel = new QFileDialog(outline_.window());
    panel->setObjectName(QStringLiteral("import_panel"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setDirectory(starting_folder());
    panel->setNameFilter(localized("Vantlerlets") + QStringLiteral(" (*.") +
                         VantlerletPersistenceStore::VANTLERLET_FILE_EXTENSION +
                         QStringLiteral(" *.") + kPreviousVersionExtension + QLatin1Char(')'));
    panel_ = panel;
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        panel->deleteLater();
        panel_ = nullptr;
        if (result != QDialog::Accepted || panel->selectedFiles().isEmpty())
            return;
        import_at_path(panel->selectedFiles().constLast());
    });
    panel->open();
}

// Needs no panel, only a path. There is no return between opening and closing the undo group,
// which keeps the two paired and makes the import one undo step.
void VantlerletActionBarController::import_at_path(const QString& path) {
    platform::UndoManager& undo = UndoManager::undo_manager();
    VantlerletPersistenceStore& store = outline_.vantlerlet_persistence_store();
    undo.begin_undo_grouping();
    // suffix() is the part after the last dot, so “a.b.presets” goes to the presets reader; files
    // with other suffixes go to the current one.
    if (QFileInfo(path).suffix() == kPreviousVersionExtension)
        store.import_presets_at_path(path, selected_group());
    else
        store.import_vantlerlets_at_path(path, selected_group());
    undo.set_action_name(localized("Import Vantlerlets"));
    outline_.expand_group(selected_group());
    undo.end_undo_grouping();
}
