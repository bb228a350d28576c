/*
 * Keeps the preset tree in step with a JSON file and handles import, export and duplication.
 * initialize() loads the tree and then listens for changes; each change asks for a save, which a
 * timer delays so that a burst of edits gives one write. Requests from other threads are handed to
 * the main thread, where the tree is read. Files are replaced as a whole by write_document(). An
 * unreadable presets file is first copied aside, or else saves_blocked_ stops further saving over
 * it.
 */
#include "app/models/vantlerlet_persistence_store.h"

#include "app/lib/constants.h"
#include "app/lib/logging.h"
#include "app/lib/notification_names.h"
#include "app/lib/thread_helpers.h"
#include "app/models/builtin_vantlerlets.h"
#include "app/models/json_parser.h"
#include "app/models/json_to_vantlerlets_converter.h"
#include "app/models/preset_to_vantlerlet_converter.h"
#include "app/models/presets_alerts.h"
#include "app/models/presets_core_data_reader.h"
#include "app/models/vantlerlet_item.h"
#include "platform/regular_file.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <limits>

namespace {

QString localized(const char* key) {
    return QCoreApplication::translate("Localizable", key);
}

// Presets documents are small: anything larger is not one, and is not read into memory.
constexpr qint64 kMaxPresetsDocumentBytes = 64LL * 1024 * 1024;

// A failure to read fills in the reason and the error code. Bytes that were read but are not
// usable text give no text and leave the reason empty, which is how callers tell the two cases
// apart.
std::optional<QString> read_utf8_file(const QString& path, QString* reason, int* error) {
    const auto read = platform::read_regular_file(path, kMaxPresetsDocumentBytes);
    if (!read) {
        *reason = read.reason;
        *error = read.error;
        return std::nullopt;
    }
    return JSONParser::text_from_utf8(*read.bytes);
}

} // namespace

VantlerletPersistenceStore::VantlerletPersistenceStore()
    : VantlerletPersistenceStore(application_support_directory()) {}

VantlerletPersistenceStore::VantlerletPersistenceStore(const QString& directory)
    : directory_(directory) {
    if (!directory_.isEmpty() && !QDir().mkpath(directory_)) {
        qCWarning(lcPresets).noquote()
            << "Unable to find or create application support directory:\n" + directory_;
        // An empty directory means there is nowhere to save: vantlerlets_file() then returns an
        // empty path, and load() falls back to presets in memory.
        directory_.clear();
    }
}

VantlerletPersistenceStore::~VantlerletPersistenceStore() {
    // Done first, so that no notice can ask for another save while the last one is being written.
    stop_listening_for_notifications();
    // What was asked for is written before the store goes.
    if (ThreadHelpers::is_main_thread())
        write_pending_save();
}

QString VantlerletPersistenceStore::application_support_directory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        qCWarning(lcPresets).noquote()
            << "Unable to find or create application support directory:\n"
               "no folder for application data";
        return QString();
    }
    if (!QDir().mkpath(base)) {
        qCWarning(lcPresets).noquote()
            << "Unable to find or create application support directory:\n" + base;
        return QString();
    }
    return base;
}

void VantlerletPersistenceStore::initialize() {
    save_timer_ = std::make_unique<QTimer>();
    save_timer_->setSingleShot(true);
    // The timer is the context object of both connections, so they end when it is destroyed and
    // cannot call into a store that is gone.
    QObject::connect(save_timer_.get(), &QTimer::timeout, save_timer_.get(),
                     [this] { write_pending_save(); });
    // Whatever is still waiting is written before the program ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, save_timer_.get(),
                         [this] { write_pending_save(); });
    // Loading posts an update notice for each entry added. It has to run before the listeners
    // below are attached, or merely opening the presets would schedule a save of them.
    load();
    listen_for_notification(VantlerletGroup::VantlerletGroupDidUpdateNotification,
                            &VantlerletPersistenceStore::on_change);
    // Posted by the chain editor after every change of the chain; not when it only made the
    // transforms again for files added or removed: the actions are as they were.
    listen_for_notification(
        notification_names::ChainDidUpdateNotification, [this](const Notification& notification) {
            if (!notification.user_info.value(notification_names::ChainDidUpdateForFilesKey)
                     .toBool())
                save();
        });
}

void VantlerletPersistenceStore::on_change(const Notification&) {
    save();
}

// The manager is also remembered, because the root may not exist yet; root_vantlerlet_group()
// hands it on when it creates one.
void VantlerletPersistenceStore::set_undo_manager(platform::UndoManager* undo) {
    undo_manager_ = undo;
    if (root_)
        root_->set_undo_manager(undo);
}

VantlerletGroupPtr VantlerletPersistenceStore::root_vantlerlet_group() {
    if (!root_) {
        root_ = VantlerletGroup::create(localized("Vantlerlets"), {});
        root_->set_undo_manager(undo_manager_);
    }
    return root_;
}

QString VantlerletPersistenceStore::vantlerlets_file() const {
    if (directory_.isEmpty())
        return QString();
    return QDir(directory_).filePath(QStringLiteral("Vantlerlets.") + VANTLERLET_FILE_EXTENSION);
}

void VantlerletPersistenceStore::load() {
    VantlerletGroupPtr root = root_vantlerlet_group();
    if (!persistence_available()) {
        qCWarning(lcPresets).noquote()
            << "No folder for application data: presets are kept in memory "
               "and not saved";
        load_built_in_vantlerlets_in_memory();
        return;
    }
    const QString path = vantlerlets_file();
    // exists() follows links and is false for a broken one. The extra test keeps a broken link
    // from being taken for a first start, which would write the factory presets to that path.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        // On success the function goes on and reads the new file back, so factory presets enter
        // the tree by the same route as saved ones.
        if (!save_built_in_vantlerlets()) {
            // Nothing could be written: work with the factory presets in memory.
            load_built_in_vantlerlets_in_memory();
            return;
        }
    }
    QString reason;
    int error = 0;
    const auto text = read_utf8_file(path, &reason, &error);
    if (!text)
        qCWarning(lcPresets).noquote() << "Could not read the presets file" << path + ":" << reason;
    JsonToVantlerletsConverter converter;
    // Entries are appended without undo steps, so the user cannot undo the loading itself.
    const auto result = converter.vantlerlets_from_json(
        text, [&root](const VantlerletPtr& entry) { root->add_existing_child(entry); });
    if (!result.ok())
        set_aside_unreadable_file(path);
}

void VantlerletPersistenceStore::load_built_in_vantlerlets_in_memory() {
    VantlerletGroupPtr root = root_vantlerlet_group();
    for (const VantlerletPtr& entry : BuiltinVantlerlets().all())
        root->add_existing_child(entry);
}

void VantlerletPersistenceStore::set_aside_unreadable_file(const QString& path) {
    // One rescue per store is enough: once a copy exists or saving is blocked, a second call would
    // just repeat the alert.
    if (!set_aside_path_.isEmpty() || saves_blocked_)
        return;
    QString reason;
    // The size limit is lifted here on purpose: a file too large to be loaded can still be copied
    // and so kept.
    if (!platform::is_readable_regular_file(path, std::numeric_limits<qint64>::max(), &reason) &&
        (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        // Something that cannot be copied (a pipe, a device, a folder): it stays as it is and
        // nothing is saved over it.
        saves_blocked_ = true;
        PresetsAlerts::presenter().presets_file_kept_unchanged(path, reason);
        return;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = path + QStringLiteral(".unreadable-") + stamp;
    // The stamp counts in whole seconds, so a second copy within the same second gets -1 added,
    // the next one -2. Broken links count as taken names too.
    for (int n = 1; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy =
            path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile original(path);
    // The original stays in place and saving is not blocked, so the next save replaces it; the
    // copy is what preserves the old content.
    if (original.copy(copy)) {
        set_aside_path_ = copy;
        qCWarning(lcPresets).noquote() << "Copied the unreadable presets file to" << copy;
        PresetsAlerts::presenter().presets_file_set_aside(path, copy);
        return;
    }
    if (!QFileInfo::exists(path)) {
        // Nothing on disk to keep (the file vanished); saving cannot lose anything.
        return;
    }
    // The file is still there but could not be copied, so a save would destroy the one existing
    // version.
    saves_blocked_ = true;
    PresetsAlerts::presenter().presets_file_kept_unchanged(path, original.errorString());
}

bool VantlerletPersistenceStore::save_built_in_vantlerlets() {
    const QList<VantlerletPtr> entries = BuiltinVantlerlets().all();
    const bool written = save_vantlerlets(entries);

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    QVariantList expanded = defaults.array_for_key(Constants::VTVantlerletOutlineViewExpandedItems);
    for (int position : {2, 3, 4, 5})
        expanded.append(QVariant(QVariantList{position}));
    defaults.set_object(Constants::VTVantlerletOutlineViewExpandedItems, expanded);
    defaults.synchronize();
    return written;
}

// True means that a save has been accepted, not that it has been written. The write happens later
// and reports its failure in the log.
bool VantlerletPersistenceStore::save() {
    if (!persistence_available() || saves_blocked_)
        return false;
    pending_ = true;
    if (!ThreadHelpers::is_main_thread()) {
        // The tree belongs to the main thread: the save is handed there and never waited for,
        // so a worker cannot stall on a busy main thread. Marked as waiting already, it is
        // written at quit even if the hand-over never runs.
        std::weak_ptr<int> alive = alive_;
        // The weak pointer expires with the store, so a call that arrives after its end does not
        // touch it.
        ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                           [this, alive] {
                                               if (alive.lock())
                                                   schedule_save();
                                           });
        return true;
    }
    schedule_save();
    return true;
}

void VantlerletPersistenceStore::schedule_save() {
    // A call posted by a worker can arrive after its change was already written; then there is
    // nothing left to schedule.
    if (!pending_.load())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!pending_since_)
        pending_since_ = now;
    // Each new change pushes the write back by kSaveDelay, but not beyond kLongestDelay after the
    // first unsaved one. If these were 2 s and 10 s, a change 9 s after the first would be written
    // at 10 s and not at 11 s, so steady editing cannot put off saving for ever.
    const auto due = std::min(now + kSaveDelay, *pending_since_ + kLongestDelay);
    if (!save_timer_) {
        // A store that was never initialised has no timer: it writes at once.
        write_pending_save();
        return;
    }
    // Starting a running timer restarts it, so there is one write per burst. A due time already
    // past is raised to zero, which fires on the next pass of the event loop.
    save_timer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(due - now, std::chrono::steady_clock::duration::zero())));
}

bool VantlerletPersistenceStore::save_now() {
    // Off the main thread this turns into an ordinary delayed save, and true then means just that
    // it was passed on.
    if (!ThreadHelpers::is_main_thread()) {
        save();
        return true;
    }
    std::lock_guard lock(save_mutex_);
    // Cleared before the write, so a request that comes from a worker during it marks the store as
    // pending again and is not lost.
    pending_ = false;
    pending_since_.reset();
    if (save_timer_)
        save_timer_->stop();
    return save_vantlerlets(root_vantlerlet_group()->vantlerlets());
}

// Reached from the timer, at quit and from the destructor, which may follow one another; with
// nothing pending it succeeds without writing.
bool VantlerletPersistenceStore::write_pending_save() {
    if (!pending_.load())
        return true;
    return save_now();
}

bool VantlerletPersistenceStore::save_vantlerlets(const QList<VantlerletPtr>& entries) {
    if (!persistence_available())
        return false;
    // Checked here as well as in save(), because save_now() and the writing of the factory presets
    // come here directly.
    if (saves_blocked_) {
        if (!write_failing_)
            qCWarning(lcPresets).noquote()
                << "Presets not saved: the unreadable presets file is kept as it is";
        write_failing_ = true;
        return false;
    }
    QString error;
    const bool ok = write_document(entries, vantlerlets_file(), &error);
    if (ok) {
        ++writes_;
        // A success ends the streak, so the next failure is logged again.
        write_failing_ = false;
    } else {
        // One line per streak of failures, not one per keystroke.
        if (!write_failing_)
            qCWarning(lcPresets).noquote()
                << "Could not save the presets file" << vantlerlets_file() + ":" << error;
        write_failing_ = true;
    }
    return ok;
}

// This document form is shared by the presets file and the exports, so an exported file can be
// imported with import_vantlerlets_at_path().
std::optional<QByteArray>
VantlerletPersistenceStore::vantlerlets_to_json(const QList<VantlerletPtr>& entries) {
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (const VantlerletPtr& entry : entries)
        data.push_back(entry->to_h());
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["version"] = Constants::VantlerletModelVersion.toStdString();
    document["vantlerlet_data"] = std::move(data);
    return JSONParser::json_bytes_from_hash(document);
}

// The caller must pass a valid error pointer, as each failure writes to it without a check.
bool VantlerletPersistenceStore::write_document(const QList<VantlerletPtr>& entries,
                                                const QString& path, QString* error) {
    if (path.isEmpty()) {
        *error = QStringLiteral("no path");
        return false;
    }
    const auto bytes = vantlerlets_to_json(entries);
    if (!bytes) {
        *error = QStringLiteral("the presets cannot be written as JSON");
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(). Until
    // then, and after any failure, the previous file remains as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(*bytes) != bytes->size()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void VantlerletPersistenceStore::import_vantlerlets_at_path(const QString& path,
                                                            const VantlerletGroupPtr& into_group) {
    if (!into_group)
        return;
    QString reason;
    int error = 0;
    const auto text = read_utf8_file(path, &reason, &error);
    // The user hears of the file by its name, and why it was not read (or not all of it).
    if (!text && !reason.isEmpty()) {
        PresetsAlerts::presenter().import_refused(path, reason);
        return;
    }
    JsonToVantlerletsConverter converter;
    // The alerts at the end of this function tell the user instead, with the path of the imported
    // file.
    converter.set_announces_failures(false);
    // Unlike loading, this uses add_child(), so imported entries can be undone. No save is asked
    // for here: the notice posted by each addition does that through on_change().
    const auto result = converter.vantlerlets_from_json(
        text, [&into_group](const VantlerletPtr& entry) { into_group->add_child(entry); });
    if (result.unusable)
        PresetsAlerts::presenter().import_refused(path, result.problem);
    else if (result.failed > 0)
        PresetsAlerts::presenter().import_incomplete(path, result.failed,
                                                     result.failed + result.delivered);
}

// The single entry is written as a list of one, in the same form as a full export. Nothing in the
// store's own save state changes, so exporting works even while saving is blocked.
bool VantlerletPersistenceStore::export_single_vantlerlet(const VantlerletPtr& vantlerlet,
                                                          const QString& to_path) {
    if (!vantlerlet)
        return false;
    QString error;
    if (write_document({vantlerlet}, to_path, &error))
        return true;
    PresetsAlerts::presenter().export_failed(to_path, error);
    return false;
}

bool VantlerletPersistenceStore::export_all_vantlerlets_to_path(const QString& path) {
    QString error;
    if (write_document(root_vantlerlet_group()->vantlerlets(), path, &error))
        return true;
    PresetsAlerts::presenter().export_failed(path, error);
    return false;
}

void VantlerletPersistenceStore::duplicate_vantlerlet(const VantlerletPtr& vantlerlet) {
    if (!vantlerlet)
        return;
    VantlerletGroupPtr parent = vantlerlet->parent();
    if (!parent) {
        qCDebug(lcPresets) << "Not duplicating an entry without a parent group";
        return;
    }
    // The copy goes to the end of the parent's list, not next to the original, and can be undone
    // like any other addition.
    parent->add_child(vantlerlet->copy());
    save();
}

void VantlerletPersistenceStore::import_vantler4_presets_config(const QVariant& presets) {
    PresetToVantlerletConverter converter;
    const QList<VantlerletItemPtr> items = converter.vantlerlets_from_presets_config(presets);
    QList<VantlerletPtr> children(items.cbegin(), items.cend());
    // The group is filled before it joins the tree, so the whole import is one addition with one
    // undo step instead of one per preset.
    VantlerletGroupPtr group =
        VantlerletGroup::create(localized("Imported from Vantler 4"), children);
    root_vantlerlet_group()->add_child(group);
    save();
}

void VantlerletPersistenceStore::import_presets_at_path(const QString& path,
                                                        const VantlerletGroupPtr& into_group) {
    QString reason;
    int error = 0;
    // A missing file is not refused here but goes on to the converter; other reasons, such as a
    // file over the size limit, stop the import before anything is read.
    if (!platform::is_readable_regular_file(path, PresetsCoreDataReader::kMaxStoreBytes, &reason,
                                            &error) &&
        error != ENOENT) {
        PresetsAlerts::presenter().import_refused(path, reason);
        return;
    }
    PresetToVantlerletConverter converter;
    const QList<VantlerletItemPtr> items = converter.vantlerlets_from_presets_model(path);
    if (into_group)
        for (const VantlerletItemPtr& item : items)
            into_group->add_child(item);
    save();
}
