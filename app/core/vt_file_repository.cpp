#include "app/core/vt_file_repository.h"

#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "platform/main_thread.h"
#include "platform/mount_table.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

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

// Records by identity, for one pass over a large list: open addressing in one block, with no
// allocation for each record (100,000 of those cost more than the pass).
class RecordSet {
public:
    explicit RecordSet(const std::vector<VTFileWrapperPtr>& records) {
        int bits = 4;
        while ((std::size_t(1) << bits) < records.size() * 2)
            ++bits;
        shift_ = 64 - bits;
        slots_.assign(std::size_t(1) << bits, nullptr);
        for (const VTFileWrapperPtr& record : records) {
            std::size_t i = slot(record.get());
            while (slots_[i] && slots_[i] != record.get())
                i = (i + 1) & (slots_.size() - 1);
            if (!slots_[i]) {
                slots_[i] = record.get();
                ++size_;
            }
        }
    }
    bool contains(const VTFileWrapper* record) const {
        for (std::size_t i = slot(record);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == record)
                return true;
            if (!slots_[i])
                return false;
        }
    }
    // The distinct records.
    std::size_t size() const { return size_; }

private:
    std::size_t slot(const VTFileWrapper* record) const {
        return std::size_t((quint64(reinterpret_cast<quintptr>(record)) * 0x9E3779B97F4A7C15ull) >>
                           shift_);
    }

    std::vector<const VTFileWrapper*> slots_;
    int shift_ = 60;
    std::size_t size_ = 0;
};

} // namespace

VTFileRepository& VTFileRepository::sharedFileRepository() {
    static VTFileRepository* repository = new VTFileRepository();
    return *repository;
}

VTFileRepository::VTFileRepository() {
    filesArray_.reserve(2000);
}

// The main thread alone changes the list and its generation (debug builds stop on any other
// writer), so it reads them without the lock: it never waits while another thread copies
// 200,000 records.
unsigned long VTFileRepository::fileCount() const {
    if (platform::is_main_thread())
        return static_cast<unsigned long>(filesArray_.size());
    std::lock_guard lock(mutex_);
    return static_cast<unsigned long>(filesArray_.size());
}

// The room for a copy is made before the lock is taken: allocating megabytes on a busy heap
// can take milliseconds, which the main thread, waiting for the lock to change the list, would
// wait too. `taken` reads what else is wanted, under the same lock as the copy.
template <class F> std::vector<VTFileWrapperPtr> VTFileRepository::copy_of_files(F&& taken) const {
    std::vector<VTFileWrapperPtr> copy;
    for (;;) {
        copy.reserve(fileCount());
        std::lock_guard lock(mutex_);
        if (filesArray_.size() <= copy.capacity()) {
            taken();
            copy.assign(filesArray_.begin(), filesArray_.end());
            return copy;
        }
    }
}

std::vector<VTFileWrapperPtr> VTFileRepository::files() const {
    if (platform::is_main_thread())
        return filesArray_;
    return copy_of_files([] {});
}

std::vector<VTFileWrapperPtr> VTFileRepository::files(quint64* generation) const {
    if (platform::is_main_thread()) {
        if (generation)
            *generation = generation_;
        return filesArray_;
    }
    return copy_of_files([&] {
        if (generation)
            *generation = generation_;
    });
}

std::vector<VTFileWrapperPtr> VTFileRepository::files(VTPreviewsStamp* stamp) const {
    return copy_of_files([&] {
        if (stamp)
            *stamp = {generation_, previews_cleared_};
    });
}

VTPreviewsStamp VTFileRepository::previewsStamp() const {
    std::lock_guard lock(mutex_);
    return {generation_, previews_cleared_};
}

std::vector<VTFileWrapperPtr> VTFileRepository::filesArray() {
    if (!platform::is_other_than_main_thread())
        finish_pending_add();
    return files();
}

std::vector<VTFileWrapperPtr> VTFileRepository::filesFrom(std::size_t first,
                                                          quint64* generation) const {
    std::lock_guard lock(mutex_);
    if (generation)
        *generation = generation_;
    if (first >= filesArray_.size())
        return {};
    return {filesArray_.begin() + std::ptrdiff_t(first), filesArray_.end()};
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

void VTFileRepository::addFiles(const QList<QUrl>& urls, int single_folder_mode) {
    VTAddRequest request = addRequestForURLs(urls);
    add_paths(request.paths, single_folder_mode, std::move(request.skipped));
}

void VTFileRepository::addFilePaths(const QStringList& paths, int single_folder_mode) {
    add_paths(paths, single_folder_mode, {});
}

VTAddSnapshot VTFileRepository::addSnapshot() {
    finish_pending_add();
    VTAddSnapshot snapshot;
    std::lock_guard lock(mutex_);
    snapshot.generation = generation_;
    snapshot.moves = VTFileWrapper::moves();
    snapshot.loaded_records = filesArray_;
    return snapshot;
}

// At once: the whole add goes in as one change, told once, with no slice told before it.
void VTFileRepository::applyAdd(VTAddPlan plan) {
    if (begin_add(std::move(plan)))
        finish_pending_add();
}

quint64 VTFileRepository::startAdd(VTAddPlan plan) {
    const quint64 number = begin_add(std::move(plan));
    return number && continueAdd(number) ? number : 0;
}

quint64 VTFileRepository::begin_add(VTAddPlan plan) {
    finish_pending_add();
    VTFilesDelegate* const delegate = this->delegate();
    if (plan.given_empty) {
        qCInfo(lcFiles, "Unexpectedly received empty file list to, will return");
        if (!plan.skipped.empty() && delegate)
            delegate->didSkipItems(plan.skipped);
        return 0;
    }
    // Appended as one undo step: removing a large add record by record would search the whole
    // list once for every record. The step shares the records rather than copying them.
    auto pending = std::make_shared<std::vector<VTFileWrapperPtr>>(std::move(plan.records));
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
    }
    // The undo step is there from the first slice on: an undo asked for while the rest goes in
    // takes the whole add back, once it is all in.
    auto end = std::make_shared<AddEnd>();
    platform::UndoManager* const um = undoManager();
    if (um)
        um->begin_undo_grouping();
    if (!pending->empty()) {
        std::shared_ptr<const std::vector<VTFileWrapperPtr>> added = pending;
        register_undo([this, added, end] {
            finish_pending_add();
            removeAddedFileDetails(*added, end->generation, end->moves);
        });
        if (um)
            um->set_action_name(localized("Add"));
    }
    if (um)
        um->end_undo_grouping();
    const quint64 number = ++adds_started_;
    pending_add_ =
        PendingAdd{number,        std::move(pending), 0, std::move(end), std::move(plan.skipped),
                   plan.expanded, plan.skipped_disk};
    return number;
}

bool VTFileRepository::continueAdd(quint64 number) {
    if (!pending_add_ || pending_add_->number != number)
        return false;
    PendingAdd& add = *pending_add_;
    const std::size_t rest = add.records->size() - add.next;
    // An add of one slice goes in as one change, told as an add.
    if (add.next == 0 && rest <= kAddSlice) {
        finish_pending_add();
        return false;
    }
    const std::size_t count = std::min(rest, kAddSlice);
    const auto [first, before, after] = append_pending(add, count);
    notifyFilesUpdated(VTFilesChange::inserted_at(first, count).between(before, after));
    if (count < rest)
        return true;
    // The end is told on its own, with nothing more to put in.
    finish_pending_add();
    return false;
}

VTFileRepository::Appended VTFileRepository::append_pending(PendingAdd& add, std::size_t count) {
    std::lock_guard lock(mutex_);
    Appended appended{filesArray_.size(), generation_, generation_};
    const auto from = add.records->begin() + std::ptrdiff_t(add.next);
    filesArray_.insert(filesArray_.end(), from, from + std::ptrdiff_t(count));
    add.next += count;
    if (count > 0)
        changed_locked();
    appended.after = generation_;
    add.end->generation = generation_;
    add.end->moves = VTFileWrapper::moves();
    return appended;
}

void VTFileRepository::finish_pending_add() {
    if (!pending_add_)
        return;
    // Taken out first: an observer told of the end may change the list, which finishes no add.
    PendingAdd add = std::move(*pending_add_);
    pending_add_.reset();
    const std::size_t rest = add.records->size() - add.next;
    const auto [first, before, after] = append_pending(add, rest);

    VTFilesDelegate* const delegate = this->delegate();
    notifyFilesAdded();
    if (delegate)
        delegate->didAddFiles();
    notifyFilesUpdated(VTFilesChange::inserted_at(first, rest).between(before, after));

    if (add.skipped_disk && !(add.expanded && !add.records->empty()) && delegate)
        delegate->didSkipMountedVolumePath();
    if (!add.skipped.empty() && delegate)
        delegate->didSkipItems(add.skipped);
}

bool VTFileRepository::addPending() const {
    return pending_add_.has_value();
}

void VTFileRepository::add_paths(const QStringList& given, int single_folder_mode,
                                 std::vector<VTSkippedItem> skipped) {
    applyAdd(planAdd(given, single_folder_mode, std::move(skipped), addSnapshot(), delegate()));
}

// --- removing -------------------------------------------------------------------------------

void VTFileRepository::removeFileDetailsAtIndexes(const VTIndexSet& indexes) {
    finish_pending_add();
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
    finish_pending_add();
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
    finish_pending_add();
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
    platform::FileSystemAnswers answers(mountedVolumePaths());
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
    finish_pending_add();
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
    finish_pending_add();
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
    finish_pending_add();
    quint64 before = 0, after = 0;
    // The list as it was goes once the lock is released, on the pool.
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
    let_go_elsewhere(std::move(previous));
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
    finish_pending_add();
    {
        std::lock_guard lock(mutex_);
        if (distinct_at_ == std::pair{generation_, VTFileWrapper::moves()})
            return;
    }
    // Looked for on a copy, so that the list is not held while 100,000 paths are compared. The
    // list changes only on this thread, so the copy is still the list when it takes its place.
    std::vector<VTFileWrapperPtr> kept = files();
    ::removeDuplicates(kept);
    std::lock_guard lock(mutex_);
    if (kept.size() != filesArray_.size())
        filesArray_ = std::move(kept);
    changed_locked();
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
    finish_pending_add();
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
    if (!platform::is_other_than_main_thread())
        change();
    else
        ThreadHelpers::post_to_main_thread(nullptr, std::move(change));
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
        finish_pending_add();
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
    on_main_thread([this, records = std::move(records), placed] {
        finish_pending_add();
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
    finish_pending_add();
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        undo = insert_locked(file, index);
    }
    register_undo(std::move(undo));
}

void VTFileRepository::removeFileDetails(const VTFileWrapperPtr& file) {
    finish_pending_add();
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
    finish_pending_add();
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        undo = remove_at_locked(index);
    }
    register_undo(std::move(undo));
}

void VTFileRepository::removeAddedFileDetails(const std::vector<VTFileWrapperPtr>& files) {
    finish_pending_add();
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
    finish_pending_add();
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
            const RecordSet added(files);
            std::vector<std::size_t> at;
            at.reserve(files.size());
            for (std::size_t i = 0; i < filesArray_.size(); ++i)
                if (added.contains(filesArray_[i].get()))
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
    finish_pending_add();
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
    finish_pending_add();
    std::function<void()> undo;
    {
        std::lock_guard lock(mutex_);
        undo = remove_at_indexes_locked(indexes);
    }
    register_undo(std::move(undo));
}

void VTFileRepository::appendFileDetails(const VTFileWrapperPtr& file) {
    finish_pending_add();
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
    finish_pending_add();
    std::lock_guard lock(mutex_);
    filesArray_ = std::move(files);
    changed_locked();
}

void VTFileRepository::set_mounted_volume_paths_for_testing(std::optional<QStringList> paths) {
    setMountedVolumePathsForTesting(std::move(paths));
}
