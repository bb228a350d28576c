#pragma once
// Carries out one rename batch on disk: renames every record whose previewed name differs from
// its current one, the items inside a folder before the folder itself, asks its delegate what to
// do when a destination is taken, moves each record to its new path and registers the inverse of
// every change, so that the batch is undone and redone as a whole.
//
// Nothing is ever replaced unless the delegate answered "replace" (or "combine" for a folder):
// every other rename refuses an existing destination at the moment it happens, and an item that
// appears in between is asked about like any other collision. Undo and redo never replace, and
// each of their steps first checks that the item it would move is still the one it moved.
// No rename leaves the item's folder: a name that would is refused and counted as a failure.
//
// A batch passes through these states, each phase in a file of its own:
// - planned (vt_file_vantler_plan.cpp): the records in path order, each item's destination, and
//   which item of the batch holds it (its blocker); the journal begun, or the delegate asked
//   whether to go on without one;
// - running (vt_file_vantler_run.cpp): the items visited from the last path up; each ends
//   unchanged, renamed, merged, skipped, failed or cancelled (the batch stops there);
// - settling (vt_file_vantler_settle.cpp): every item parked under a temporary name takes its
//   new name, or is put back under its original (else a free name made from it);
// - ended: the journal finished, an undo step that would change nothing dropped, the
//   notification posted;
// - replayed (vt_file_vantler_replay.cpp): its undo and redo steps, each only on the item it
//   moved.
// An item of the plan passes through:
// - unvisited;
// - waiting: its new name is held by an item of the batch that has not moved yet; released when
//   that one has;
// - parked: it closes a cycle of waiting items, so it waits under a temporary name while the
//   rest of its cycle moves (a change of letter case only passes through one inside the
//   platform's rename); a cycle whose step fails is given up whole, every member back under its
//   own name;
// - done: renamed, merged, or left as it is and told of.
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_rename_journal.h"
#include "app/lib/job.h"
#include "app/lib/notification_names.h"
#include "platform/file_rename.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {
class UndoManager;
}
class VTFileVantler;

// The parts of a running batch, for the executor alone (vt_file_vantler_batch.h).
namespace file_vantler {
struct Plan;
class IdentityReader;
struct Parked;
struct Cycle;
struct Standing;
enum class Outcome : unsigned char;
} // namespace file_vantler

// The answer to a destination that is taken.
enum class VTCollisionChoice : int {
    // A file replaces the existing item; a folder is combined with the existing one.
    VTFileVantlerFileOverwrite = 0,
    // The item stays unrenamed; the batch goes on.
    VTFileVantlerFileSkip = 1,
    // The batch stops here.
    VTFileVantlerFileCancel = 2,
    // The existing item is first renamed aside, then the item is renamed (files only).
    VTFileVantlerFileKeep = 3,
};

// The executor's questions and reports, called synchronously on the thread that runs the batch,
// or its undo or redo. The first argument is the executor.
class VTFileVantlerDelegate {
public:
    virtual ~VTFileVantlerDelegate() = default;
    // Combine (VTFileVantlerFileOverwrite), skip or cancel.
    virtual VTCollisionChoice shouldCombineFolderAtPath(VTFileVantler& file_vantler,
                                                        const QString& path,
                                                        const QString& to_path) = 0;
    // Replace (VTFileVantlerFileOverwrite), skip, cancel, or keep the existing item aside.
    virtual VTCollisionChoice shouldOverwriteFileAtPath(VTFileVantler& file_vantler,
                                                        const QString& path,
                                                        const QString& to_path) = 0;
    virtual void didBeginOperationAtPath(VTFileVantler&, const QString&) {}
    virtual void didCompleteOperationAtPath(VTFileVantler&, const QString&) {}
    virtual void didRenameItemAtPath(VTFileVantler&, const QString&, const QString&) {}
    virtual void didCreateFolderAtPath(VTFileVantler&, const QString&) {}
    virtual void didRemoveFolderAtPath(VTFileVantler&, const QString&) {}
    // Around each item a merge moves. The executor is none when undo replays the call.
    virtual void mergeWillRenameFileAtPath(VTFileVantler*, const QString&, const QString&) {}
    virtual void mergeDidRenameFileAtPath(VTFileVantler*, const QString&, const QString&) {}
    // A step of undo or redo that could not be done (its item is left where it is): where it
    // looked for the item, the name it was to give it, and why.
    virtual void didFailUndoStepAtPath(VTFileVantler&, const JobFailure&) {}
    // The loaded record, outside the batch, of the item at `path`: the item in the way of a
    // rename takes its record along when it is kept aside. None when nothing loaded is there.
    virtual VTFileWrapperPtr loadedRecordAtPath(VTFileVantler&, const QString&) { return nullptr; }
    // The rename log's file when the batch's lines are logged, for its journal to hold them.
    virtual QString journalLogPath(VTFileVantler&) { return QString(); }
    // Around a batch that renames anything: its journal (none when none could be made) is
    // there from before its first rename to after its last report.
    virtual void willBeginBatch(VTFileVantler&, VTRenameJournal*) {}
    virtual void didEndBatch(VTFileVantler&) {}
    // No journal could be made for the batch (in the state folder `folder`, for `reason`),
    // before its first rename. `needs_park`: it moves items through temporary names (a cycle,
    // a change of letter case only), where a crash without a journal would leave them for
    // good. Answers whether the batch goes on; by default only one without temporary names.
    virtual bool shouldRenameWithoutJournal(VTFileVantler&, const QString& folder,
                                            const QString& reason, bool needs_park) {
        (void)folder;
        (void)reason;
        return !needs_park;
    }
};

class VTFileVantler : public std::enable_shared_from_this<VTFileVantler> {
public:
    enum RenameMethod : unsigned {
        VTFileVantlerSystemMethod = 0,
        VTFileVantlerFinderMethod = 1,
    };
    using CollisionChoice = VTCollisionChoice;
    // The choices by their own names, as the executor and its delegates spell them.
    static constexpr CollisionChoice VTFileVantlerFileOverwrite =
        CollisionChoice::VTFileVantlerFileOverwrite;
    static constexpr CollisionChoice VTFileVantlerFileSkip = CollisionChoice::VTFileVantlerFileSkip;
    static constexpr CollisionChoice VTFileVantlerFileCancel =
        CollisionChoice::VTFileVantlerFileCancel;
    static constexpr CollisionChoice VTFileVantlerFileKeep = CollisionChoice::VTFileVantlerFileKeep;
    inline static const QString& FinishedRenamingNotification =
        notification_names::FinishedRenamingNotification;

    ~VTFileVantler();

    // Undo steps keep the executor alive, so it is always shared.
    static std::shared_ptr<VTFileVantler> initWithFiles(std::vector<VTFileWrapperPtr> files,
                                                        unsigned method,
                                                        VTFileVantlerDelegate* delegate,
                                                        platform::UndoManager* undo_manager);

    // Runs the batch once; answers the number of failed operations.
    quint64 renameFiles();
    // The failed operations of the last renameFiles, in the order they happened.
    const std::vector<JobFailure>& failures() const { return failures_; }
    // Whether the last renameFiles stopped early (a cancel answer, or the program quitting).
    bool was_cancelled() const { return cancelled_; }
    quint64 renamed_count() const { return renamed_; }
    // The loaded records whose items the last renameFiles replaced (with the user's consent):
    // their files are gone, so the list no longer shows them.
    const std::vector<VTFileWrapperPtr>& replaced_records() const { return replaced_; }
    // During renameFiles, for its delegate: whether what stands at `path` is an item of this
    // batch that the batch moved there (two of its items meet one name), rather than one that
    // was there before it.
    bool holds_moved_item_at(const QString& path);

    // Renames one item inside its folder to `new_name` (a "/" written as ":"), never replacing
    // anything; also the undo and redo step of every rename.
    bool renameItem(const VTFileWrapperPtr& file, const QString& new_name);
    bool createDirectoryAtPath(const QString& path);
    bool removeDirectoryAtPath(const QString& path);
    void replaceFolderInPathForFile(const VTFileWrapperPtr& file, const QString& folder_path,
                                    const QString& with_folder_path);
    QString destinationPathWhenRenamingFile(const VTFileWrapper& file,
                                            const QString& new_name) const;

    std::vector<VTFileWrapperPtr> files() const { return files_; }
    std::size_t fileCount() const { return files_.size(); }
    VTFileVantlerDelegate* delegate() const { return delegate_; }
    // Whether an undo or redo step has left an item of a cycle under a temporary name that a
    // later step of the same run gives its name: a run stopped now would leave it there.
    static bool replay_holds_parked_item();
    // The journal of the undo or redo that runs now, for its steps to note their renames in
    // (none: each executor makes one of its own while it parks an item). Set around the run.
    static void set_replay_journal(VTRenameJournal* journal);

    // Who hears the executor from now on: a batch has its own delegate while it runs, its undo
    // and redo steps another. Never while the executor runs.
    void set_delegate(VTFileVantlerDelegate* delegate) { delegate_ = delegate; }
    // Asked between two items of a batch, as quitting is: true ends the batch there, whole
    // (every parked item settled, its undo step complete). Any thread; none: never.
    void set_stop_check(std::function<bool()> should_stop) {
        should_stop_ = std::move(should_stop);
    }
    platform::UndoManager* undoManager() const { return undoManager_; }

private:
    VTFileVantler(std::vector<VTFileWrapperPtr> files, unsigned method,
                  VTFileVantlerDelegate* delegate, platform::UndoManager* undo_manager);

    using Outcome = file_vantler::Outcome;
    using Plan = file_vantler::Plan;
    using IdentityReader = file_vantler::IdentityReader;
    using Parked = file_vantler::Parked;
    using Cycle = file_vantler::Cycle;
    using Standing = file_vantler::Standing;

    // Around the batch (vt_file_vantler.cpp).
    void end_journal();
    void fileOperationStartedAtPath(const QString& path);
    void fileOperationEndedAtPath(const QString& path);
    void count_failure(const QString& path, const QString& new_name, const QString& reason);
    void count_failure(const QString& path, const QString& new_name, int error);

    // The plan (vt_file_vantler_plan.cpp).
    Plan make_plan(const std::vector<VTFileWrapperPtr>& sorted,
                   const std::vector<QString>& paths) const;
    void begin_journal(const Plan& plan, const std::vector<QString>& paths);
    // Whether the plan moves an item through a temporary name: a cycle, or a change of case.
    static bool plan_needs_park(const Plan& plan, const std::vector<QString>& paths);

    // The run (vt_file_vantler_run.cpp).
    void visit(std::size_t i, std::vector<VTFileWrapperPtr>& handled);
    qint32 find_root(std::size_t i);
    void add_waiter(std::size_t blocker, std::size_t waiter, bool first);
    // Runs the items that waited for item `i`, and those that waited for them.
    void release(std::size_t i, std::vector<VTFileWrapperPtr>& handled);
    Outcome run(std::size_t i, std::vector<VTFileWrapperPtr>& handled);
    // `plan_index`: the item's position in the plan when it is one of the items the batch moves
    // (an item of the batch that holds its new name and stays is never asked about), or -1.
    Outcome handle_record(const VTFileWrapperPtr& file, const QString& path,
                          const QString* next_original_path, const QString& new_name,
                          std::vector<VTFileWrapperPtr>& handled, qint64 plan_index = -1);
    // `replace`: the user agreed to replace what is at the destination. `error` receives errno.
    // `current_path`, when given, is where the record's item is now.
    bool rename_item(const VTFileWrapperPtr& file, const QString& new_name, bool replace,
                     int* error, const QString* current_path = nullptr);
    // The rename of a checked name: from `old_path` to `destination` in the item's folder.
    bool perform_rename(const VTFileWrapperPtr& file, const QString& old_path,
                        const QString& destination, bool replace, int* error);
    // `moved`, when given, receives the identity of the item at `to` once it is there.
    bool rename_with_technique(const QString& from, const QString& to, bool replace, int* error,
                               std::optional<platform::ItemId>* moved = nullptr);
    bool renameItemAtPathWithSystem(const QString& from, const QString& to, bool replace,
                                    int* error, std::optional<platform::ItemId>* moved = nullptr);
    bool renameItemAtPathWithFinder(const QString& from, const QString& to, bool replace,
                                    int* error);
    bool backupItemAtPath(const QString& path);
    // The records of the item at `path` now: the batch's records that stand there at this
    // moment of the batch (more than one for an item loaded twice), else the delegate's loaded
    // record. Records are told apart by identity, not by path: an item of the batch moved there
    // a moment ago is found by its record, and the record of an item replaced there no longer
    // stands anywhere.
    std::vector<VTFileWrapperPtr> records_at(const QString& path);
    // Keeps records_at() true after `file` was moved from `from` during the batch.
    void note_moved(const VTFileWrapperPtr& file, const QString& from);
    // Where the batch's records stand now, made at the first question about it.
    void index_standing();
    bool mergeFilesInFolder(const VTFileWrapperPtr& folder, const QString& to_path);
    void follow_record(const VTFileWrapperPtr& file, const QString& from, const QString& to);
    void replacePathsInFilesAfterFolderRenamed(const std::vector<VTFileWrapperPtr>& files,
                                               const QString& from_path, const QString& to_path);

    // The settling (vt_file_vantler_settle.cpp).
    bool park(std::size_t i, std::vector<VTFileWrapperPtr>& handled);
    // Gives a parked item its new name (`ask`: asking about what holds it, as for any item;
    // otherwise only when the rest of its cycle has moved and the name is free). When it
    // cannot have it, its cycle is given up.
    void settle_parked(Parked parked, std::vector<VTFileWrapperPtr>& handled, bool ask);
    // A cycle that cannot go round is given up whole: its members that moved take their names
    // back, its parked item its original, and none of it is renamed. `stuck` is the item whose
    // step failed or was skipped (its own failure is counted already; each other item's names
    // it), or -1 when the batch was stopped. The failures from `failures_before` on that name
    // the parked item under its temporary name are made to name it where it ends.
    void abandon_cycle(std::vector<VTFileWrapperPtr>& handled, qint64 stuck,
                       std::optional<std::size_t> failures_before = std::nullopt);
    // `parked_reported`: the sheet names the parked item already.
    void give_up_cycle(const Cycle& cycle, qint64 stuck, bool parked_reported = false);
    // A parked item back under its original name, else a free name made from it, else left
    // where it is; the sheet names it where it is.
    void put_back_parked(const Parked& parked, std::vector<VTFileWrapperPtr>& handled,
                         std::size_t failures_before);
    // Why an item stays under a temporary name, for the failure sheet.
    static QString left_hidden_reason(const QString& temporary, int error);
    void drop_undo_of_batch_that_changed_nothing(const std::vector<VTFileWrapperPtr>& sorted,
                                                 const std::vector<QString>& paths);

    // Undo and redo (vt_file_vantler_replay.cpp).
    // The journal a rename of the running batch, or of an undo or redo, is noted in.
    VTRenameJournal* active_journal() const;
    void register_undo(std::function<void()> step);
    bool replaying() const;
    void report_undo_failure(const QString& path, const QString& new_name, const QString& reason);
    void report_undo_failure(const QString& path, const QString& new_name, int error);
    // Undo and redo steps act only on the item they moved (device and inode, taken when the
    // step was made); a step whose item changed is skipped and reported as failed, with the
    // name the step was to give it.
    bool holds_moved_item(const QString& path, const std::optional<platform::ItemId>& moved,
                          const QString& new_name = QString());
    bool replay_rename(const VTFileWrapperPtr& file, const QString& new_name,
                       const std::optional<platform::ItemId>& moved);
    static bool is_temporary_name(const QString& name);
    void end_replay_park(const QString& temporary);
    bool move_merged_item(const QString& from, const QString& to,
                          const std::optional<platform::ItemId>& moved);

    std::vector<VTFileWrapperPtr> files_;
    VTFileVantlerDelegate* delegate_;
    platform::UndoManager* undoManager_;
    unsigned renameMethod_;
    // The undo step's name, translated once rather than for every rename.
    QString undo_action_name_;

    // The running batch.
    quint64 renamed_ = 0;
    std::vector<JobFailure> failures_;
    // The errno of the last failed step of a keep or a merge, for its failure's reason.
    int step_error_ = 0;
    bool cancelled_ = false;
    // Inside renameFiles, and whether its undo group has its name yet.
    bool in_batch_ = false;
    bool batch_named_ = false;
    // The undo steps the running batch registered, those that were plain renames, and whether
    // it kept an item aside: a batch whose every item is back where it was, through renames
    // alone, leaves no undo step.
    std::size_t batch_steps_ = 0;
    std::size_t batch_rename_steps_ = 0;
    bool kept_aside_ = false;
    // The running batch in path order, and its plan.
    const std::vector<VTFileWrapperPtr>* sorted_ = nullptr;
    const std::vector<QString>* sorted_paths_ = nullptr;
    Plan* plan_ = nullptr;
    IdentityReader* identities_ = nullptr;
    std::vector<Parked> parked_;
    std::unique_ptr<Cycle> cycle_;
    // The item being renamed as its plan says (a position in path order), or -1.
    qint64 running_ = -1;
    // handle_record's rename: the item takes its new name (counted in the journal).
    bool counting_rename_ = false;
    std::function<bool()> should_stop_;
    // Quitting or the batch's own cancel.
    bool stop_requested() const;
    bool began_batch_ = false;
    std::unique_ptr<VTRenameJournal> journal_;
    platform::ParkListener* previous_park_listener_ = nullptr;
    // Undo and redo: items under a temporary name, with where each was before.
    std::unique_ptr<VTRenameJournal> replay_journal_;
    std::map<QString, QString> replay_parked_;
    // Where the batch's records stand, by path, once first needed (a collision asked about or
    // answered with Keep Original or Replace), then kept up to date as records move: the one
    // account of who stands where, which parks, kept-aside items, merges and followed records
    // all keep.
    std::unique_ptr<std::unordered_multimap<QString, Standing>> standing_at_;
    std::vector<VTFileWrapperPtr> replaced_;
};

using VTFileVantlerPtr = std::shared_ptr<VTFileVantler>;

// The name a kept original takes: "Report.pdf" gives "Report.orig.pdf", "Notes" "Notes.orig".
QString keptOriginalName(const QString& name);
// The `attempt`th free-name candidate for `name` (attempt 1 is the name itself): "Report.orig
// 2.pdf", "Notes 2.orig".
QString uniqueNameCandidate(const QString& name, int attempt);
