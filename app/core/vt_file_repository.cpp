#include "app/core/vt_file_repository.h"

#include "app/core/vt_folder_scanner.h"
#include "app/lib/logging.h"
#include "platform/main_thread.h"
#include "platform/mount_table.h"
#include "platform/path_bytes.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

std::mutex g_volumes_mutex;
std::optional<QStringList> g_volumes_for_testing;

// Where file systems are mounted, from the mount table: asking every mounted file system (as a
// list of volumes with their sizes does) waits on any one of them that is stuck, anywhere.
QStringList mounted_volume_paths() {
    {
        std::lock_guard lock(g_volumes_mutex);
        if (g_volumes_for_testing)
            return *g_volumes_for_testing;
    }
    QStringList roots;
    for (const QString& point : platform::mount_points())
        roots.append(QDir::cleanPath(point));
    return roots;
}

bool same_item(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::lstat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::lstat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Linux file systems keep the bytes a name was given, so a path is brought to its composed form
// only when that form names the very same item; duplicates are still found by composed form.
QString stored_path_for(const QString& path, const QString& nfc) {
    if (nfc == path)
        return path;
    return same_item(nfc, path) ? nfc : path;
}

// Whether nothing is at `path` (an item the add cannot read otherwise is still taken, as before).
bool nothing_at(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

QString localized(const char* key) {
    return QCoreApplication::translate("VTFileRepository", key);
}

bool exists_following_links(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

int compare_values(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid())
        return a.isValid() - b.isValid();
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString());
    if (a.metaType().id() == QMetaType::QDateTime && b.metaType().id() == QMetaType::QDateTime) {
        const QDateTime da = a.toDateTime(), db = b.toDateTime();
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

} // namespace

VTFileRepository& VTFileRepository::sharedFileRepository() {
    static VTFileRepository* repository = new VTFileRepository();
    return *repository;
}

VTFileRepository::VTFileRepository() {
    filesArray_.reserve(2000);
}

unsigned long VTFileRepository::fileCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<unsigned long>(filesArray_.size());
}

std::vector<VTFileWrapperPtr> VTFileRepository::files() const {
    std::lock_guard lock(mutex_);
    return filesArray_;
}

std::vector<VTFileWrapperPtr> VTFileRepository::files(quint64* generation) const {
    std::lock_guard lock(mutex_);
    if (generation)
        *generation = generation_;
    return filesArray_;
}

std::vector<VTFileWrapperPtr> VTFileRepository::files(VTPreviewsStamp* stamp) const {
    std::lock_guard lock(mutex_);
    if (stamp)
        *stamp = {generation_, previews_cleared_};
    return filesArray_;
}

VTPreviewsStamp VTFileRepository::previewsStamp() const {
    std::lock_guard lock(mutex_);
    return {generation_, previews_cleared_};
}

quint64 VTFileRepository::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

VTFileWrapperPtr VTFileRepository::fileAtIndex(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < filesArray_.size() ? filesArray_[index] : nullptr;
}

std::optional<std::size_t> VTFileRepository::indexOfFile(const VTFileWrapper& file) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < filesArray_.size(); ++i)
        if (filesArray_[i]->isEqual(file))
            return i;
    return std::nullopt;
}

void VTFileRepository::withFilesLocked(
    const std::function<void(const std::vector<VTFileWrapperPtr>&)>& fn) const {
    std::lock_guard lock(mutex_);
    fn(filesArray_);
}

void VTFileRepository::addObserver(VTFilesObserver* observer) {
    std::lock_guard lock(observers_mutex_);
    observers_.push_back(observer);
}

void VTFileRepository::removeObserver(VTFilesObserver* observer) {
    std::lock_guard lock(observers_mutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

std::vector<VTFilesObserver*> VTFileRepository::observers_snapshot() const {
    std::lock_guard lock(observers_mutex_);
    return observers_;
}

void VTFileRepository::setDelegate(VTFilesDelegate* delegate) {
    delegate_.store(delegate);
}

VTFilesDelegate* VTFileRepository::delegate() const {
    return delegate_.load();
}

void VTFileRepository::setUndoManager(platform::UndoManager* undo_manager) {
    undo_manager_.store(undo_manager);
}

platform::UndoManager* VTFileRepository::undoManager() const {
    return undo_manager_.load();
}

void VTFileRepository::register_undo(std::function<void()> step) {
    if (platform::UndoManager* um = undoManager(); um && step)
        um->register_undo(this, std::move(step));
}

void VTFileRepository::register_undo(UndoSteps steps) {
    for (auto& step : steps)
        register_undo(std::move(step));
}

// --- adding ---------------------------------------------------------------------------------

VTFileRepository::AddRequest VTFileRepository::addRequest(const QList<QUrl>& urls) {
    AddRequest request;
    QStringList& paths = request.paths;
    std::vector<VTSkippedItem>& skipped = request.skipped;
    paths.reserve(urls.size());
    for (const QUrl& url : urls) {
        // A name of other bytes than UTF-8 would come out of its URL as another name (its bytes
        // turned into U+FFFD), maybe that of another item beside it.
        if (url.isLocalFile() && !platform::is_file_url_of_this_machine(url)) {
            // A file on another computer, named by its host: never taken for the file of the
            // same path here.
            const QString shown = url.toDisplayString();
            qCWarning(lcFiles, "File %s is on another computer, skipping", qPrintable(shown));
            skipped.push_back({shown, VTSkippedItem::Reason::other_computer, url.host()});
        } else if (const std::optional<QString> path = platform::utf8_local_path(url)) {
            paths.append(*path);
        } else if (url.isLocalFile()) {
            const QString shown = platform::shown_bytes(platform::local_path_bytes(url));
            qCWarning(lcFiles, "File %s has a name that is not valid UTF-8, skipping",
                      qPrintable(shown));
            skipped.push_back({shown, VTSkippedItem::Reason::not_utf8});
        }
    }
    return request;
}

void VTFileRepository::addFiles(const QList<QUrl>& urls, int single_folder_mode) {
    AddRequest request = addRequest(urls);
    add_paths(request.paths, single_folder_mode, std::move(request.skipped));
}

void VTFileRepository::addFilePaths(const QStringList& paths, int single_folder_mode) {
    add_paths(paths, single_folder_mode, {});
}

VTAddSnapshot VTFileRepository::addSnapshot() const {
    VTAddSnapshot snapshot;
    std::lock_guard lock(mutex_);
    snapshot.generation = generation_;
    snapshot.moves = VTFileWrapper::moves();
    snapshot.loaded_paths.reserve(filesArray_.size());
    for (const auto& f : filesArray_)
        snapshot.loaded_paths.push_back(f->filePath());
    snapshot.loaded_records = filesArray_;
    return snapshot;
}

namespace {

// The loaded records by their keys, in composed form (the first of repeated ones).
std::unordered_map<QString, VTFileWrapperPtr> loaded_keys(const VTAddSnapshot& snapshot) {
    std::unordered_map<QString, VTFileWrapperPtr> loaded;
    loaded.reserve(snapshot.loaded_paths.size());
    for (std::size_t i = 0; i < snapshot.loaded_paths.size(); ++i)
        loaded.emplace(snapshot.loaded_paths[i].normalized(QString::NormalizationForm_C),
                       i < snapshot.loaded_records.size() ? snapshot.loaded_records[i] : nullptr);
    return loaded;
}

} // namespace

VTAddPlan VTFileRepository::planAdd(const QStringList& given, int single_folder_mode,
                                    std::vector<VTSkippedItem> skipped,
                                    const VTAddSnapshot& snapshot) const {
    VTAddPlan plan;
    plan.generation = snapshot.generation;
    plan.moves = snapshot.moves;
    VTFilesDelegate* const delegate = this->delegate();
    if (given.isEmpty()) {
        plan.given_empty = true;
        plan.skipped = std::move(skipped);
        return plan;
    }

    QStringList paths;
    paths.reserve(given.size());
    for (const QString& p : given)
        paths.append(p.size() > 1 ? QDir::cleanPath(p) : p);

    // Disks are known from the mount table; the file systems of the items are asked once
    // each, all at once, and waited for within a bound.
    const QStringList volume_list = mounted_volume_paths();
    const QSet<QString> volumes(volume_list.begin(), volume_list.end());
    platform::FileSystemAnswers answers(volume_list);
    answers.ask(paths);

    if (paths.size() == 1 && single_folder_mode != VTSingleFolderAddFolderOnly &&
        answers.answers(paths.first()) && QKFileWrapper::isDirectoryAtPath(paths.first())) {
        const QUrl folder = QUrl::fromLocalFile(paths.first());
        if (delegate) {
            delegate->willAddPermanentNewFile(folder);
            delegate->willAccess(folder, true);
        }
        VTFolderScan scan = VTFolderScanner::scanFolder(
            paths.first(), single_folder_mode == VTSingleFolderAddContentRecursively);
        if (delegate)
            delegate->willStopAccessing(folder, true);
        paths = std::move(scan.paths);
        for (const QString& name : scan.not_utf8)
            skipped.push_back({name, VTSkippedItem::Reason::not_utf8});
        for (const QString& folder_path : scan.not_responding)
            skipped.push_back({folder_path, VTSkippedItem::Reason::not_responding});
        for (const auto& [folder_path, reason] : scan.unreadable)
            skipped.push_back({folder_path, VTSkippedItem::Reason::unreadable, reason});
        plan.expanded = true;
    }
    plan.offered = paths.size();
    // Told while the disk is read, so that progress shows as it goes.
    if (delegate) {
        delegate->willScanFilesToAdd();
        delegate->willAddFiles(static_cast<unsigned long>(plan.offered));
    }

    const std::unordered_map<QString, VTFileWrapperPtr> loaded = loaded_keys(snapshot);
    plan.records.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        const QString nfc = path.normalized(QString::NormalizationForm_C);
        if (delegate)
            delegate->willAddFile();
        if (volumes.contains(path) || volumes.contains(nfc)) {
            plan.skipped_disk = true;
            continue;
        }
        // What a folder's scan listed was there a moment ago, on a file system that answered.
        if (!plan.expanded) {
            if (!answers.answers(path)) {
                qCWarning(lcFiles, "The file system of %s does not answer, skipping",
                          qPrintable(path));
                skipped.push_back({path, VTSkippedItem::Reason::not_responding});
                continue;
            }
            // The paths given are text already (a name that is not UTF-8 was left out before):
            // one with U+FFFD in it is a valid name like any other.
            if (nothing_at(path)) {
                qCWarning(lcFiles, "File %s does not exist, skipping", qPrintable(path));
                skipped.push_back({path, VTSkippedItem::Reason::missing});
                continue;
            }
        }
        VTFileWrapperPtr record = VTFileWrapper::fileWrapperWithPath(stored_path_for(path, nfc));
        if (const auto it = loaded.find(nfc); it != loaded.end()) {
            const qsizetype slash = nfc.lastIndexOf(QLatin1Char('/'));
            qCInfo(lcFiles, "File %s already loaded, skipping", qPrintable(nfc.mid(slash + 1)));
            // Kept aside with the record it is loaded as, in case that one leaves the list
            // before the plan is applied.
            if (plan.loaded_as.empty())
                plan.loaded_as.resize(plan.records.size());
            plan.loaded_as.push_back(it->second ? it->second : record);
        } else if (!plan.loaded_as.empty()) {
            plan.loaded_as.push_back(nullptr);
        }
        plan.records.push_back(std::move(record));
    }
    plan.skipped = std::move(skipped);
    return plan;
}

void VTFileRepository::applyAdd(VTAddPlan plan) {
    VTFilesDelegate* const delegate = this->delegate();
    if (plan.given_empty) {
        qCInfo(lcFiles, "Unexpectedly received empty file list to, will return");
        if (!plan.skipped.empty() && delegate)
            delegate->didSkipItems(plan.skipped);
        return;
    }
    platform::UndoManager* const um = undoManager();
    if (um)
        um->begin_undo_grouping();

    // Appended as one undo step: removing a large add record by record would search the whole
    // list once for every record. The step shares the records rather than copying them.
    auto pending = std::make_shared<std::vector<VTFileWrapperPtr>>(std::move(plan.records));
    std::size_t first_added = 0;
    quint64 before = 0, after = 0, moves_after = 0;
    {
        std::lock_guard lock(mutex_);
        const bool changed = generation_ != plan.generation || VTFileWrapper::moves() != plan.moves;
        if (!plan.loaded_as.empty()) {
            // An item loaded when the plan was made stays out while its record is listed; one
            // whose record left the list meanwhile (removed, its add undone) is added after
            // all, where it is now.
            std::unordered_set<const VTFileWrapper*> listed;
            if (changed) {
                listed.reserve(filesArray_.size());
                for (const auto& f : filesArray_)
                    listed.insert(f.get());
            }
            std::size_t kept = 0;
            for (std::size_t i = 0; i < pending->size(); ++i) {
                const VTFileWrapperPtr& was = plan.loaded_as[i];
                VTFileWrapperPtr& record = (*pending)[i];
                if (was) {
                    if (!changed || listed.count(was.get()))
                        continue;
                    if (was != record && was->filePath() != record->filePath())
                        record = VTFileWrapper::fileWrapperWithPath(was->filePath());
                }
                if (kept != i)
                    (*pending)[kept] = std::move(record);
                ++kept;
            }
            pending->resize(kept);
        }
        // The list changed, or a record moved, since the plan left out what was loaded: what
        // stands in the list now is left out now.
        if (changed && !pending->empty()) {
            std::unordered_set<QString> loaded;
            loaded.reserve(filesArray_.size());
            for (const auto& f : filesArray_)
                loaded.insert(f->filePath().normalized(QString::NormalizationForm_C));
            std::erase_if(*pending, [&loaded](const VTFileWrapperPtr& record) {
                return loaded.count(record->filePath().normalized(QString::NormalizationForm_C)) >
                       0;
            });
        }
        first_added = filesArray_.size();
        before = generation_;
        filesArray_.insert(filesArray_.end(), pending->begin(), pending->end());
        if (!pending->empty())
            changed_locked();
        after = generation_;
        moves_after = VTFileWrapper::moves();
    }
    const std::size_t count = pending->size();
    if (count > 0) {
        std::shared_ptr<const std::vector<VTFileWrapperPtr>> added = std::move(pending);
        register_undo([this, added, after, moves_after] {
            removeAddedFileDetails(*added, after, moves_after);
        });
        if (um)
            um->set_action_name(localized("Add"));
    }

    notifyFilesAdded();
    if (delegate)
        delegate->didAddFiles();
    notifyFilesUpdated(VTFilesChange::inserted_at(first_added, count).between(before, after));

    if (um)
        um->end_undo_grouping();

    if (plan.skipped_disk && !(plan.expanded && count > 0) && delegate)
        delegate->didSkipMountedVolumePath();
    if (!plan.skipped.empty() && delegate)
        delegate->didSkipItems(plan.skipped);
}

void VTFileRepository::add_paths(const QStringList& given, int single_folder_mode,
                                 std::vector<VTSkippedItem> skipped) {
    applyAdd(planAdd(given, single_folder_mode, std::move(skipped), addSnapshot()));
}

// --- removing -------------------------------------------------------------------------------

void VTFileRepository::removeFileDetailsAtIndexes(const VTIndexSet& indexes) {
    VTIndexSet removed;
    quint64 before = 0, after = 0;
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        before = generation_;
        for (std::size_t i : indexes) {
            if (i >= filesArray_.size())
                break;
            removed.insert(removed.end(), i);
        }
        undo = remove_at_indexes_locked(indexes);
        after = generation_;
    }
    register_undo(std::move(undo));
    if (indexes.empty())
        return;
    if (platform::UndoManager* um = undoManager())
        um->set_action_name(localized("Remove"));
    notifyFilesUpdated(VTFilesChange::removed_rows(std::move(removed)).between(before, after));
    notifyFilesRemoved();
}

void VTFileRepository::removeAll() {
    VTIndexSet all;
    quint64 before = 0, after = 0;
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        before = generation_;
        for (std::size_t i = 0; i < filesArray_.size(); ++i)
            all.insert(all.end(), i);
        undo = remove_at_indexes_locked(all);
        after = generation_;
    }
    register_undo(std::move(undo));
    if (all.empty())
        return;
    if (platform::UndoManager* um = undoManager())
        um->set_action_name(localized("Remove"));
    notifyFilesUpdated(VTFilesChange::removed_rows(std::move(all)).between(before, after));
    notifyFilesRemoved();
}

unsigned long VTFileRepository::removeNoLongerExistingFiles() {
    // The disk is asked without the lock (a slow or unreachable volume would hold up every
    // reader of the list); what vanished is then taken out of the list as it stands.
    // A record on a file system that does not answer is not asked at all, and stays: the file
    // systems are asked once each, within a bound, first. A symbolic link stays whatever it
    // points to, so what it points to is never asked either.
    const std::vector<VTFileWrapperPtr> records = files();
    QStringList paths;
    paths.reserve(qsizetype(records.size()));
    for (const VTFileWrapperPtr& record : records)
        paths.append(record->filePath());
    platform::FileSystemAnswers answers(mounted_volume_paths());
    answers.ask(paths);
    std::unordered_set<const VTFileWrapper*> vanished;
    qsizetype not_answering = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const VTFileWrapperPtr& record = records[i];
        if (!answers.answers(paths[qsizetype(i)])) {
            ++not_answering;
            continue;
        }
        if (!record->isSymbolicLink() && !exists_following_links(paths[qsizetype(i)]))
            vanished.insert(record.get());
    }
    if (not_answering > 0)
        qCWarning(lcFiles).noquote() << not_answering
                                     << "files are on a file system that does not answer; they "
                                        "stay in the list";
    VTIndexSet removed;
    quint64 before = 0, after = 0;
    if (!vanished.empty()) {
        std::lock_guard lock(mutex_);
        before = generation_;
        std::vector<VTFileWrapperPtr> kept;
        kept.reserve(filesArray_.size());
        for (std::size_t i = 0; i < filesArray_.size(); ++i) {
            auto& record = filesArray_[i];
            if (vanished.count(record.get()))
                removed.insert(removed.end(), i);
            else
                kept.push_back(std::move(record));
        }
        filesArray_ = std::move(kept);
        if (!removed.empty())
            changed_locked();
        after = generation_;
    }
    const auto count = static_cast<unsigned long>(removed.size());
    if (count > 0) {
        if (VTFilesDelegate* d = delegate())
            d->filesWillBeTrimmed();
        notifyFilesUpdated(VTFilesChange::removed_rows(std::move(removed)).between(before, after));
        notifyFilesRemoved();
    }
    return count;
}

// --- moving and sorting ---------------------------------------------------------------------

void VTFileRepository::moveFilesAtIndexes(const VTIndexSet& indexes, std::size_t to_index) {
    quint64 before = 0, after = 0;
    UndoSteps undo;
    {
        std::lock_guard lock(mutex_);
        before = generation_;
        std::vector<VTFileWrapperPtr> moved;
        for (std::size_t i : indexes)
            if (i < filesArray_.size())
                moved.push_back(filesArray_[i]);
        std::size_t below = 0;
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            if (*it >= filesArray_.size())
                continue;
            undo.push_back(remove_at_locked(*it));
            if (*it < to_index)
                ++below;
        }
        std::size_t row = std::min(to_index - std::min(to_index, below), filesArray_.size());
        for (const auto& record : moved)
            undo.push_back(insert_locked(record, row++));
        mark_previews_stale_locked();
        after = generation_;
    }
    register_undo(std::move(undo));
    notifyFilesUpdated(VTFilesChange::reordering().between(before, after));
}

void VTFileRepository::sortUsingDescriptors(const std::vector<VTSortDescriptor>& descriptors) {
    // Sort keys may read the disk (sizes, dates, kinds) and comparators are the caller's: both
    // run on a snapshot without the lock, each key read once per record. The order is then
    // applied to the list as it stands.
    quint64 generation = 0;
    const std::vector<VTFileWrapperPtr> snapshot = files(&generation);
    std::vector<std::vector<QVariant>> keys(descriptors.size());
    for (std::size_t d = 0; d < descriptors.size(); ++d) {
        if (descriptors[d].comparator)
            continue;
        keys[d].reserve(snapshot.size());
        for (const auto& record : snapshot)
            keys[d].push_back(record->valueForKey(descriptors[d].key));
    }
    std::vector<std::size_t> order(snapshot.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t d = 0; d < descriptors.size(); ++d) {
            const VTSortDescriptor& descriptor = descriptors[d];
            const int c = descriptor.comparator ? descriptor.comparator(*snapshot[a], *snapshot[b])
                                                : compare_values(keys[d][a], keys[d][b]);
            if (c != 0)
                return descriptor.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<VTFileWrapperPtr> sorted;
    sorted.reserve(snapshot.size());
    for (std::size_t i : order)
        sorted.push_back(snapshot[i]);
    reorderFiles(std::move(sorted), generation);
}

void VTFileRepository::reorderFiles(std::vector<VTFileWrapperPtr> order,
                                    std::optional<quint64> ordered_generation) {
    quint64 before = 0, after = 0;
    // The list as it was goes once the lock is released.
    std::vector<VTFileWrapperPtr> previous;
    {
        std::lock_guard lock(mutex_);
        before = generation_;
        if (ordered_generation == generation_ && order.size() == filesArray_.size()) {
            // Nothing changed since the snapshot was taken: the order holds every record.
            previous = std::exchange(filesArray_, std::move(order));
        } else {
            std::unordered_set<const VTFileWrapper*> listed;
            listed.reserve(filesArray_.size());
            for (const auto& record : filesArray_)
                listed.insert(record.get());
            std::vector<VTFileWrapperPtr> reordered;
            reordered.reserve(filesArray_.size());
            std::unordered_set<const VTFileWrapper*> placed;
            placed.reserve(order.size());
            for (const auto& record : order)
                if (record && listed.count(record.get()) && placed.insert(record.get()).second)
                    reordered.push_back(record);
            for (const auto& record : filesArray_)
                if (!placed.count(record.get()))
                    reordered.push_back(record);
            filesArray_ = std::move(reordered);
        }
        mark_previews_stale_locked();
        changed_locked();
        after = generation_;
    }
    notifyFilesUpdated(VTFilesChange::reordering().between(before, after));
}

// --- previews -------------------------------------------------------------------------------
//
// Names are computed without the lock: the delegate runs the chain, which reads the files' tags
// and may take its time. The snapshot's generations (of the list and of its previews) tell at
// publishing whether anything changed meanwhile; then the names are computed again, and after a
// few tries published as stale, to be computed again when next needed.

namespace {

constexpr int kPublishAttempts = 3;

struct Computed {
    VTFileWrapperPtr file;
    QString name;
};

} // namespace

void VTFileRepository::prepareFilesForRename(const std::vector<VTFileWrapperPtr>& files,
                                             const VantlerPtr& vantler) {
    VTFilesDelegate* const d = delegate();
    if (!d || files.empty())
        return;
    for (int attempt = 1;; ++attempt) {
        quint64 generation = 0;
        const std::vector<VTFileWrapperPtr> snapshot = this->files(&generation);
        // Each record's position is that of the first equal one (equal records have equal
        // paths); a record not listed is numbered past the end.
        std::unordered_map<QString, std::size_t> first_position;
        first_position.reserve(snapshot.size());
        for (std::size_t i = snapshot.size(); i-- > 0;)
            first_position[snapshot[i]->filePath()] = i;
        std::vector<Computed> computed;
        computed.reserve(files.size());
        for (const auto& file : files) {
            const auto it = first_position.find(file->filePath());
            const std::size_t index = it == first_position.end() ? snapshot.size() : it->second;
            computed.push_back(
                {file, d->newNameForFile(file, static_cast<unsigned long>(index), vantler)});
        }
        std::lock_guard lock(mutex_);
        if (generation_ == generation || attempt == kPublishAttempts) {
            for (const Computed& c : computed) {
                c.file->setDestinationName(c.name);
                prepared_.insert(c.file.get());
            }
            return;
        }
    }
}

void VTFileRepository::releasePreparedFiles(const std::vector<VTFileWrapperPtr>& files) {
    std::lock_guard lock(mutex_);
    for (const auto& file : files)
        prepared_.erase(file.get());
}

void VTFileRepository::refreshNewNames() {
    VTFilesDelegate* const d = delegate();
    if (!d)
        return;
    for (int attempt = 1;; ++attempt) {
        quint64 generation = 0, cleared = 0;
        std::vector<VTFileWrapperPtr> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = filesArray_;
            generation = generation_;
            cleared = previews_cleared_;
        }
        std::vector<Computed> computed;
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            const VTFileWrapperPtr& file = snapshot[i];
            if (file->dirty() || !file->rawDestinationName())
                computed.push_back({file, d->newNameForFile(file, static_cast<unsigned long>(i))});
        }
        std::lock_guard lock(mutex_);
        const bool unchanged = generation_ == generation && previews_cleared_ == cleared;
        if (unchanged || attempt == kPublishAttempts) {
            for (const Computed& c : computed) {
                c.file->setDestinationName(c.name);
                c.file->setDirty(!unchanged);
            }
            return;
        }
    }
}

void VTFileRepository::refreshNewNameForFileDetails(const VTFileWrapperPtr& file,
                                                    std::size_t index) {
    refresh_one(file, index, false);
}

bool VTFileRepository::refreshNewNameForFileDetailsAtRow(const VTFileWrapperPtr& file,
                                                         std::size_t row) {
    return refresh_one(file, row, true);
}

bool VTFileRepository::refresh_one(const VTFileWrapperPtr& file, std::size_t index,
                                   bool require_row) {
    if (!file)
        return false;
    const auto listed_at_row = [&] {
        return index < filesArray_.size() && filesArray_[index] == file;
    };
    for (int attempt = 1;; ++attempt) {
        quint64 generation = 0, cleared = 0;
        {
            std::lock_guard lock(mutex_);
            if (require_row && !listed_at_row())
                return false;
            if (prepared_.count(file.get()) > 0 || (!file->dirty() && file->rawDestinationName()))
                return true;
            generation = generation_;
            cleared = previews_cleared_;
        }
        VTFilesDelegate* const d = delegate();
        if (!d)
            return true;
        const QString name = d->newNameForFile(file, static_cast<unsigned long>(index));
        std::lock_guard lock(mutex_);
        const bool unchanged = generation_ == generation && previews_cleared_ == cleared;
        if (unchanged || attempt == kPublishAttempts) {
            if (require_row && !listed_at_row())
                return false;
            if (prepared_.count(file.get()) > 0)
                return true;
            file->setDestinationName(name);
            file->setDirty(!unchanged);
            return true;
        }
    }
}

void VTFileRepository::mark_previews_stale_locked() {
    // Every record's, listed here or not: one that is not is computed again if it comes back.
    VTFileWrapper::markEveryPreviewStale();
    ++previews_cleared_;
}

void VTFileRepository::clearNewNames() {
    clearNewNames(0);
}

void VTFileRepository::clearNewNames(unsigned also_changed) {
    quint64 now = 0;
    {
        std::lock_guard lock(mutex_);
        mark_previews_stale_locked();
        now = generation_;
    }
    notifyFilesUpdated(
        VTFilesChange::changed_values(VTFilesChange::previews | also_changed).between(now, now));
}

void VTFileRepository::removeDuplicates() {
    {
        std::lock_guard lock(mutex_);
        if (distinct_at_ == std::pair{generation_, VTFileWrapper::moves()})
            return;
    }
    // Looked for on a copy, so that the list is not held while 100,000 paths are compared; the
    // copy takes the list's place only if the list is still the one looked at.
    for (int attempt = 1;; ++attempt) {
        quint64 generation = 0;
        std::vector<VTFileWrapperPtr> kept = files(&generation);
        ::removeDuplicates(kept);
        std::lock_guard lock(mutex_);
        if (generation_ == generation) {
            if (kept.size() != filesArray_.size())
                filesArray_ = std::move(kept);
        } else if (attempt < kPublishAttempts) {
            continue;
        } else {
            ::removeDuplicates(filesArray_);
        }
        changed_locked();
        return;
    }
}

namespace {

// The list without the records in `gone`, and the positions in it of records on the path of an
// earlier one.
VTIndexSet trim_after_batch(const std::vector<VTFileWrapperPtr>& replaced,
                            std::vector<VTFileWrapperPtr>& kept) {
    if (!replaced.empty()) {
        std::unordered_set<const VTFileWrapper*> gone;
        gone.reserve(replaced.size());
        for (const auto& record : replaced)
            gone.insert(record.get());
        std::erase_if(
            kept, [&gone](const VTFileWrapperPtr& record) { return gone.count(record.get()) > 0; });
    }
    VTIndexSet repeated;
    std::unordered_set<QString> seen;
    seen.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (!seen.insert(kept[i]->filePath()).second)
            repeated.insert(repeated.end(), i);
    return repeated;
}

} // namespace

VTFileRepository::BatchTrim
VTFileRepository::planTrimAfterBatch(std::vector<VTFileWrapperPtr> replaced) const {
    BatchTrim trim;
    trim.replaced = std::move(replaced);
    trim.moves = VTFileWrapper::moves();
    trim.kept = files(&trim.generation);
    trim.repeated = trim_after_batch(trim.replaced, trim.kept);
    return trim;
}

VTFileRepository::PlacedRecords VTFileRepository::applyTrimAfterBatch(BatchTrim trim) {
    // Worked out again, from a fresh snapshot and without the lock, when the list changed or a
    // record moved since the plan was made (rarely: the main thread changed it meanwhile).
    if (trim.generation != generation() || trim.moves != VTFileWrapper::moves()) {
        trim.moves = VTFileWrapper::moves();
        trim.kept = files(&trim.generation);
        trim.repeated = trim_after_batch(trim.replaced, trim.kept);
    }
    PlacedRecords removed;
    quint64 before = 0, after = 0;
    {
        std::lock_guard lock(mutex_);
        before = generation_;
        if (trim.kept.size() != filesArray_.size()) {
            filesArray_ = std::move(trim.kept);
            changed_locked();
        }
        removed = take_out_at_indexes_locked(trim.repeated);
        after = generation_;
        distinct_at_ = {generation_, trim.moves};
    }
    if (after != before) {
        notifyFilesUpdated(VTFilesChange().between(before, after));
        notifyFilesRemoved();
    }
    return removed;
}

void VTFileRepository::PendingRecords::set(PlacedRecords placed) {
    std::lock_guard lock(mutex_);
    placed_ = std::move(placed);
}

VTFileRepository::PlacedRecords VTFileRepository::PendingRecords::get() const {
    std::lock_guard lock(mutex_);
    return placed_;
}

void VTFileRepository::changed_locked() {
#ifndef NDEBUG
    // The list has one owner, the main thread: it alone changes the list, and the other threads
    // read snapshots of it.
    if (platform::is_other_than_main_thread())
        qFatal("The file list was changed off the main thread");
#endif
    ++generation_;
}

void VTFileRepository::on_main_thread(std::function<void()> change) {
    // Without an application (a tool that links the engine alone) there is no other thread to
    // hand it to.
    if (platform::is_main_thread() || !platform::run_on_main_thread(change, false))
        change();
}

void VTFileRepository::putBackRecords(std::shared_ptr<const PendingRecords> placed,
                                      platform::UndoManager* undo_manager) {
    PlacedRecords records = placed->get();
    if (records.empty())
        return;
    std::vector<VTFileWrapperPtr> put_back;
    put_back.reserve(records.size());
    for (const auto& entry : records)
        put_back.push_back(entry.second);
    on_main_thread([this, records = std::move(records)] {
        std::lock_guard lock(mutex_);
        put_back_locked(records);
    });
    if (undo_manager)
        undo_manager->register_undo(this, [this, put_back = std::move(put_back), undo_manager] {
            takeOutRecords(put_back, undo_manager);
        });
}

void VTFileRepository::takeOutRecords(std::vector<VTFileWrapperPtr> records,
                                      platform::UndoManager* undo_manager) {
    if (records.empty())
        return;
    auto placed = std::make_shared<PendingRecords>();
    on_main_thread([this, records, placed] {
        std::unordered_set<const VTFileWrapper*> wanted;
        wanted.reserve(records.size());
        for (const auto& record : records)
            wanted.insert(record.get());
        std::lock_guard lock(mutex_);
        VTIndexSet indexes;
        for (std::size_t i = 0; i < filesArray_.size(); ++i)
            if (wanted.count(filesArray_[i].get()))
                indexes.insert(indexes.end(), i);
        placed->set(take_out_at_indexes_locked(indexes));
    });
    if (undo_manager)
        undo_manager->register_undo(
            this, [this, placed, undo_manager] { putBackRecords(placed, undo_manager); });
}

// --- primitives -----------------------------------------------------------------------------

std::function<void()> VTFileRepository::insert_locked(const VTFileWrapperPtr& file,
                                                      std::size_t index) {
    index = std::min(index, filesArray_.size());
    filesArray_.insert(filesArray_.begin() + static_cast<std::ptrdiff_t>(index), file);
    changed_locked();
    return [this, file] { removeFileDetails(file); };
}

std::function<void()> VTFileRepository::remove_at_locked(std::size_t index) {
    if (index >= filesArray_.size())
        return {};
    VTFileWrapperPtr record = filesArray_[index];
    filesArray_.erase(filesArray_.begin() + static_cast<std::ptrdiff_t>(index));
    changed_locked();
    return [this, record, index] { addFileDetails(record, index); };
}

void VTFileRepository::addFileDetails(const VTFileWrapperPtr& file, std::size_t index) {
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        undo = insert_locked(file, index);
    }
    register_undo(std::move(undo));
}

void VTFileRepository::removeFileDetails(const VTFileWrapperPtr& file) {
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < filesArray_.size(); ++i) {
            if (filesArray_[i]->isEqual(*file)) {
                undo = remove_at_locked(i);
                break;
            }
        }
    }
    if (!undo) {
        qCInfo(lcFiles, "no file %s in list to remove", qPrintable(file->filePath()));
        return;
    }
    register_undo(std::move(undo));
}

void VTFileRepository::removeFileDetailsAtIndex(std::size_t index) {
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        undo = remove_at_locked(index);
    }
    register_undo(std::move(undo));
}

void VTFileRepository::removeAddedFileDetails(const std::vector<VTFileWrapperPtr>& files) {
    std::vector<std::pair<std::size_t, VTFileWrapperPtr>> removed;
    {
        std::lock_guard lock(mutex_);
        QHash<QString, int> wanted;
        wanted.reserve(qsizetype(files.size()));
        for (const auto& f : files)
            ++wanted[f->filePath()];
        std::vector<VTFileWrapperPtr> kept;
        kept.reserve(filesArray_.size());
        for (std::size_t i = 0; i < filesArray_.size(); ++i) {
            auto it = wanted.find(filesArray_[i]->filePath());
            if (it != wanted.end() && *it > 0) {
                --*it;
                removed.emplace_back(i, filesArray_[i]);
            } else {
                kept.push_back(filesArray_[i]);
            }
        }
        filesArray_ = std::move(kept);
        changed_locked();
        for (const auto& f : files) {
            auto it = wanted.find(f->filePath());
            if (it != wanted.end() && *it > 0) {
                --*it;
                qCInfo(lcFiles, "no file %s in list to remove", qPrintable(f->filePath()));
            }
        }
    }
    if (!removed.empty())
        register_undo([this, removed] { reinsertFileDetails(removed); });
}

void VTFileRepository::removeAddedFileDetails(const std::vector<VTFileWrapperPtr>& files,
                                              quint64 generation, quint64 moves) {
    std::vector<std::pair<std::size_t, VTFileWrapperPtr>> removed;
    {
        std::lock_guard lock(mutex_);
        // Nothing has changed the list or moved a record since the add: its records are its
        // last ones, and none of the others stands on their paths (the add left out every path
        // loaded), so they are the first records equal to them.
        const bool unmoved = VTFileWrapper::moves() == moves;
        const bool as_left = generation_ == generation && unmoved &&
                             filesArray_.size() >= files.size() &&
                             std::equal(files.begin(), files.end(),
                                        filesArray_.end() - std::ptrdiff_t(files.size()));
        if (as_left) {
            const std::size_t first = filesArray_.size() - files.size();
            removed.reserve(files.size());
            for (std::size_t i = first; i < filesArray_.size(); ++i)
                removed.emplace_back(i, std::move(filesArray_[i]));
            filesArray_.resize(first);
            changed_locked();
        } else if (unmoved) {
            // Sorted or thinned since, but no record moved: no other record stands on an added
            // one's path (later adds leave loaded paths out, and every later undoable change
            // is undone by now), so each added record is the first equal to it, and is found
            // by identity in one pass.
            std::unordered_set<const VTFileWrapper*> added;
            added.reserve(files.size());
            for (const VTFileWrapperPtr& f : files)
                added.insert(f.get());
            std::vector<std::size_t> at;
            at.reserve(files.size());
            for (std::size_t i = 0; i < filesArray_.size(); ++i)
                if (added.count(filesArray_[i].get()) > 0)
                    at.push_back(i);
            // Only when every one is there; else the search by path names what is missing. The
            // records are moved, not copied: a copy of each costs as much as the search.
            if (added.size() == files.size() && at.size() == files.size()) {
                removed.reserve(at.size());
                std::size_t kept = 0;
                auto next = at.begin();
                for (std::size_t i = 0; i < filesArray_.size(); ++i) {
                    if (next != at.end() && *next == i) {
                        removed.emplace_back(i, std::move(filesArray_[i]));
                        ++next;
                    } else {
                        if (kept != i)
                            filesArray_[kept] = std::move(filesArray_[i]);
                        ++kept;
                    }
                }
                filesArray_.resize(kept);
                changed_locked();
            }
        }
    }
    if (removed.empty()) {
        removeAddedFileDetails(files);
        return;
    }
    register_undo([this, removed = std::move(removed)] { reinsertFileDetails(removed); });
}

void VTFileRepository::reinsertFileDetails(const PlacedRecords& placed) {
    std::vector<VTFileWrapperPtr> records;
    records.reserve(placed.size());
    for (const auto& entry : placed)
        records.push_back(entry.second);
    {
        std::lock_guard lock(mutex_);
        put_back_locked(placed);
    }
    register_undo([this, records] { removeAddedFileDetails(records); });
}

void VTFileRepository::put_back_locked(const PlacedRecords& placed) {
    std::vector<VTFileWrapperPtr> merged;
    merged.reserve(filesArray_.size() + placed.size());
    std::size_t from_list = 0;
    for (const auto& [index, record] : placed) {
        while (merged.size() < index && from_list < filesArray_.size())
            merged.push_back(filesArray_[from_list++]);
        merged.push_back(record);
    }
    while (from_list < filesArray_.size())
        merged.push_back(filesArray_[from_list++]);
    filesArray_ = std::move(merged);
    changed_locked();
}

// One pass, one undo step: taking the records out one at a time (and putting them back one at a
// time on redo, each found by a search of the whole list) would cost the square of the list.
std::function<void()> VTFileRepository::remove_at_indexes_locked(const VTIndexSet& indexes) {
    PlacedRecords removed = take_out_at_indexes_locked(indexes);
    if (removed.empty())
        return {};
    return [this, removed] { reinsertFileDetails(removed); };
}

VTFileRepository::PlacedRecords
VTFileRepository::take_out_at_indexes_locked(const VTIndexSet& indexes) {
    if (indexes.empty())
        return {};
    PlacedRecords removed;
    std::vector<VTFileWrapperPtr> kept;
    kept.reserve(filesArray_.size());
    auto next = indexes.begin();
    for (std::size_t i = 0; i < filesArray_.size(); ++i) {
        if (next != indexes.end() && *next == i) {
            removed.emplace_back(i, filesArray_[i]);
            ++next;
        } else {
            kept.push_back(filesArray_[i]);
        }
    }
    filesArray_ = std::move(kept);
    changed_locked();
    return removed;
}

void VTFileRepository::synchronizedRemoveFileDetailsAtIndexes(const VTIndexSet& indexes) {
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        undo = remove_at_indexes_locked(indexes);
    }
    register_undo(std::move(undo));
}

void VTFileRepository::appendFileDetails(const VTFileWrapperPtr& file) {
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        undo = insert_locked(file, filesArray_.size());
    }
    register_undo(std::move(undo));
}

// --- notifications --------------------------------------------------------------------------

void VTFileRepository::notifyFilesUpdated(const VTFilesChange& change) {
    for (VTFilesObserver* o : observers_snapshot())
        o->filesDidChange(*this, change);
}

void VTFileRepository::notifyFilesAdded() {
    for (VTFilesObserver* o : observers_snapshot())
        o->filesWereAdded(*this);
}

void VTFileRepository::notifyFilesRemoved() {
    for (VTFilesObserver* o : observers_snapshot())
        o->filesWereRemoved(*this);
}

void VTFileRepository::set_files_for_testing(std::vector<VTFileWrapperPtr> files) {
    std::lock_guard lock(mutex_);
    filesArray_ = std::move(files);
    changed_locked();
}

void VTFileRepository::set_mounted_volume_paths_for_testing(std::optional<QStringList> paths) {
    std::lock_guard lock(g_volumes_mutex);
    g_volumes_for_testing = std::move(paths);
}
