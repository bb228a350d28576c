#pragma once
// The one shared, ordered list of loaded files and folders: the model behind the file table,
// the list a regular batch renames and the count the numbering actions read. It takes in what an
// add planned (vt_add_plan.h), removes, moves and sorts with undo, drops files that vanished,
// and fills each record's preview lazily through its delegate. Every change is told to the
// registered observers, always after the lock is released.
//
// The list (which records it holds, and their order) changes only on the main thread: an add
// reads the disk on the serial queue and is applied there, a batch's end and its undo hand
// their changes of the list there. A record's own state (its path, its preview) is changed by
// whoever owns that: the batch that moves its item, the worker that computes its name, each
// under the record's lock. One plain lock guards the list for the readers on other threads,
// who take snapshots; every change takes it, never twice. Nothing that calls out runs while it
// is held: previews (the chain, tag reads, the delegate), sort keys and comparators, checks of
// the disk, undo registrations and observers all come before or after. Work on the whole list
// takes a snapshot and computes without the lock. A change of the list then publishes under it
// (the main thread, its one writer, cannot have changed it meanwhile); previews computed on
// other threads are published only while the list is as the snapshot found it (else they are
// computed again).
#include "app/core/vantler.h"
#include "app/core/vt_add_plan.h"
#include "app/core/vt_file_wrapper.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace platform {
class UndoManager;
}
class VTFileRepository;

using VTIndexSet = std::set<std::size_t>;

// What one update changed, for observers that follow the list row by row (the file table).
// Rows are positions in the list as it stood just before the change (for `inserted`, after it).
// The description is exact for the change it reports; an observer that applies it must still
// compare with the list, because changes made on other threads, and undo steps (which report
// nothing themselves), may have come in between.
struct VTFilesChange {
    enum class Kind {
        unknown,   // anything: compare the whole list
        inserted,  // `count` records now stand from `first` on
        removed,   // the records at `rows` are gone
        reordered, // the same records in another order; `values` says what changed too
        values,    // the same records in the same order; `values` says what changed
    };
    enum Value : unsigned { previews = 1, icons = 2 };

    Kind kind = Kind::unknown;
    std::size_t first = 0;
    std::size_t count = 0;
    VTIndexSet rows;
    unsigned values = 0;
    // The list's generation (see VTFileRepository::generation) just before and just after the
    // change; both 0 when unknown. An observer whose copy of the list is of generation `before`
    // may apply the description as it stands.
    quint64 before = 0;
    quint64 after = 0;

    VTFilesChange between(quint64 generation_before, quint64 generation_after) && {
        before = generation_before;
        after = generation_after;
        return std::move(*this);
    }

    static VTFilesChange inserted_at(std::size_t first, std::size_t count) {
        VTFilesChange c;
        c.kind = Kind::inserted;
        c.first = first;
        c.count = count;
        return c;
    }
    static VTFilesChange removed_rows(VTIndexSet rows) {
        VTFilesChange c;
        c.kind = Kind::removed;
        c.rows = std::move(rows);
        return c;
    }
    // The list's order is part of every name that numbers the files: a reordering makes the
    // previews stale too.
    static VTFilesChange reordering() {
        VTFilesChange c;
        c.kind = Kind::reordered;
        c.values = previews;
        return c;
    }
    static VTFilesChange changed_values(unsigned values) {
        VTFilesChange c;
        c.kind = Kind::values;
        c.values = values;
        return c;
    }
};

// The observer role: told of every change, with the repository as argument, synchronously on
// the thread that made it. An observer overrides the messages it answers. Every update reaches
// filesDidChange() first, which by default is filesDidUpdate(): an observer that wants to know
// what changed overrides filesDidChange() instead.
class VTFilesObserver {
public:
    virtual ~VTFilesObserver() = default;
    virtual void filesDidChange(VTFileRepository& repository, const VTFilesChange&) {
        filesDidUpdate(repository);
    }
    virtual void filesDidUpdate(VTFileRepository&) {}
    virtual void filesWereAdded(VTFileRepository&) {}
    virtual void filesWereRemoved(VTFileRepository&) {}
};

// The delegate role: progress and access while adding, trimming, and the two naming calls
// (made while the repository holds its lock).
class VTFilesDelegate : public VTAddListener {
public:
    virtual void didAddFiles() {}
    virtual void didSkipMountedVolumePath() {}
    // Once at the end of an add that left items out (disks apart), with every one of them.
    virtual void didSkipItems(const std::vector<VTSkippedItem>&) {}
    virtual void filesWillBeTrimmed() {}
    virtual QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index) = 0;
    virtual QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index,
                                   const VantlerPtr& vantler) = 0;
};

// One key of a sort: the record value of that key (see VTFileWrapper::valueForKey), compared
// as strings, numbers or dates, or with `comparator` when one is given (negative, 0, positive).
struct VTSortDescriptor {
    QString key;
    bool ascending = true;
    std::function<int(const VTFileWrapper&, const VTFileWrapper&)> comparator;
};

// The state of the list's previews: while neither the list's records nor its clearings of the
// previews have changed, a preview computed meanwhile is still current.
struct VTPreviewsStamp {
    quint64 generation = 0;
    quint64 previews_cleared = 0;
    bool operator==(const VTPreviewsStamp&) const = default;
};

class VTFileRepository {
public:
    using SingleFolderMode = VTSingleFolderMode;
    using enum VTSingleFolderMode;

    static VTFileRepository& sharedFileRepository();
    // A repository of its own (tests, benchmarks); the program uses the shared one.
    VTFileRepository();
    VTFileRepository(const VTFileRepository&) = delete;
    VTFileRepository& operator=(const VTFileRepository&) = delete;

    // The number of loaded records, counted under the lock; any thread.
    unsigned long fileCount() const;
    // A snapshot of the list in list order, taken under the lock.
    std::vector<VTFileWrapperPtr> files() const;
    // The same with the generation it is of.
    std::vector<VTFileWrapperPtr> files(quint64* generation) const;
    // The records from `first` on, with the generation they are of (a table that follows the
    // list takes what an add put at its end).
    std::vector<VTFileWrapperPtr> filesFrom(std::size_t first, quint64* generation) const;
    // A number that changes with every change of the list's records or their order (never with
    // their values), undo steps included.
    quint64 generation() const;
    // The same, for work that acts on the whole list (a batch): on the main thread, an add still
    // going into the list is put in whole first.
    std::vector<VTFileWrapperPtr> filesArray();
    // The same with the state of the previews it is of; and that state alone.
    std::vector<VTFileWrapperPtr> files(VTPreviewsStamp* stamp) const;
    VTPreviewsStamp previewsStamp() const;
    // The record at `index`, or null past the end.
    VTFileWrapperPtr fileAtIndex(std::size_t index) const;
    // The position of the first record equal to `file`.
    std::optional<std::size_t> indexOfFile(const VTFileWrapper& file) const;
    // Runs `fn` on the live list while holding the lock. `fn` only reads: it must not call out
    // (no preview, delegate, observer, undo or other lock).
    void withFilesLocked(const std::function<void(const std::vector<VTFileWrapperPtr>&)>& fn) const;

    void addObserver(VTFilesObserver* observer);
    void removeObserver(VTFilesObserver* observer);
    void setDelegate(VTFilesDelegate* delegate);
    VTFilesDelegate* delegate() const;
    void setUndoManager(platform::UndoManager* undo_manager);
    platform::UndoManager* undoManager() const;

    // Adds the items at `urls` (see SingleFolderMode for one folder), all at once on the calling
    // thread, the main one (tests and benchmarks; the program adds with a job, below). An item is
    // left out, and told to the delegate, when its name is not valid UTF-8, when it does not exist,
    // or when its file system does not answer within a bound (each file system of the add is asked
    // once, all at once); the mount table, which asks no file system, tells which items are disks.
    void addFiles(const QList<QUrl>& urls, int single_folder_mode);
    void addFilePaths(const QStringList& paths, int single_folder_mode);

    // The list's parts of an add run as a job (the disk part is planAdd, in vt_add_plan.h), all
    // on the main thread. The snapshot the plan is made against. The plan's application, which
    // leaves out what is loaded then (an item loaded at the snapshot whose record has left the
    // list since is added), registers the add's one undo step and puts the records in: at once
    // (applyAdd), or a slice of kAddSlice records at a time, each told to the observers as it
    // goes in, so that the window is not held while 100,000 records reach the table: startAdd
    // puts the first slice in and answers the add's number while more remain (else 0);
    // continueAdd, in later turns of the main loop, one slice more of that add each, answering
    // whether more remain. The end of an add (the last slice)
    // is told to the delegate and the observers as an add. While an add goes in, every change
    // of the list, a snapshot for another add and filesArray() put the rest in first, so that
    // nothing acts on half an add.
    static constexpr std::size_t kAddSlice = 10000;
    VTAddSnapshot addSnapshot();
    void applyAdd(VTAddPlan plan);
    quint64 startAdd(VTAddPlan plan);
    bool continueAdd(quint64 add);
    // Whether an add is going into the list in slices.
    bool addPending() const;

    void removeFileDetailsAtIndexes(const VTIndexSet& indexes);
    void removeAll();
    // Drops the records whose item is gone (not undoable); answers how many.
    unsigned long removeNoLongerExistingFiles();
    // Moves the records at `indexes` so that they stand before the record that was at
    // `to_index` (at the end when it equals the count); both in terms of the list before.
    // A name may hold its file's position (numbering does), so every reordering of the list,
    // this one and the two below, marks every preview stale with it.
    void moveFilesAtIndexes(const VTIndexSet& indexes, std::size_t to_index);
    void sortUsingDescriptors(const std::vector<VTSortDescriptor>& descriptors);
    // Puts the list in the order of `order` (an earlier snapshot, sorted elsewhere): its records
    // that are still listed come first, in that order, then every listed record it does not
    // hold (added since), in list order. Registers no undo, like a sort. With the generation the
    // snapshot was of, a list unchanged since takes the order as it is.
    void reorderFiles(std::vector<VTFileWrapperPtr> order,
                      std::optional<quint64> ordered_generation = std::nullopt);

    // Stores in each record the name `vantler` gives it at its position in the list, in one
    // pass over the list. Until releasePreparedFiles, no preview worker publishes another name
    // for those records over it: the batch they were prepared for renames by it.
    void prepareFilesForRename(const std::vector<VTFileWrapperPtr>& files,
                               const VantlerPtr& vantler);
    void releasePreparedFiles(const std::vector<VTFileWrapperPtr>& files);
    void refreshNewNames();
    // Brings the preview of `file` (at `index`) up to date when it is stale or missing.
    void refreshNewNameForFileDetails(const VTFileWrapperPtr& file, std::size_t index);
    // The same for a record seen at `row` of an earlier snapshot: only while it still stands
    // there. Answers whether it does (its preview is then up to date).
    bool refreshNewNameForFileDetailsAtRow(const VTFileWrapperPtr& file, std::size_t row);
    void clearNewNames();
    // The same, telling the observers that these values changed too (new thumbnails).
    void clearNewNames(unsigned also_changed);
    void removeDuplicates();
    // The list's part of a batch's end, in two halves, so that 100,000 paths are compared off
    // the main thread and the list still changes only there. The plan (any thread) works out,
    // from a snapshot, the list without the records of the items the batch replaced (their
    // files are gone, so no undo brings them back) and the positions in it of the records on
    // the path of an earlier one (an item loaded twice, a folder combined into a loaded one).
    // Applying it (main thread) takes those out, working the plan out again when the list
    // changed since, tells the observers, and gives back the second kind with their positions,
    // for the batch's undo to put back with their items; it registers no undo step itself.
    using PlacedRecords = std::vector<std::pair<std::size_t, VTFileWrapperPtr>>;
    struct BatchTrim {
        std::vector<VTFileWrapperPtr> replaced;
        quint64 generation = 0;
        quint64 moves = 0;
        std::vector<VTFileWrapperPtr> kept;
        VTIndexSet repeated;
    };
    BatchTrim planTrimAfterBatch(std::vector<VTFileWrapperPtr> replaced) const;
    PlacedRecords applyTrimAfterBatch(BatchTrim trim);

    // Records taken out of the list on the main thread, for a step registered elsewhere: filled
    // there before the step can run (a batch's end is told after its changes of the list).
    class PendingRecords {
    public:
        void set(PlacedRecords placed);
        PlacedRecords get() const;

    private:
        mutable std::mutex mutex_;
        PlacedRecords placed_;
    };
    // Undo steps of the list for a group that may run on any thread (a batch's, whose undo runs
    // on the serial queue): the change is handed to the main thread (done at once when called
    // there), and its inverse registered at once on the calling thread with `undo_manager`, in
    // the group being undone or redone there. Neither tells the observers, like the other
    // primitives.
    void putBackRecords(std::shared_ptr<const PendingRecords> placed,
                        platform::UndoManager* undo_manager);
    void takeOutRecords(std::vector<VTFileWrapperPtr> records, platform::UndoManager* undo_manager);

    // Primitives, also the targets of undo and redo: each registers its own inverse and tells
    // no observer.
    void addFileDetails(const VTFileWrapperPtr& file, std::size_t index);
    void removeFileDetails(const VTFileWrapperPtr& file);
    void removeFileDetailsAtIndex(std::size_t index);
    // Removes the records at the indexes as one undo step, registered once the lock is
    // released (so a caller should not hold it).
    void synchronizedRemoveFileDetailsAtIndexes(const VTIndexSet& indexes);
    void appendFileDetails(const VTFileWrapperPtr& file);

    // The undo of an add as one step: drops, for every given record, the first record equal to
    // it (as removeFileDetails() for each would), and registers their re-insertion.
    void removeAddedFileDetails(const std::vector<VTFileWrapperPtr>& files);
    // The same for the add that left the list at `generation`, with `moves` record moves so far:
    // while the list is still as that add left it, its records are taken off its end without a
    // comparison of paths.
    void removeAddedFileDetails(const std::vector<VTFileWrapperPtr>& files, quint64 generation,
                                quint64 moves);
    // Puts records back at their positions (ascending), registering their removal.
    void reinsertFileDetails(const std::vector<std::pair<std::size_t, VTFileWrapperPtr>>& placed);

    // Tells every observer of an update; without a description the observers compare the whole
    // list.
    void notifyFilesUpdated(const VTFilesChange& change = VTFilesChange());
    void notifyFilesAdded();
    void notifyFilesRemoved();

    // Replaces the whole list without undo or notifications (tests and fixtures).
    void set_files_for_testing(std::vector<VTFileWrapperPtr> files);
    // Replaces the list of mounted volume roots (tests); none restores the system's list.
    static void set_mounted_volume_paths_for_testing(std::optional<QStringList> paths);

private:
    using UndoSteps = std::vector<std::function<void()>>;

    // A copy of the list, made under the lock with its room made before; `taken` runs under
    // the same lock.
    template <class F> std::vector<VTFileWrapperPtr> copy_of_files(F&& taken) const;

    void add_paths(const QStringList& given, int single_folder_mode,
                   std::vector<VTSkippedItem> skipped);
    // An add going into the list: the records it puts in, how many are in, and, for its undo,
    // the list's generation and the record moves once the last went in.
    struct AddEnd {
        quint64 generation = 0;
        quint64 moves = 0;
    };
    struct PendingAdd {
        quint64 number = 0;
        std::shared_ptr<std::vector<VTFileWrapperPtr>> records;
        std::size_t next = 0;
        std::shared_ptr<AddEnd> end;
        std::vector<VTSkippedItem> skipped;
        bool expanded = false;
        bool skipped_disk = false;
    };
    struct Appended {
        std::size_t first = 0;
        quint64 before = 0;
        quint64 after = 0;
    };
    // What applyAdd and startAdd share: leaves out what is loaded now, registers the add's undo
    // step and makes the add the one going in, with nothing of it in the list yet. Answers its
    // number, or 0 when it was given nothing.
    quint64 begin_add(VTAddPlan plan);
    // Appends the next `count` records of the add (takes the lock).
    Appended append_pending(PendingAdd& add, std::size_t count);
    // Puts the rest of an add going in into the list and tells its end; nothing without one.
    void finish_pending_add();
    std::vector<VTFilesObserver*> observers_snapshot() const;
    void register_undo(std::function<void()> step);
    void register_undo(UndoSteps steps);
    // The primitives' changes with the lock held (the caller holds it); each gives back the
    // inverse, which the caller registers once the lock is released: registering a step tells
    // the undo manager's listeners.
    std::function<void()> insert_locked(const VTFileWrapperPtr& file, std::size_t index);
    std::function<void()> remove_at_locked(std::size_t index);
    std::function<void()> remove_at_indexes_locked(const VTIndexSet& indexes);
    PlacedRecords take_out_at_indexes_locked(const VTIndexSet& indexes);
    void put_back_locked(const PlacedRecords& placed);
    // Runs `change` on the main thread: at once when called there (or when there is no
    // application), else queued for it.
    static void on_main_thread(std::function<void()> change);
    // Every change of the list's records or their order: the next generation (the caller holds
    // the lock, on the main thread).
    void changed_locked();
    // Computes the preview of one record without the lock and publishes it; with `row`, only
    // while the record stands there.
    bool refresh_one(const VTFileWrapperPtr& file, std::size_t index, bool require_row);
    // Marks every preview stale (the caller holds the lock).
    void mark_previews_stale_locked();

    mutable std::mutex mutex_;
    std::vector<VTFileWrapperPtr> filesArray_;
    quint64 generation_ = 1;
    // Changes with every clearing of the previews: a preview computed before one is stale.
    quint64 previews_cleared_ = 0;
    // The list and record moves at which no two records were last seen on one path (after a
    // batch's end): a check for repeated records right after it has nothing to compare.
    std::pair<quint64, quint64> distinct_at_{0, 0};
    // Records whose names a batch prepared (see prepareFilesForRename).
    std::unordered_set<const VTFileWrapper*> prepared_;

    mutable std::mutex observers_mutex_;
    std::vector<VTFilesObserver*> observers_;
    std::atomic<VTFilesDelegate*> delegate_{nullptr};
    std::atomic<platform::UndoManager*> undo_manager_{nullptr};
    // Main thread only.
    std::optional<PendingAdd> pending_add_;
    quint64 adds_started_ = 0;
};
