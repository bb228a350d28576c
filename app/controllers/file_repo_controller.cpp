/*
 * Stands between the file repository and the rest of the program: adds, removals, moves and sorts
 * pass through it to the repository, which calls back to it, as its delegate, for new names,
 * access to files and progress. startup() has to come first, since it registers those callbacks
 * and makes the icon loader. The disk work of an add goes through the central operation queue, and
 * notices to the user are posted to the main thread. Paths are looked up in a cached index with a
 * mutex of its own, marked stale by each list update and rebuilt at the next use.
 */
#include "app/controllers/file_repo_controller.h"

#include "app/controllers/progress_controller.h"
#include "app/controllers/sandbox_authenticator.h"
#include "app/core/vt_add_files_job.h"
#include "app/kit/theme.h"
#include "app/lib/constants.h"
#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "platform/mount_table.h"
#include "platform/path_bytes.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QSysInfo>

#include <algorithm>

// Any response other than 1000 and 1001 falls back to the folder-only mode, the same one
// add_files() passes when it asks nothing.
int FileRepoController::single_folder_mode_for_response(int response) {
    switch (response) {
    case 1000:
        return VTFileRepository::VTSingleFolderAddContentRecursively;
    case 1001:
        return VTFileRepository::VTSingleFolderAddContent;
    default:
        return VTFileRepository::VTSingleFolderAddFolderOnly;
    }
}

void FileRepoController::startup() {
    VTFileRepository& repo = file_repo();
    repo.setUndoManager(&UndoManager::undo_manager());
    repo.setDelegate(this);
    repo.addObserver(this);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        application_did_become_active();
                });
    }
    listen_for_notification(notification_names::FilesDoneRenamingNotification,
                            &FileRepoController::remove_duplicates);
    // The icon size is handed over as a function, so the loader can ask the theme again instead of
    // being tied to the size at startup.
    icon_loader_ = std::make_unique<AsyncIconLoader>(this, AsyncIconLoader::ThumbnailFunction(),
                                                     [] { return Theme::file_icon_size(); });
    number_of_loaded_icons_ = 0;
    number_of_loaded_icons_after_which_to_refresh_ui_ = 20;
}

void FileRepoController::set_prompts(FileRepoPrompts* prompts) {
    prompts_.store(prompts);
}

// --- adding ---------------------------------------------------------------------------------

bool FileRepoController::shift_held() const {
    // The stored value has three states: -1 leaves the answer to the keyboard, 0 forces the key up
    // and 1 forces it down.
    const int forced = shift_for_testing_.load();
    if (forced >= 0)
        return forced == 1;
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

void FileRepoController::set_shift_held_for_testing(std::optional<bool> held) {
    shift_for_testing_.store(held ? int(*held) : -1);
}

void FileRepoController::add_files(const QList<QUrl>& urls) {
    if (urls.isEmpty())
        return;
    // The setting counts only when it is stored as a bool; a missing value, a number or a string
    // reads as off. With the setting on and Shift held, true != true is false and the list is
    // kept; with it off and Shift held, the list is cleared first.
    const QVariant auto_clear_value =
        platform::UserDefaults::standard().object_for_key(Constants::PrefsAutoClearList);
    const bool auto_clear =
        auto_clear_value.metaType().id() == QMetaType::Bool && auto_clear_value.toBool();
    // Shift inverts the setting for this one add (read now, while the key is held).
    const bool clear_first = auto_clear != shift_held();
    // Holds clear_first by value, because the question about a folder may be answered after this
    // function has returned and the key has been let go. The undo group is closed before the add
    // starts, since the add only finishes later, in its job.
    const auto clear_then_add = [this, clear_first](const QList<QUrl>& added, int mode) {
        if (clear_first) {
            platform::UndoManager& um = UndoManager::undo_manager();
            um.begin_undo_grouping();
            file_repo().removeAll();
            um.end_undo_grouping();
        }
        async_add_files_with_mode(added, mode);
    };

    // One folder is asked about; what is asked of the disk for it first waits on a stuck file
    // system only within a bound, and a name that is not UTF-8 is asked nothing (the add tells
    // of both).
    const std::optional<QString> first_path =
        urls.size() == 1 ? platform::utf8_local_path(urls.first()) : std::nullopt;
    // Null covers every case in which nothing is asked: several URLs, a path that is not UTF-8, or
    // a file system that gave no answer in time. All of them go on to the plain add at the end.
    const VTFileWrapperPtr first = first_path && platform::FileSystemAnswers().answers(*first_path)
                                       ? VTFileWrapper::fileWrapperWithPath(*first_path)
                                       : nullptr;
    // A package is a folder too, but it is not asked about and goes to the plain add.
    if (first && first->isFolder() && !first->isPackage()) {
        const QUrl folder = first->URL();
        if (FileRepoPrompts* prompts = prompts_.load()) {
            // A cancelled question leaves the list as it was: nothing cleared, nothing added.
            prompts->ask_single_folder_mode(
                [folder, clear_then_add](int mode) { clear_then_add({folder}, mode); });
        } else {
            clear_then_add({folder}, VTFileRepository::VTSingleFolderAddFolderOnly);
        }
        return;
    }
    clear_then_add(urls, VTFileRepository::VTSingleFolderAddFolderOnly);
}

void FileRepoController::enqueue(std::function<void()> block) {
    CentralOperationQueue::instance().launch_operation(std::move(block));
}

// The disk is read on the serial queue, behind any batch, and the list changes on the main
// thread when the job ends.
void FileRepoController::async_add_files_with_mode(const QList<QUrl>& urls, int mode) {
    auto* job = new VTAddFilesJob(file_repo(), urls, mode, this);
    ProgressController::instance().show_progress_of(
        job, {true, [this](qint64 count) { Q_EMIT adding_started(count); }, {}});
    // Connected before the job starts, so its result cannot be missed. The number posted is that
    // of the URLs given, not of the files added: one folder holding 300 files posts 1.
    connect(job, &Job::result, this, [this, given = urls.size()] {
        post_notification(FileAmountChangedNotification, QVariant::fromValue(qulonglong(given)));
    });
    job->start([this](std::function<void()> block) { enqueue(std::move(block)); });
}

void FileRepoController::prompt_to_add_files() {
    ThreadHelpers::post_to_main_thread(this, [this] {
        // The prompts are read when the block runs on the main thread, not when it is posted, so a
        // change in between is respected.
        FileRepoPrompts* prompts = prompts_.load();
        if (!prompts)
            return;
        prompts->choose_files_to_add([this](const QList<QUrl>& urls) {
            if (!urls.isEmpty())
                add_files(urls);
        });
    });
}

// --- removing, moving, sorting --------------------------------------------------------------

void FileRepoController::remove_files_at_indexes(const VTIndexSet& indexes) {
    platform::UndoManager& um = UndoManager::undo_manager();
    // The explicit group makes the whole removal one undo step, however many rows it takes out.
    um.begin_undo_grouping();
    file_repo().removeFileDetailsAtIndexes(indexes);
    um.end_undo_grouping();
    // The count is read after the removal, so listeners receive the number of files left.
    post_notification(FileAmountChangedNotification, QVariant::fromValue(qulonglong(file_count())));
}

void FileRepoController::remove_all_files() {
    platform::UndoManager& um = UndoManager::undo_manager();
    um.begin_undo_grouping();
    file_repo().removeAll();
    um.end_undo_grouping();
    post_notification(FileAmountChangedNotification, QVariant::fromValue(qulonglong(file_count())));
}

// Turns the unaffected records into positions in the current list and removes them in one call, so
// that they come back with one undo. With nothing unaffected the set stays empty, and the count is
// still posted.
void FileRepoController::remove_unaffected_files() {
    VTIndexSet indexes;
    const std::vector<VTFileWrapperPtr> unaffected = unaffected_files();
    if (!unaffected.empty()) {
        const std::vector<VTFileWrapperPtr> all = files();
        for (const auto& record : unaffected) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Records are matched by isEqual() and the search stops at the first match. The
                // work grows with the product of both lists: 200 unaffected records among 1,000
                // files can take up to 200,000 comparisons.
                if (all[i]->isEqual(*record)) {
                    indexes.insert(i);
                    break;
                }
            }
        }
    }
    remove_files_at_indexes(indexes);
}

void FileRepoController::move_files_at_indexes(const VTIndexSet& indexes, std::size_t to_index) {
    file_repo().moveFilesAtIndexes(indexes, to_index);
    // A new name is asked for with the file's position in the list, so moving rows makes the names
    // shown before out of date.
    clear_new_names();
}

void FileRepoController::sort_with_descriptor(const VTSortDescriptor& descriptor) {
    file_repo().sortUsingDescriptors({descriptor});
}

void FileRepoController::reorder_files(std::vector<VTFileWrapperPtr> order,
                                       std::optional<quint64> ordered_generation) {
    file_repo().reorderFiles(std::move(order), ordered_generation);
}

// --- previews -------------------------------------------------------------------------------

void FileRepoController::refresh() {
    file_repo().refreshNewNames();
}

void FileRepoController::refresh_new_name(const VTFileWrapperPtr& file, std::size_t at_index) {
    file_repo().refreshNewNameForFileDetails(file, at_index);
}

bool FileRepoController::refresh_new_name_at_row(const VTFileWrapperPtr& file, std::size_t row) {
    return file_repo().refreshNewNameForFileDetailsAtRow(file, row);
}

// Looks up the position first, because the name depends on it; a file that is not in the list is
// left alone. The pointer must not be null, as it is dereferenced for the search.
void FileRepoController::refresh_new_name(const VTFileWrapperPtr& file) {
    if (const auto index = file_repo().indexOfFile(*file))
        refresh_new_name(file, *index);
}

void FileRepoController::clear_new_names() {
    file_repo().clearNewNames();
}

std::vector<VTFileWrapperPtr> FileRepoController::files() {
    return file_repo().files();
}

unsigned long FileRepoController::file_count() {
    return file_repo().fileCount();
}

VTFileWrapperPtr FileRepoController::file_at_index(std::size_t index) {
    return file_repo().fileAtIndex(index);
}

std::vector<VTFileWrapperPtr> FileRepoController::unaffected_files() {
    std::vector<VTFileWrapperPtr> result;
    for (const auto& record : files())
        if (record->keepsItsName())
            result.push_back(record);
    return result;
}

// Stops at the first record that keeps its name. Unlike files_to_be_renamed(), it does not call
// refresh() first.
bool FileRepoController::has_unaffected_files() {
    const std::vector<VTFileWrapperPtr> all = files();
    return std::any_of(all.begin(), all.end(),
                       [](const VTFileWrapperPtr& record) { return record->keepsItsName(); });
}

std::vector<VTFileWrapperPtr> FileRepoController::files_to_be_renamed() {
    // The new names must be refreshed before they are compared, or the choice would rest on those
    // of an earlier chain or order.
    refresh();
    std::vector<VTFileWrapperPtr> result;
    // Both sides are compared as optionals: a file whose destination equals its present name is
    // left out, while an empty destination differs from every name and is listed.
    for (const auto& record : files())
        if (record->destinationName() != std::optional<QString>(record->name()))
            result.push_back(record);
    return result;
}

void FileRepoController::prepare_files_for_rename(const std::vector<VTFileWrapperPtr>& files,
                                                  const VantlerPtr& vantler) {
    file_repo().prepareFilesForRename(files, vantler);
}

// --- the tag cache by path ------------------------------------------------------------------

std::shared_ptr<const FileRepoController::PathIndex> FileRepoController::path_index() const {
    std::lock_guard lock(paths_mutex_);
    return paths_stale_ ? nullptr : paths_;
}

// The path list is replaced whole, so a reader on another thread keeps a complete list.
std::shared_ptr<const FileRepoController::PathIndex> FileRepoController::rebuild_paths() {
    auto index = std::make_shared<PathIndex>();
    const std::vector<VTFileWrapperPtr> all = files();
    index->paths.reserve(qsizetype(all.size()));
    for (const auto& record : all)
        index->paths.append(record->filePath());
    // Walking backwards leaves each repeated path at its first position.
    index->first_position.reserve(qsizetype(all.size()));
    // Inserting a path again overwrites its position. For the paths a, b, a the loop stores a at
    // 2, b at 1, then a at 0, so a lookup of a finds the first row.
    for (qsizetype i = index->paths.size() - 1; i >= 0; --i)
        index->first_position.insert(index->paths[i], i);
    // The lock covers only the exchange; copying the list and collecting the paths are done before
    // it, so readers of the old index are not held up.
    std::lock_guard lock(paths_mutex_);
    paths_ = index;
    paths_stale_ = false;
    return index;
}

QStringList FileRepoController::paths() {
    std::shared_ptr<const PathIndex> index = path_index();
    return (index ? index : rebuild_paths())->paths;
}

// Finds the record through the cached index, then checks it against the live list, since a
// position may have gone out of date. Null means that no listed file has this path.
VTFileWrapperPtr FileRepoController::loaded_file_at_path(const QString& path) {
    std::shared_ptr<const PathIndex> index = path_index();
    // A differing count shows that the list has changed even if the index is not marked stale yet.
    if (!index || index->paths.size() != qsizetype(file_count()))
        index = rebuild_paths();
    // The first attempt uses the index at hand, the second a rebuilt one. If position 3 now holds
    // another file, the paths differ, the index is rebuilt and the path is looked up once more.
    // The limit of two keeps a list that goes on changing from holding the caller here.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = index->first_position.constFind(path);
        if (it == index->first_position.constEnd())
            return nullptr;
        // The list may have changed since the last rebuild; never hand out another file's
        // record for this path.
        VTFileWrapperPtr record = file_repo().fileAtIndex(std::size_t(*it));
        if (record && record->filePath() == path)
            return record;
        index = rebuild_paths();
    }
    return nullptr;
}

std::optional<QVariantMap>
FileRepoController::metadata_for_file_wrapper_at_path(const QString& path) {
    // No value means that the path is not in the list, which a caller can tell apart from a listed
    // file whose metadata is empty.
    if (VTFileWrapperPtr record = loaded_file_at_path(path))
        return record->metadata();
    return std::nullopt;
}

std::optional<QVariantMap>
FileRepoController::set_metadata_for_file_wrapper_at_path(const QString& path,
                                                          const QVariantMap& metadata) {
    // Returns the given map when it was handed to a listed record, and no value when there was no
    // record to take it.
    if (VTFileWrapperPtr record = loaded_file_at_path(path)) {
        record->setMetadata(metadata);
        return metadata;
    }
    return std::nullopt;
}

// --- icons and observers --------------------------------------------------------------------

void FileRepoController::async_load_icon_for_file(const VTFileWrapperPtr& file) {
    // There is no loader before startup(), and a request made then is dropped, not kept for later.
    if (icon_loader_ && file)
        icon_loader_->load_icon_for_file(file->URL(), file);
}

bool FileRepoController::icons_loading() {
    return icon_loader_ && !icon_loader_->idle();
}

bool FileRepoController::icon_loaded(const VTFileWrapperPtr& file) {
    // The cache is asked for the size the loader uses now; without a loader there is no size to
    // ask for, and the answer is false.
    return icon_loader_ && icon_cache_.has_icon(file, icon_loader_->icon_size());
}

void FileRepoController::register_file_observer(VTFilesObserver* observer) {
    file_repo().addObserver(observer);
}

std::optional<int> FileRepoController::progress_count() const {
    // A negative count stands for no progress to show and becomes an empty optional; zero is a
    // real count, set when an add begins.
    const int count = progress_count_.load();
    return count < 0 ? std::nullopt : std::optional<int>(count);
}

// --- repository delegate --------------------------------------------------------------------

// Without a sandbox a folder the user picked needs no stored authorisation: access is granted
// at once, so there is nothing to remember for later launches.
void FileRepoController::willAddPermanentNewFile(const QUrl&) {}

void FileRepoController::willAccess(const QUrl& url, bool authorized) {
    SandboxAuthenticator& authenticator = SandboxAuthenticator::instance();
    // A URL that is already authorized is used as it is; any other is exchanged for the bookmarked
    // URL that covers it. When there is none the target is empty and no access is started.
    const QUrl target = authorized ? url : authenticator.authorizedBookmarkURLForURL(url);
    if (!target.isEmpty())
        authenticator.startAccessingURL(target);
}

void FileRepoController::willStopAccessing(const QUrl& url, bool authorized) {
    SandboxAuthenticator& authenticator = SandboxAuthenticator::instance();
    // The target is worked out just as in willAccess(), with the same flag, so that the stop
    // reaches the URL whose access was started. The caller has to pass the same pair to both.
    const QUrl target = authorized ? url : authenticator.authorizedBookmarkURLForURL(url);
    if (!target.isEmpty())
        authenticator.stopAccessingURL(target);
}

void FileRepoController::willScanFilesToAdd() {}

// The adding callbacks come on the thread that reads the disk (the serial queue's in the
// program) and go to the add job running there, whose progress reaches the main thread without
// the add waiting for it.
void FileRepoController::willAddFiles(unsigned long count) {
    // The count starts again for each add, so a remainder from the one before does not bring the
    // first report forward.
    progress_count_ = 0;
    if (VTAddFilesJob* job = VTAddFilesJob::running_here())
        job->report_count(static_cast<qint64>(count));
}

void FileRepoController::willAddFile() {
    // Counts up to one step and starts again. With steps of 20, an add of 45 files reports after
    // the 20th and the 40th and leaves the counter at 5.
    if (++progress_count_ != PROGRESS_COUNT_REFRESH)
        return;
    progress_count_ = 0;
    // Whole steps of 20; a large add on a fast disk would send thousands of them: the job
    // sends what is done at most every Job::kProgressInterval, the first at once.
    if (VTAddFilesJob* job = VTAddFilesJob::running_here())
        job->report_looked_at(PROGRESS_COUNT_REFRESH);
}

void FileRepoController::didAddFiles() {
    // Steps held back by the interval still show before the end, as whole steps of 20.
    if (VTAddFilesJob* job = VTAddFilesJob::running_here())
        job->report_added();
    // The list has grown, so positions and the names built from them may have changed.
    clear_new_names();
}

void FileRepoController::didSkipMountedVolumePath() {
    // Posted for later, so the thread that reads the disk does not wait until the user has
    // dismissed the alert.
    ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                       [this] { show_mounted_volume_paths_skipped_alert(); });
}

void FileRepoController::didSkipItems(const std::vector<VTSkippedItem>& items) {
    // The items are captured by value, because the reference may no longer be valid when the block
    // runs.
    ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                       [this, items] { show_skipped_items_alert(items); });
}

void FileRepoController::filesWillBeTrimmed() {
    Q_EMIT files_will_be_trimmed();
}

void FileRepoController::set_preview(const RenamePreview* preview) {
    // Drops every connection from the previous preview to this object, so edits to a replaced
    // chain no longer clear the names. The previous preview is still used here, so it must be
    // alive: pass null or a new one before destroying it.
    if (const RenamePreview* before = preview_.load())
        disconnect(before, nullptr, this, nullptr);
    preview_ = preview;
    // The shown names go stale the moment the chain they were made by is replaced, whoever
    // else hears of the edit later.
    if (preview)
        connect(preview, &RenamePreview::changed, this, &FileRepoController::clear_new_names);
}

namespace {
// Names nothing: the preview of the empty chain, for a list not yet handed one.
const RenamePreview& no_preview() {
    static const RenamePreview empty;
    return empty;
}
} // namespace

QString FileRepoController::newNameForFile(const VTFileWrapperPtr& file, unsigned long index) {
    // The pointer is loaded once into a local, so the null test and the call see the same preview
    // even if set_preview() runs on another thread in between.
    const RenamePreview* preview = preview_.load();
    return (preview ? *preview : no_preview()).new_name_for_file(file, index);
}

QString FileRepoController::newNameForFile(const VTFileWrapperPtr& file, unsigned long index,
                                           const VantlerPtr& vantler) {
    const RenamePreview* preview = preview_.load();
    return (preview ? *preview : no_preview()).new_name_for_file(file, index, vantler);
}

// The path list is rebuilt from the updated list at its next use rather than at once: an add or
// an icon refresh announces several updates in a row, and most pass without a tag lookup.
void FileRepoController::filesDidUpdate(VTFileRepository&) {
    {
        // The inner block releases the mutex before the recount and the notification, whose
        // receivers may ask for paths() and so need the same mutex.
        std::lock_guard lock(paths_mutex_);
        paths_stale_ = true;
    }
    rename_counter_.recount();
    post_notification(FilesWillBeRenamedNotification);
}

// --- thumbnails -----------------------------------------------------------------------------

bool FileRepoController::all_icons_loaded() {
    bool all = true;
    // Looks at the list in place under the repository's lock instead of copying it, as this runs
    // for every icon that arrives. The inner return leaves only the lambda, at the first record
    // without an icon; an empty list counts as loaded.
    file_repo().withFilesLocked([&](const std::vector<VTFileWrapperPtr>& list) {
        for (const auto& record : list)
            if (!record->hasIcon()) {
                all = false;
                return;
            }
    });
    return all;
}

// Every twentieth icon, and the one that completes the list, refresh the list: every preview is
// marked stale and the table reloads, showing the new thumbnails and computing again the names
// of the rows it shows.
void FileRepoController::didLoadIcon(const QImage& icon, const VTFileWrapperPtr& file,
                                     const QSize& pixel_size) {
    // For 50 files without icons, the list is refreshed at the 20th and the 40th icon and again at
    // the 50th, when the count returns to zero. The test for a complete list comes first, so a
    // list of 40 files is refreshed once, not twice, by its last icon.
    const int loaded = ++number_of_loaded_icons_;
    if (file)
        icon_cache_.store(file, icon, pixel_size);
    // As clear_new_names, also telling the table that thumbnails arrived.
    if (all_icons_loaded()) {
        number_of_loaded_icons_ = 0;
        file_repo().clearNewNames(VTFilesChange::icons);
    } else if (loaded % number_of_loaded_icons_after_which_to_refresh_ui_ == 0) {
        file_repo().clearNewNames(VTFilesChange::icons);
    }
}

// --- vanished files, duplicates, notices ----------------------------------------------------

void FileRepoController::application_did_become_active() {
    async_trim_nonexistent_files();
}

void FileRepoController::async_trim_nonexistent_files() {
    // The removal is called directly and its result is used below, so the caller waits for it. The
    // file count is posted even when nothing was removed.
    const unsigned long removed = file_repo().removeNoLongerExistingFiles();
    post_notification(FileAmountChangedNotification, QVariant::fromValue(qulonglong(file_count())));
    const QVariant suppressed =
        platform::UserDefaults::standard().object_for_key(Constants::VTSuppressWarnFilesRemoved);
    // Only a stored bool that is true silences the alert; a missing value or one of another type
    // still shows it.
    if (removed > 0 && !(suppressed.metaType().id() == QMetaType::Bool && suppressed.toBool())) {
        show_info_alert(
            tr("Some files are no longer available and have been removed from the list."),
            tr("This may have been caused if you deleted or renamed files outside of Vantler."),
            Constants::VTSuppressWarnFilesRemoved);
    }
}

void FileRepoController::remove_duplicates(const Notification&) {
    file_repo().removeDuplicates();
    post_notification(FileAmountChangedNotification, QVariant::fromValue(qulonglong(file_count())));
}

void FileRepoController::show_mounted_volume_paths_skipped_alert() {
    show_info_alert(
        tr("Disks cannot be renamed with Vantler"),
        tr("Please use the disk tool of %1 to rename disks.").arg(QSysInfo::prettyProductName()));
}

void FileRepoController::show_skipped_items_alert(const std::vector<VTSkippedItem>& items) {
    if (items.empty())
        return;
    // A single item is named in the title, while several are only counted there. The text below
    // gives a reason for each item up to the limit; if the list exceeds it by 3, the last line
    // reads "And 3 more."
    const QString message = items.size() == 1
                                ? tr("\u201c%1\u201d was not added.").arg(items.front().path)
                                : tr("%1 items were not added.").arg(items.size());
    QStringList lines;
    for (std::size_t i = 0; i < items.size() && i < std::size_t(kSkippedItemsNamed); ++i) {
        const VTSkippedItem& item = items[i];
        switch (item.reason) {
        case VTSkippedItem::Reason::missing:
            lines << tr("\u201c%1\u201d does not exist.").arg(item.path);
            break;
        case VTSkippedItem::Reason::not_utf8:
            lines << tr("\u201c%1\u201d has a name that is not valid UTF-8, so it cannot be "
                        "renamed safely.")
                         .arg(item.path);
            break;
        case VTSkippedItem::Reason::not_responding:
            lines << tr("\u201c%1\u201d is on a disk that does not respond.").arg(item.path);
            break;
        case VTSkippedItem::Reason::other_computer:
            // Passing both values to one arg() call fills the places in a single pass, so a path
            // that itself contains %2 is not filled in with the detail.
            lines << tr("\u201c%1\u201d is on another computer (\u201c%2\u201d). Only files on "
                        "this computer can be renamed.")
                         .arg(item.path, item.detail);
            break;
        case VTSkippedItem::Reason::unreadable:
            lines << tr("The contents of \u201c%1\u201d could not be read: %2.")
                         .arg(item.path, item.detail);
            break;
        }
    }
    if (items.size() > std::size_t(kSkippedItemsNamed))
        lines << tr("And %1 more.").arg(items.size() - std::size_t(kSkippedItemsNamed));
    show_info_alert(message, lines.join(QStringLiteral("\n\n")));
}

void FileRepoController::show_info_alert(const QString& message, const QString& informative_text,
                                         const QString& suppression_key) {
    // May be called from any thread: the texts are copied into the block, and the prompts are read
    // when it runs on the main thread. Without prompts the notice goes to the log instead.
    ThreadHelpers::post_to_main_thread(this, [this, message, informative_text, suppression_key] {
        if (FileRepoPrompts* prompts = prompts_.load())
            prompts->show_info_alert(message, informative_text, suppression_key);
        else
            qCInfo(lcFiles).noquote() << message << informative_text;
    });
}
