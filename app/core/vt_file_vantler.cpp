#include "app/core/vt_file_vantler.h"

#include "app/core/parked_item.h"
#include "app/lib/logging.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/file_rename.h"
#include "platform/main_thread.h"
#include "platform/path_names.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <numeric>
#include <sys/stat.h>
#include <unordered_map>

namespace {

// Items that undo or redo hold under a temporary name right now, in every executor.
std::atomic<int> replay_parks{0};

// The journal of the undo or redo that runs now.
std::atomic<VTRenameJournal*> shared_replay_journal{nullptr};

const char* error_text(int error) {
    return std::strerror(error);
}

// Every entry below `folder`, a folder before what it holds, hidden ones included, never
// entering a linked folder. Names are taken in order so that a merge runs the same way twice.
void collect_entries(const QString& folder, const QString& prefix, QStringList& out) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    QStringList names;
    while (dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        names << name;
    }
    ::closedir(dir);
    names.sort();
    for (const QString& name : names) {
        const QString relative = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
        out << relative;
        const QString full = platform::path_in_folder(folder, name);
        if (platform::is_directory(full))
            collect_entries(full, relative, out);
    }
}

// How many records ahead a batch asks the memory for the ones it will read next.
constexpr std::size_t kLookAhead = 8;

// From how many items a batch reads identities ahead on a thread of its own.
constexpr std::size_t kIdentityReaderThreshold = 256;

} // namespace

VTFileVantler::IdentityReader::IdentityReader(const std::vector<QString>& paths, const Plan& plan)
    : state_(paths.size()), ids_(paths.size()) {
    for (auto& s : state_)
        s.store(Fresh, std::memory_order_relaxed);
    // In the order the batch visits them, the last path first.
    thread_ = std::thread([this, &paths, &plan] {
        for (std::size_t n = paths.size(); n-- > 0 && !stop_.load(std::memory_order_relaxed);) {
            if (plan.planned_index[n] < 0)
                continue;
            unsigned char fresh = Fresh;
            if (!state_[n].compare_exchange_strong(fresh, Reading))
                continue;
            ids_[n] = platform::item_id(paths[n]);
            state_[n].store(Read, std::memory_order_release);
        }
    });
}

VTFileVantler::IdentityReader::~IdentityReader() {
    stop_ = true;
    thread_.join();
}

bool VTFileVantler::IdentityReader::take(std::size_t i, std::optional<platform::ItemId>& id) {
    unsigned char seen = Fresh;
    // Not read yet: the reader leaves it, and the rename reads it itself.
    if (state_[i].compare_exchange_strong(seen, Taken))
        return false;
    while (seen == Reading) {
        std::this_thread::yield();
        seen = state_[i].load(std::memory_order_acquire);
    }
    if (seen != Read)
        return false;
    // Read before this rename: the identity of the item that is about to move.
    state_[i].store(Taken, std::memory_order_relaxed);
    id = ids_[i];
    return id.has_value();
}

QString keptOriginalName(const QString& name) {
    const qsizetype dot = platform::extension_dot_index(name);
    if (dot < 0)
        return name + QStringLiteral(".orig");
    return name.left(dot) + QStringLiteral(".orig") + name.mid(dot);
}

QString uniqueNameCandidate(const QString& name, int attempt) {
    return platform::numbered_name(name, attempt);
}

VTFileVantler::VTFileVantler(std::vector<VTFileWrapperPtr> files, unsigned method,
                             VTFileVantlerDelegate* delegate, platform::UndoManager* undo_manager)
    : files_(std::move(files)), delegate_(delegate), undoManager_(undo_manager),
      renameMethod_(method),
      undo_action_name_(QCoreApplication::translate("VTFileVantler", "Rename Files")) {}

std::shared_ptr<VTFileVantler> VTFileVantler::initWithFiles(std::vector<VTFileWrapperPtr> files,
                                                            unsigned method,
                                                            VTFileVantlerDelegate* delegate,
                                                            platform::UndoManager* undo_manager) {
    return std::shared_ptr<VTFileVantler>(
        new VTFileVantler(std::move(files), method, delegate, undo_manager));
}

QString VTFileVantler::destinationPathWhenRenamingFile(const VTFileWrapper& file,
                                                       const QString& new_name) const {
    return platform::path_in_folder(file.dirName(), pathComponentFilesystemName(new_name));
}

void VTFileVantler::register_undo(std::function<void()> step) {
    if (!undoManager_)
        return;
    undoManager_->register_undo(this, std::move(step));
    if (in_batch_)
        ++batch_steps_;
}

bool VTFileVantler::replaying() const {
    return undoManager_ && (undoManager_->is_undoing() || undoManager_->is_redoing());
}

void VTFileVantler::report_undo_failure(const QString& path, const QString& new_name,
                                        const QString& reason) {
    if (replaying() && delegate_)
        delegate_->didFailUndoStepAtPath(*this, JobFailure{path, new_name, reason});
}

void VTFileVantler::report_undo_failure(const QString& path, const QString& new_name, int error) {
    report_undo_failure(path, new_name,
                        QString::fromLocal8Bit(error_text(error != 0 ? error : EIO)));
}

void VTFileVantler::fileOperationStartedAtPath(const QString& path) {
    if (delegate_)
        delegate_->didBeginOperationAtPath(*this, path);
}

void VTFileVantler::fileOperationEndedAtPath(const QString& path) {
    if (delegate_)
        delegate_->didCompleteOperationAtPath(*this, path);
}

bool VTFileVantler::stop_requested() const {
    return platform::shutdown_requested() || (should_stop_ && should_stop_());
}

quint64 VTFileVantler::renameFiles() {
    in_batch_ = true;
    batch_named_ = false;
    batch_steps_ = 0;
    batch_rename_steps_ = 0;
    kept_aside_ = false;
    renamed_ = 0;
    failures_.clear();
    cancelled_ = false;
    standing_at_.reset();
    replaced_.clear();

    std::vector<VTFileWrapperPtr> sorted = files_;
    std::vector<QString> paths;
    paths.reserve(sorted.size());
    // Each record's path is read once and its order checked while it is at hand: the list is
    // often in path order already (a table sorted by name), and a large batch's records are
    // far apart in memory.
    bool in_order = true;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // The records of a large batch lie far apart: the next ones are asked for ahead.
        if (i + kLookAhead < sorted.size())
            __builtin_prefetch(sorted[i + kLookAhead].get());
        QString path = sorted[i]->filePath();
        if (in_order && !paths.empty() &&
            QString::compare(path, paths.back(), Qt::CaseSensitive) < 0)
            in_order = false;
        paths.push_back(std::move(path));
    }
    if (!in_order) {
        std::vector<std::size_t> order(sorted.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&paths](std::size_t a, std::size_t b) {
            return QString::compare(paths[a], paths[b], Qt::CaseSensitive) < 0;
        });
        std::vector<VTFileWrapperPtr> by_path;
        std::vector<QString> sorted_paths;
        by_path.reserve(order.size());
        sorted_paths.reserve(order.size());
        for (const std::size_t i : order) {
            by_path.push_back(std::move(sorted[i]));
            sorted_paths.push_back(std::move(paths[i]));
        }
        sorted = std::move(by_path);
        paths = std::move(sorted_paths);
    }
    sorted_ = &sorted;
    sorted_paths_ = &paths;

    Plan plan = make_plan(sorted, paths);
    plan_ = &plan;
    begin_journal(plan, paths);
    // A large batch reads the identities its undo steps check on a thread of its own, ahead of
    // the renames, instead of once after each of them.
    std::optional<IdentityReader> identities;
    if (plan.state.size() >= kIdentityReaderThreshold) {
        identities.emplace(paths, plan);
        identities_ = &*identities;
    }

    std::vector<VTFileWrapperPtr> handled;
    handled.reserve(sorted.size());
    // Items whose new name another item of the batch holds wait until it has moved away: the
    // batch runs from the free end of every chain, and a cycle parks one item under a
    // temporary name, for as long as the rest of its cycle takes.
    for (std::size_t n = sorted.size(); n-- > 0 && !cancelled_;) {
        if (n >= kLookAhead) {
            __builtin_prefetch(sorted[n - kLookAhead].get());
            __builtin_prefetch(paths[n - kLookAhead].constData());
        }
        // Quitting ends the batch between two items, so its undo step stays whole.
        if (stop_requested()) {
            cancelled_ = true;
            break;
        }
        visit(n, handled);
    }
    // Whatever stopped the batch, no item stays under a temporary name.
    while (!parked_.empty())
        settle_parked(parked_.back(), handled, false);
    cycle_.reset();

    identities_ = nullptr;
    identities.reset();
    plan_ = nullptr;
    sorted_ = nullptr;
    sorted_paths_ = nullptr;
    standing_at_.reset();
    end_journal();
    in_batch_ = false;
    drop_undo_of_batch_that_changed_nothing(sorted, paths);
    if (renamed_ > 0)
        NotifierAndListener::post_notification(FinishedRenamingNotification,
                                               QVariant::fromValue<qint64>(renamed_));
    return failures_.size();
}

void VTFileVantler::drop_undo_of_batch_that_changed_nothing(
    const std::vector<VTFileWrapperPtr>& sorted, const std::vector<QString>& paths) {
    // A given-up cycle moves its items and back: its steps, undone, would only move them about
    // again. When they are all the batch did, Undo offers nothing.
    if (!undoManager_ || batch_steps_ == 0 || renamed_ > 0 || kept_aside_ ||
        batch_rename_steps_ != batch_steps_)
        return;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i]->filePath() != paths[i])
            return;
    undoManager_->remove_all_actions_with_target(this);
}

VTFileVantler::Plan VTFileVantler::make_plan(const std::vector<VTFileWrapperPtr>& sorted,
                                             const std::vector<QString>& paths) const {
    Plan plan;
    const std::size_t count = sorted.size();
    plan.destination.resize(count);
    plan.blocker.assign(count, -1);
    plan.planned_index.assign(count, -1);
    std::size_t moving = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A second record of one item follows the first (handled just before it).
        if (i + 1 < count && paths[i] == paths[i + 1])
            continue;
        // The stored preview is the file-system form already, but for a "/", which goes to
        // disk as ":".
        auto name = sorted[i]->rawDestinationName();
        if (!name)
            continue;
        QString filesystem_name = std::move(*name);
        if (filesystem_name.contains(QLatin1Char('/')))
            filesystem_name.replace(QLatin1Char('/'), QLatin1Char(':'));
        if (!platform::is_acceptable_filesystem_name(filesystem_name))
            continue;
        QString destination = platform::sibling_path(paths[i], filesystem_name);
        if (destination == paths[i])
            continue;
        plan.destination[i] = std::move(destination);
        plan.planned_index[i] = qint32(moving++);
    }
    plan.moving = moving;
    if (moving == 0)
        return plan;
    // Who holds each destination: an item of the batch that moves away from it, found among
    // the paths in their order (of records loaded twice, the last is the one that moves).
    const auto less = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (plan.planned_index[i] < 0)
            continue;
        const auto after = std::upper_bound(paths.begin(), paths.end(), plan.destination[i], less);
        if (after == paths.begin() || *(after - 1) != plan.destination[i])
            continue;
        const auto holder = std::size_t(after - paths.begin()) - 1;
        if (plan.planned_index[holder] >= 0)
            plan.blocker[i] = qint32(holder);
    }
    plan.state.assign(count, Plan::Unvisited);
    plan.first_waiter.assign(count, -1);
    plan.last_waiter.assign(count, -1);
    plan.next_waiter.assign(count, -1);
    plan.root.assign(count, -1);
    plan.cycle.assign(count, Plan::NoCycle);
    return plan;
}

void VTFileVantler::begin_journal(const Plan& plan, const std::vector<QString>& paths) {
    journal_.reset();
    std::vector<VTRenameJournal::Pair> planned;
    planned.reserve(plan.moving);
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!plan.planned_index.empty() && plan.planned_index[i] >= 0)
            planned.push_back({paths[i], plan.destination[i]});
    if (planned.empty())
        return;
    QString why;
    journal_ =
        VTRenameJournal::begin(planned, delegate_ ? delegate_->journalLogPath(*this) : QString(),
                               VTRenameJournal::Kind::Batch, 0, &why);
    if (journal_) {
        previous_park_listener_ = platform::set_park_listener(journal_.get());
    } else {
        // Before the first rename: an item parked now would have nothing to find it by after a
        // crash.
        const bool needs_park = plan_needs_park(plan, paths);
        const QString folder = VTRenameJournal::folder();
        const bool go_on =
            delegate_ ? delegate_->shouldRenameWithoutJournal(*this, folder, why, needs_park)
                      : !needs_park;
        if (!go_on) {
            qCWarning(lcRename).noquote() << "Batch not run: no journal in" << folder << ":" << why;
            cancelled_ = true;
        }
    }
    if (delegate_) {
        delegate_->willBeginBatch(*this, journal_.get());
        began_batch_ = true;
    }
}

bool VTFileVantler::plan_needs_park(const Plan& plan, const std::vector<QString>& paths) {
    const std::size_t count = plan.blocker.size();
    for (std::size_t i = 0; i < count; ++i)
        if (plan.planned_index[i] >= 0 &&
            plan.destination[i].compare(paths[i], Qt::CaseInsensitive) == 0)
            return true;
    // Each item waits for at most one other: a walk that meets itself is a cycle.
    std::vector<std::size_t> walked(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = i;
        while (walked[at] == 0) {
            walked[at] = i + 1;
            const qint32 next = plan.blocker[at];
            if (next < 0)
                break;
            at = std::size_t(next);
        }
        if (walked[at] == i + 1 && plan.blocker[at] >= 0)
            return true;
    }
    return false;
}

VTRenameJournal* VTFileVantler::active_journal() const {
    if (journal_)
        return journal_.get();
    if (!replaying())
        return nullptr;
    if (VTRenameJournal* shared = shared_replay_journal.load(std::memory_order_relaxed))
        return shared;
    return replay_journal_.get();
}

void VTFileVantler::set_replay_journal(VTRenameJournal* journal) {
    shared_replay_journal.store(journal, std::memory_order_relaxed);
}

QString VTFileVantler::left_hidden_reason(const QString& temporary, int error) {
    return QCoreApplication::translate(
               "VTFileVantler",
               "it could not be put back (%1) and is kept under the hidden name “%2” in its "
               "folder; Vantler tries again to put it back the next time it starts")
        .arg(QString::fromLocal8Bit(error_text(error != 0 ? error : EIO)),
             platform::last_path_component(temporary));
}

void VTFileVantler::end_journal() {
    if (delegate_ && began_batch_)
        delegate_->didEndBatch(*this);
    began_batch_ = false;
    if (!journal_)
        return;
    platform::set_park_listener(previous_park_listener_);
    previous_park_listener_ = nullptr;
    journal_->finish();
    journal_.reset();
}

void VTFileVantler::visit(std::size_t i, std::vector<VTFileWrapperPtr>& handled) {
    Plan& plan = *plan_;
    const std::vector<QString>& paths = *sorted_paths_;
    const VTFileWrapperPtr& file = (*sorted_)[i];
    // A second record of the same item (loaded twice) follows the first one instead of failing
    // on a path that is gone.
    if (i + 1 < paths.size() && paths[i] == paths[i + 1]) {
        follow_record(file, paths[i], (*sorted_)[i + 1]->filePath());
        handled.push_back(file);
        return;
    }
    const qint32 blocker = plan.blocker.empty() ? -1 : plan.blocker[i];
    if (blocker >= 0 && plan.state[std::size_t(blocker)] != Plan::Done) {
        // The item at the destination moves later. When the chain of waiting items from it
        // leads back here, this item closes a cycle: it is parked, which frees its name for the
        // cycle to run through, and takes its new name once the item before it has moved.
        if (plan.state[std::size_t(blocker)] == Plan::Waiting &&
            find_root(std::size_t(blocker)) == qint32(i)) {
            // The rest of the cycle, from the item in this one's way round to this one.
            Cycle cycle{i, {}, {}};
            for (qint32 m = blocker; m != qint32(i); m = plan.blocker[std::size_t(m)])
                cycle.members.push_back(std::size_t(m));
            if (park(i, handled)) {
                plan.cycle[i] = Plan::InCycle;
                for (const std::size_t m : cycle.members)
                    plan.cycle[m] = Plan::InCycle;
                cycle_ = std::move(cycle);
                plan.state[i] = Plan::Waiting;
                plan.root[i] = blocker;
                add_waiter(std::size_t(blocker), i, true);
                release(i, handled);
                return;
            }
            // It could not be parked: nothing of the cycle has moved, and nothing of it will.
            give_up_cycle(cycle, qint64(i));
            release(i, handled);
            return;
        }
        plan.state[i] = Plan::Waiting;
        plan.root[i] = blocker;
        add_waiter(std::size_t(blocker), i, false);
        return;
    }
    run(i, handled);
    release(i, handled);
}

qint32 VTFileVantler::find_root(std::size_t i) {
    Plan& plan = *plan_;
    // Follow the waiting items to the first one that does not wait, shortening the way for the
    // next search.
    qint32 at = qint32(i);
    while (plan.state[std::size_t(at)] == Plan::Waiting)
        at = plan.root[std::size_t(at)];
    for (qint32 step = qint32(i); plan.state[std::size_t(step)] == Plan::Waiting;) {
        const qint32 next = plan.root[std::size_t(step)];
        plan.root[std::size_t(step)] = at;
        step = next;
    }
    return at;
}

void VTFileVantler::add_waiter(std::size_t blocker, std::size_t waiter, bool first) {
    Plan& plan = *plan_;
    if (first) {
        plan.next_waiter[waiter] = plan.first_waiter[blocker];
        plan.first_waiter[blocker] = qint32(waiter);
        if (plan.last_waiter[blocker] < 0)
            plan.last_waiter[blocker] = qint32(waiter);
        return;
    }
    if (plan.last_waiter[blocker] < 0)
        plan.first_waiter[blocker] = qint32(waiter);
    else
        plan.next_waiter[std::size_t(plan.last_waiter[blocker])] = qint32(waiter);
    plan.last_waiter[blocker] = qint32(waiter);
}

void VTFileVantler::release(std::size_t i, std::vector<VTFileWrapperPtr>& handled) {
    Plan& plan = *plan_;
    if (plan.first_waiter.empty() || plan.first_waiter[i] < 0)
        return;
    // The items waiting for this one, then theirs, in the order they came: a queue rather than
    // recursion, since a shift is one chain of the whole batch.
    std::deque<std::size_t> ready;
    auto take_waiters = [&](std::size_t of) {
        for (qint32 w = plan.first_waiter[of]; w >= 0; w = plan.next_waiter[std::size_t(w)])
            ready.push_back(std::size_t(w));
        plan.first_waiter[of] = plan.last_waiter[of] = -1;
    };
    take_waiters(i);
    while (!ready.empty()) {
        const std::size_t w = ready.front();
        ready.pop_front();
        if (!cancelled_ && stop_requested())
            cancelled_ = true;
        const Plan::CycleMark mark = plan.cycle.empty() ? Plan::NoCycle : plan.cycle[w];
        // Of a cycle given up: it stays, and what waited for it meets it there.
        if (mark == Plan::GivenUp) {
            take_waiters(w);
            continue;
        }
        const auto parked = std::find_if(parked_.begin(), parked_.end(),
                                         [w](const Parked& p) { return p.index == w; });
        if (parked != parked_.end()) {
            const Parked p = *parked;
            settle_parked(p, handled, !cancelled_);
        } else if (mark == Plan::InCycle && cycle_) {
            if (cancelled_) {
                abandon_cycle(handled, -1);
                continue;
            }
            const Outcome outcome = run(w, handled);
            if (outcome == Outcome::Renamed)
                cycle_->moved.push_back(w);
            else if (outcome == Outcome::Cancelled)
                abandon_cycle(handled, -1);
            // Combined into a folder that appeared at its new name, it cannot simply go back:
            // it stays combined, and the rest of its cycle goes on.
            else if (outcome != Outcome::Merged)
                abandon_cycle(handled, qint64(w));
        } else if (!cancelled_) {
            run(w, handled);
        } else {
            plan.state[w] = Plan::Done;
            continue;
        }
        take_waiters(w);
    }
}

VTFileVantler::Outcome VTFileVantler::run(std::size_t i, std::vector<VTFileWrapperPtr>& handled) {
    const VTFileWrapperPtr& file = (*sorted_)[i];
    const std::vector<QString>& paths = *sorted_paths_;
    if (!plan_->state.empty())
        plan_->state[i] = Plan::Done;
    const auto new_name = file->destinationName();
    if (!new_name) {
        // No preview was ever made for it: nothing to rename to.
        handled.push_back(file);
        return Outcome::Unchanged;
    }
    const QString* next_path = i + 1 < paths.size() ? &paths[i + 1] : nullptr;
    running_ = plan_->planned_index.empty() || plan_->planned_index[i] < 0 ? -1 : qint64(i);
    const Outcome outcome = handle_record(file, paths[i], next_path, *new_name, handled, running_);
    running_ = -1;
    handled.push_back(file);
    if (outcome == Outcome::Cancelled)
        cancelled_ = true;
    return outcome;
}

bool VTFileVantler::park(std::size_t i, std::vector<VTFileWrapperPtr>& handled) {
    const VTFileWrapperPtr& file = (*sorted_)[i];
    const QString& path = (*sorted_paths_)[i];
    const auto new_name = file->destinationName();
    const QString temporary =
        platform::unused_hidden_path(file->dirName(), QString(), QStringLiteral("swap"));
    if (journal_)
        journal_->will_park(temporary, path, plan_->destination[i]);
    int error = 0;
    if (!rename_item(file, platform::last_path_component(temporary), false, &error, &path)) {
        if (journal_)
            journal_->did_unpark(temporary);
        count_failure(path, new_name.value_or(QString()), error);
        return false;
    }
    // What is inside a parked folder goes along.
    const QString* next = i + 1 < sorted_paths_->size() ? &(*sorted_paths_)[i + 1] : nullptr;
    if (next && next->size() > path.size() && next->at(path.size()) == u'/' &&
        next->startsWith(path))
        replacePathsInFilesAfterFolderRenamed(handled, path, file->filePath());
    parked_.push_back(Parked{i, file, new_name.value_or(QString()), path, file->filePath()});
    return true;
}

void VTFileVantler::settle_parked(Parked parked, std::vector<VTFileWrapperPtr>& handled, bool ask) {
    if (plan_ && !plan_->state.empty())
        plan_->state[parked.index] = Plan::Done;
    const VTFileWrapperPtr& file = parked.file;
    const QString temporary = file->filePath();
    const std::size_t failures_before = failures_.size();
    const bool of_cycle = cycle_ && cycle_->parked == parked.index;
    bool settled = false;
    if (ask) {
        // Its new name, asked about like any other when something holds it.
        const Outcome outcome =
            handle_record(file, temporary, nullptr, parked.new_name, handled, qint64(parked.index));
        if (outcome == Outcome::Cancelled)
            cancelled_ = true;
        settled = outcome == Outcome::Renamed || outcome == Outcome::Merged;
        if (!settled && of_cycle) {
            abandon_cycle(handled, outcome == Outcome::Cancelled ? -1 : qint64(parked.index),
                          failures_before);
            return;
        }
    } else if (of_cycle && cycle_->moved.size() == cycle_->members.size()) {
        // Stopped with the rest of its cycle round already: its new name is free.
        int error = 0;
        if (rename_item(file, parked.new_name, false, &error, &temporary)) {
            ++renamed_;
            if (journal_)
                journal_->count_renamed();
            settled = true;
            if (file->isFolder())
                replacePathsInFilesAfterFolderRenamed(handled, temporary, file->filePath());
        }
    }
    if (settled) {
        parked_.erase(std::remove_if(parked_.begin(), parked_.end(),
                                     [&](const Parked& p) { return p.index == parked.index; }),
                      parked_.end());
        if (of_cycle) {
            for (const std::size_t m : cycle_->members)
                plan_->cycle[m] = Plan::NoCycle;
            plan_->cycle[parked.index] = Plan::NoCycle;
            cycle_.reset();
        }
        if (journal_)
            journal_->did_unpark(temporary);
        return;
    }
    if (of_cycle) {
        abandon_cycle(handled, -1);
        return;
    }
    parked_.erase(std::remove_if(parked_.begin(), parked_.end(),
                                 [&](const Parked& p) { return p.index == parked.index; }),
                  parked_.end());
    put_back_parked(parked, handled, failures_before);
}

void VTFileVantler::abandon_cycle(std::vector<VTFileWrapperPtr>& handled, qint64 stuck,
                                  std::optional<std::size_t> failures_before) {
    const Cycle cycle = std::move(*cycle_);
    cycle_.reset();
    const std::vector<VTFileWrapperPtr>& sorted = *sorted_;
    const std::vector<QString>& paths = *sorted_paths_;
    const std::size_t parked_failures_from = failures_before.value_or(failures_.size());
    bool parked_reported = false;
    // In the opposite order: each member going back frees the name the one before it takes.
    for (auto it = cycle.moved.rbegin(); it != cycle.moved.rend(); ++it) {
        const VTFileWrapperPtr& file = sorted[*it];
        const QString now = file->filePath();
        int error = 0;
        if (rename_item(file, platform::last_path_component(paths[*it]), false, &error, &now)) {
            --renamed_;
            if (journal_)
                journal_->count_renamed(-1);
            if (file->isFolder())
                replacePathsInFilesAfterFolderRenamed(handled, now, file->filePath());
            continue;
        }
        // It keeps its new name, which is a name of its own: reported, never lost.
        qCWarning(lcRename).noquote() << QStringLiteral("ERROR %1 moving %2 back to %3: %4")
                                             .arg(error)
                                             .arg(now, paths[*it])
                                             .arg(QString::fromLocal8Bit(error_text(error)));
        count_failure(
            now, platform::last_path_component(paths[*it]),
            QCoreApplication::translate("VTFileVantler", "it could not take its name back: %1")
                .arg(QString::fromLocal8Bit(error_text(error))));
    }
    const auto parked = std::find_if(parked_.begin(), parked_.end(),
                                     [&](const Parked& p) { return p.index == cycle.parked; });
    if (parked != parked_.end()) {
        const Parked p = *parked;
        parked_.erase(parked);
        const std::size_t before_put_back = failures_.size();
        put_back_parked(p, handled, parked_failures_from);
        // Named on the sheet already where it could not take its original name back.
        parked_reported = failures_.size() > before_put_back;
    }
    give_up_cycle(cycle, stuck, parked_reported);
}

void VTFileVantler::give_up_cycle(const Cycle& cycle, qint64 stuck, bool parked_reported) {
    Plan& plan = *plan_;
    const QString stuck_name =
        stuck >= 0 ? platform::last_path_component((*sorted_paths_)[std::size_t(stuck)])
                   : QString();
    const auto give_up = [&](std::size_t m) {
        plan.state[m] = Plan::Done;
        plan.cycle[m] = Plan::GivenUp;
        if (stuck < 0 || m == std::size_t(stuck) || (parked_reported && m == cycle.parked))
            return;
        const VTFileWrapperPtr& file = (*sorted_)[m];
        count_failure(file->filePath(), file->destinationName().value_or(QString()),
                      QCoreApplication::translate(
                          "VTFileVantler", "it trades names with “%1”, which was not renamed")
                          .arg(stuck_name));
    };
    give_up(cycle.parked);
    for (const std::size_t m : cycle.members)
        give_up(m);
}

void VTFileVantler::put_back_parked(const Parked& parked, std::vector<VTFileWrapperPtr>& handled,
                                    std::size_t failures_before) {
    const VTFileWrapperPtr& file = parked.file;
    const QString temporary = file->filePath();
    // Never left under its temporary name: its cycle given up, it has no new name to take, so
    // its original, else a free name made from it.
    int error = 0;
    QString now_at = put_back_parked_item(
        parked.original_path, QString(),
        [&](const QString& target) {
            int refused = 0;
            return perform_rename(file, temporary, target, false, &refused) ? 0
                   : refused != 0                                           ? refused
                                                                            : EIO;
        },
        &error);
    if (now_at.isEmpty()) {
        now_at = temporary;
        qCWarning(lcRename).noquote() << QStringLiteral("ERROR %1 restoring %2 -> %3: %4")
                                             .arg(error)
                                             .arg(temporary, parked.original_path)
                                             .arg(QString::fromLocal8Bit(error_text(error)));
        // One failure for the item, saying where it is: what its new name met is in the log
        // already.
        failures_.erase(std::remove_if(failures_.begin() + std::ptrdiff_t(failures_before),
                                       failures_.end(),
                                       [&](const JobFailure& f) { return f.path == temporary; }),
                        failures_.end());
        count_failure(parked.original_path, parked.new_name, left_hidden_reason(temporary, error));
        // The journal keeps it for the next start, which gives it a name of its own again: the
        // list never shows the temporary one, but the name the next start will give it (its new
        // name if free, else its original), or lets the row go when both are taken.
        const QString intended =
            platform::sibling_path(temporary, pathComponentFilesystemName(parked.new_name));
        QString shown;
        if (!parked.new_name.isEmpty() && !platform::item_exists(intended))
            shown = intended;
        else if (!platform::item_exists(parked.original_path))
            shown = parked.original_path;
        if (shown.isEmpty()) {
            replaced_.push_back(file);
        } else {
            file->setFilePath(shown);
            note_moved(file, temporary);
            if (file->isFolder())
                replacePathsInFilesAfterFolderRenamed(handled, temporary, shown);
        }
        return;
    } else if (file->isFolder()) {
        replacePathsInFilesAfterFolderRenamed(handled, temporary, now_at);
    }
    // The sheet names the item where it is now.
    for (std::size_t f = failures_before; f < failures_.size(); ++f)
        if (failures_[f].path == temporary)
            failures_[f].path = now_at;
    bool named = false;
    for (std::size_t f = failures_before; f < failures_.size() && !named; ++f)
        named = failures_[f].path == now_at;
    if (now_at != parked.original_path && now_at != temporary && !named)
        count_failure(
            now_at, parked.new_name,
            QCoreApplication::translate("VTFileVantler", "its original name was taken meanwhile"));
    if (journal_ && now_at != temporary)
        journal_->did_unpark(temporary);
}

void VTFileVantler::count_failure(const QString& path, const QString& new_name,
                                  const QString& reason) {
    failures_.push_back(JobFailure{path, new_name, reason});
}

void VTFileVantler::count_failure(const QString& path, const QString& new_name, int error) {
    count_failure(path, new_name, QString::fromLocal8Bit(error_text(error != 0 ? error : EIO)));
    failures_.back().name_refused = error == ENAMETOOLONG;
}

VTFileVantler::Outcome
VTFileVantler::handle_record(const VTFileWrapperPtr& file, const QString& path,
                             const QString* next_original_path, const QString& new_name,
                             std::vector<VTFileWrapperPtr>& handled, qint64 plan_index) {
    // Records inside a folder sort right after it and are handled before it (renamed or parked
    // inside it, never out of it), so whether any handled record lies inside this item shows
    // from the next record's original path, without asking the disk.
    const auto is_inside = [&path](const QString& other) {
        return other.size() > path.size() && other.at(path.size()) == u'/' &&
               other.startsWith(path);
    };
    auto holds_handled_records = [&] {
        if (handled.empty())
            return false;
        if (next_original_path)
            return is_inside(*next_original_path);
        return std::any_of(handled.cbegin(), handled.cend(),
                           [&](const auto& h) { return is_inside(h->filePath()); });
    };
    // The plan has checked the name of an item it moves and made its destination.
    const bool planned = running_ >= 0 && path == (*sorted_paths_)[std::size_t(running_)];
    const QString filesystem_name = planned ? QString() : pathComponentFilesystemName(new_name);
    const QString destination = planned ? plan_->destination[std::size_t(running_)]
                                        : platform::sibling_path(path, filesystem_name);
    if (destination == path)
        return Outcome::Unchanged;

    if (!planned && !platform::is_acceptable_filesystem_name(filesystem_name)) {
        const QString problem =
            platform::describe_name_problem(platform::check_filesystem_name(filesystem_name));
        qCWarning(lcRename).noquote()
            << QStringLiteral("ERROR renaming %1 to \"%2\": %3").arg(path, new_name, problem);
        count_failure(path, new_name, problem);
        failures_.back().name_refused = true;
        return Outcome::Failed;
    }

    // The rename itself is the collision test: it refuses any existing item at the
    // destination (a dangling link included) at the moment it happens, so an item that appears
    // after a question is asked about in turn and never replaced unasked.
    bool replace = false;
    // The records of what the user agreed to replace: once it is replaced they stand for
    // nothing, and the list lets them go.
    std::vector<VTFileWrapperPtr> in_the_way;
    int error = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        error = 0;
        counting_rename_ = true;
        const bool renamed = perform_rename(file, path, destination, replace, &error);
        counting_rename_ = false;
        if (renamed) {
            ++renamed_;
            for (const VTFileWrapperPtr& gone : in_the_way) {
                replaced_.push_back(gone);
                if (standing_at_) {
                    const auto [first, last] = standing_at_->equal_range(destination);
                    for (auto it = first; it != last; ++it)
                        if (it->second.record == gone) {
                            standing_at_->erase(it);
                            break;
                        }
                }
            }
            if (holds_handled_records())
                replacePathsInFilesAfterFolderRenamed(handled, path, file->filePath());
            return Outcome::Renamed;
        }
        if (error != EEXIST || replace)
            break;
        // The item of this batch that was to leave this name is still there (it failed, was
        // skipped, or its cycle was given up): it is one of the user's own items, never offered
        // for replacing, and this item keeps its name too.
        if (const qint32 holder = plan_index >= 0 ? plan_->blocker[std::size_t(plan_index)] : -1;
            holder >= 0 &&
            (*sorted_)[std::size_t(holder)]->filePath() == (*sorted_paths_)[std::size_t(holder)]) {
            count_failure(path, new_name,
                          QCoreApplication::translate(
                              "VTFileVantler",
                              "its new name is held by “%1” of this batch, which was not renamed")
                              .arg(platform::last_path_component(destination)));
            return Outcome::Failed;
        }
        // Only a real folder is combined into. A symbolic link at the destination is an item of
        // its own (a merge would follow it and fill the folder it points to), and a file holds
        // no contents: both are asked about as a file, and replacing replaces the item itself.
        if (file->isFolder() && platform::is_directory(destination)) {
            const CollisionChoice action =
                delegate_ ? delegate_->shouldCombineFolderAtPath(*this, path, destination)
                          : VTFileVantlerFileCancel;
            switch (action) {
            case VTFileVantlerFileOverwrite:
                step_error_ = 0;
                if (mergeFilesInFolder(file, destination)) {
                    ++renamed_;
                    if (journal_)
                        journal_->count_renamed();
                    return Outcome::Merged;
                }
                count_failure(path, new_name, step_error_);
                return Outcome::Failed;
            case VTFileVantlerFileSkip:
                return Outcome::Skipped;
            case VTFileVantlerFileCancel:
                return Outcome::Cancelled;
            default:
                // Never merge without consent.
                qCWarning(lcRename, "unknown folder combine action %d", static_cast<int>(action));
                return Outcome::Skipped;
            }
        }
        const CollisionChoice action =
            delegate_ ? delegate_->shouldOverwriteFileAtPath(*this, path, destination)
                      : VTFileVantlerFileCancel;
        switch (action) {
        case VTFileVantlerFileOverwrite:
            // An item of this batch moved there (two of its items meet one name) is one of the
            // user's own, never replaced, whatever answer stands for every collision.
            if (holds_moved_item_at(destination)) {
                count_failure(path, new_name,
                              QCoreApplication::translate(
                                  "VTFileVantler",
                                  "its new name is that of another item of this batch, which is "
                                  "not replaced"));
                return Outcome::Failed;
            }
            replace = true;
            in_the_way = records_at(destination);
            break;
        case VTFileVantlerFileSkip:
            return Outcome::Skipped;
        case VTFileVantlerFileCancel:
            return Outcome::Cancelled;
        case VTFileVantlerFileKeep:
            step_error_ = 0;
            if (!backupItemAtPath(destination)) {
                // The item itself stays: what is in its way could not be kept aside.
                count_failure(path, new_name, step_error_);
                return Outcome::Failed;
            }
            break;
        default:
            qCWarning(lcRename, "unknown file action %d", static_cast<int>(action));
            return Outcome::Skipped;
        }
    }
    count_failure(path, new_name, error);
    return Outcome::Failed;
}

bool VTFileVantler::renameItem(const VTFileWrapperPtr& file, const QString& new_name) {
    int error = 0;
    const QString before = file->filePath();
    const bool ok = rename_item(file, new_name, false, &error);
    if (!ok)
        report_undo_failure(before, new_name, error);
    return ok;
}

bool VTFileVantler::rename_item(const VTFileWrapperPtr& file, const QString& new_name, bool replace,
                                int* error, const QString* current_path) {
    *error = 0;
    const QString old_path = current_path ? *current_path : file->filePath();
    const QString filesystem_name = pathComponentFilesystemName(new_name);
    if (filesystem_name == platform::last_path_component(old_path))
        return true;
    if (!platform::is_acceptable_filesystem_name(filesystem_name)) {
        *error = EINVAL;
        return false;
    }
    return perform_rename(file, old_path, platform::sibling_path(old_path, filesystem_name),
                          replace, error);
}

bool VTFileVantler::perform_rename(const VTFileWrapperPtr& file, const QString& old_path,
                                   const QString& destination, bool replace, int* error) {
    *error = 0;
    fileOperationStartedAtPath(destination);
    std::optional<platform::ItemId> moved;
    // Noted where a stopped batch's journal shows it: the rename under way, whose log line the
    // next start writes when the disk shows it done.
    VTRenameJournal* const journal = active_journal();
    if (journal) {
        if (journal_ && running_ >= 0 && destination == plan_->destination[std::size_t(running_)] &&
            old_path == (*sorted_paths_)[std::size_t(running_)])
            journal->will_rename(std::size_t(plan_->planned_index[std::size_t(running_)]));
        else
            journal->will_rename(old_path, destination);
    }
    // The identity of a planned item may have been read already, off this thread.
    const bool known = running_ >= 0 && identities_ &&
                       old_path == (*sorted_paths_)[std::size_t(running_)] &&
                       identities_->take(std::size_t(running_), moved);
    const bool ok =
        rename_with_technique(old_path, destination, replace, error, known ? nullptr : &moved);
    fileOperationEndedAtPath(destination);
    if (!ok) {
        if (journal)
            journal->did_rename();
        return false;
    }
    // Its log line goes to the journal's room while the rename is still noted as under way,
    // so a stop in between leaves the next start what it needs to write the line.
    if (delegate_)
        delegate_->didRenameItemAtPath(*this, old_path, destination);
    if (journal && counting_rename_ && journal_)
        journal->count_renamed();
    if (journal)
        journal->did_rename();
    file->setFilePath(destination);
    note_moved(file, old_path);
    // The step keeps the old path, which the batch holds already, and finds the old name in it
    // only when it runs.
    register_undo([self = shared_from_this(), file, old_path, moved] {
        self->replay_rename(file, platform::last_path_component(old_path), moved);
    });
    if (in_batch_)
        ++batch_rename_steps_;
    // A batch's group is named once; a replayed step names the group it makes.
    if (undoManager_ && !(in_batch_ && batch_named_)) {
        undoManager_->set_action_name(undo_action_name_);
        batch_named_ = in_batch_;
    }
    return true;
}

bool VTFileVantler::rename_with_technique(const QString& from, const QString& to, bool replace,
                                          int* error, std::optional<platform::ItemId>* moved) {
    if (renameMethod_ != VTFileVantlerFinderMethod)
        return renameItemAtPathWithSystem(from, to, replace, error, moved);
    const bool ok = renameItemAtPathWithFinder(from, to, replace, error);
    if (ok && moved)
        *moved = platform::item_id(to);
    return ok;
}

bool VTFileVantler::renameItemAtPathWithSystem(const QString& from, const QString& to, bool replace,
                                               int* error, std::optional<platform::ItemId>* moved) {
    // rename(2) keeps the item's inode, and with it the comment attribute: nothing to carry over.
    *error = replace ? platform::rename_replacing(from, to, moved)
                     : platform::rename_no_replace(from, to, moved);
    if (*error != 0) {
        qCWarning(lcRename).noquote()
            << QStringLiteral("ERROR %1 renaming %2 -> %3: %4")
                   .arg(*error)
                   .arg(from, to, QString::fromLocal8Bit(error_text(*error)));
        return false;
    }
    return true;
}

bool VTFileVantler::renameItemAtPathWithFinder(const QString& from, const QString& to, bool replace,
                                               int* error) {
    if (from.compare(to, Qt::CaseInsensitive) == 0) {
        if (!platform::item_exists(from)) {
            *error = ENOENT;
            qCWarning(lcRename).noquote()
                << "ERROR getting attributes of old path" << from << ":" << error_text(ENOENT);
            return false;
        }
        if (platform::same_item(from, to) == platform::SameItem::OtherSpelling) {
            // Only the letter case changes: the item itself is at the destination.
            *error = platform::rename_no_replace(from, to);
            if (*error != 0)
                qCWarning(lcRename).noquote() << "ERROR:" << error_text(*error);
            return *error == 0;
        }
    }
    QString message;
    const QString name = platform::last_path_component(to);
    *error = replace ? platform::set_display_name_replacing(from, name, &message)
                     : platform::set_display_name(from, name, &message);
    if (*error != 0) {
        qCWarning(lcRename).noquote() << "ERROR:" << message;
        return false;
    }
    return true;
}

void VTFileVantler::index_standing() {
    standing_at_.emplace();
    // Where the batch found them, against where they are now: the items it moved so far.
    const std::vector<VTFileWrapperPtr>& records = sorted_ ? *sorted_ : files_;
    standing_at_->reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        QString now = records[i]->filePath();
        const bool moved = sorted_paths_ && now != (*sorted_paths_)[i];
        standing_at_->emplace(std::move(now), Standing{records[i], true, moved});
    }
}

std::vector<VTFileWrapperPtr> VTFileVantler::records_at(const QString& path) {
    std::vector<VTFileWrapperPtr> found;
    if (in_batch_) {
        if (!standing_at_)
            index_standing();
        const auto [first, last] = standing_at_->equal_range(path);
        for (auto it = first; it != last; ++it)
            if (it->second.record->filePath() == path &&
                std::find(found.begin(), found.end(), it->second.record) == found.end())
                found.push_back(it->second.record);
    }
    if (found.empty() && delegate_)
        if (VTFileWrapperPtr loaded = delegate_->loadedRecordAtPath(*this, path))
            found.push_back(std::move(loaded));
    return found;
}

bool VTFileVantler::holds_moved_item_at(const QString& path) {
    if (!in_batch_)
        return false;
    if (!standing_at_)
        index_standing();
    const auto [first, last] = standing_at_->equal_range(path);
    return std::any_of(first, last, [&path](const auto& entry) {
        return entry.second.of_batch && entry.second.moved &&
               entry.second.record->filePath() == path;
    });
}

void VTFileVantler::note_moved(const VTFileWrapperPtr& file, const QString& from) {
    if (!in_batch_ || !standing_at_)
        return;
    QString to = file->filePath();
    if (to == from)
        return;
    // Its entry moves along; a record first seen here (what stood in the way, kept aside) is
    // none of the batch's own.
    bool of_batch = false;
    const auto [first, last] = standing_at_->equal_range(from);
    for (auto it = first; it != last; ++it)
        if (it->second.record == file) {
            of_batch = it->second.of_batch;
            standing_at_->erase(it);
            break;
        }
    standing_at_->emplace(std::move(to), Standing{file, of_batch, true});
}

bool VTFileVantler::backupItemAtPath(const QString& path) {
    const QString kept = keptOriginalName(platform::last_path_component(path));
    // When the item in the way is itself loaded (an item of this batch moved there a moment
    // ago included), its own records are moved, so that the list shows it under its kept name
    // (instead of two rows of one path, one of which the list then drops) and the undo puts
    // the records back with the item.
    const std::vector<VTFileWrapperPtr> records = records_at(path);
    const VTFileWrapperPtr existing =
        records.empty() ? VTFileWrapper::fileWrapperWithPath(path) : records.front();
    // Free names are tried with a rename that refuses taken ones, so two items never race for
    // the same kept name.
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QString candidate = uniqueNameCandidate(kept, attempt);
        if (!platform::is_acceptable_filesystem_name(candidate)) {
            step_error_ = ENAMETOOLONG;
            return false;
        }
        if (platform::item_exists(platform::path_in_folder(platform::folder_of(path), candidate)))
            continue;
        int error = 0;
        if (rename_item(existing, candidate, false, &error)) {
            kept_aside_ = true;
            for (std::size_t i = 1; i < records.size(); ++i)
                follow_record(records[i], path, existing->filePath());
            return true;
        }
        step_error_ = error;
        if (error != EEXIST)
            return false;
    }
    return false;
}

bool VTFileVantler::mergeFilesInFolder(const VTFileWrapperPtr& folder, const QString& to_path) {
    const QString folder_path = folder->filePath();
    fileOperationStartedAtPath(to_path);
    if (!platform::is_directory(to_path)) {
        // The destination changed since it was asked about: never merge into a link or a file.
        qCWarning(lcRename).noquote() << "ERROR: not a folder to combine into:" << to_path;
        step_error_ = ENOTDIR;
        fileOperationEndedAtPath(to_path);
        return false;
    }
    QStringList sources{folder_path};
    QStringList entries;
    collect_entries(folder_path, QString(), entries);
    // A folder put whole in place of an item that is no folder: what it holds went with it (or,
    // when that failed, stays with it in the source, never sent through the item in the way).
    QString skip_under;
    for (const QString& relative : entries) {
        if (!skip_under.isEmpty() && relative.startsWith(skip_under))
            continue;
        const QString source = platform::path_in_folder(folder_path, relative);
        const QString target = platform::path_in_folder(to_path, relative);
        if (delegate_)
            delegate_->mergeWillRenameFileAtPath(this, source, target);
        const bool source_is_folder = platform::is_directory(source);
        if (source_is_folder && !platform::item_exists(target)) {
            if (!createDirectoryAtPath(target))
                qCWarning(lcRename).noquote() << "ERROR: creating" << target;
            sources << source;
        } else if (source_is_folder && platform::is_directory(target)) {
            sources << source;
        } else {
            int error = 0;
            // The user agreed to combine: an item of the same name in the target is replaced,
            // a symbolic link included, which is replaced itself and never followed.
            if (renameItemAtPathWithSystem(source, target, true, &error)) {
                register_undo(
                    [self = shared_from_this(), source, target, moved = platform::item_id(target)] {
                        self->move_merged_item(target, source, moved);
                    });
            } else {
                // The first failure is the reason a merge fails (a folder left behind follows).
                if (step_error_ == 0)
                    step_error_ = error;
                if (source_is_folder)
                    sources << source;
            }
            if (source_is_folder)
                skip_under = relative + QLatin1Char('/');
        }
        if (delegate_)
            delegate_->mergeDidRenameFileAtPath(this, source, target);
    }
    folder->setFilePath(to_path);
    note_moved(folder, folder_path);
    // The folder's own record goes back with the rest of the merge.
    register_undo([folder, folder_path, to_path, um = undoManager_, self = shared_from_this()] {
        folder->setFilePath(folder_path);
        if (um)
            um->register_undo(self.get(), [folder, to_path] { folder->setFilePath(to_path); });
    });
    for (auto it = sources.crbegin(); it != sources.crend(); ++it) {
        if (!removeDirectoryAtPath(*it)) {
            qCWarning(lcRename).noquote() << "ERROR: removing" << *it;
            fileOperationEndedAtPath(to_path);
            return false;
        }
    }
    fileOperationEndedAtPath(to_path);
    return true;
}

void VTFileVantler::follow_record(const VTFileWrapperPtr& file, const QString& from,
                                  const QString& to) {
    if (from == to)
        return;
    file->setFilePath(to);
    note_moved(file, from);
    register_undo(
        [self = shared_from_this(), file, from, to] { self->follow_record(file, to, from); });
}

bool VTFileVantler::holds_moved_item(const QString& path,
                                     const std::optional<platform::ItemId>& moved,
                                     const QString& new_name) {
    if (moved && platform::item_id(path) == moved)
        return true;
    // Changed outside since the step was made (deleted, replaced or moved away): acting on
    // whatever is there now would put the wrong item under the name and leave the records
    // disagreeing with the disk.
    qCWarning(lcRename).noquote() << "ERROR: skipping undo step, the item at" << path
                                  << "is not the one that was renamed";
    report_undo_failure(
        path, new_name,
        platform::item_exists(path)
            ? QCoreApplication::translate("VTFileVantler", "another item has taken its place")
            : QCoreApplication::translate("VTFileVantler", "it is no longer there"));
    return false;
}

bool VTFileVantler::replay_rename(const VTFileWrapperPtr& file, const QString& new_name,
                                  const std::optional<platform::ItemId>& moved) {
    const QString from = file->filePath();
    if (!holds_moved_item(from, moved, new_name))
        return false;
    // Undo and redo run a cycle the way the batch did, through a temporary name: noted in a
    // journal of their own while an item is there, and never left there.
    const bool leaving = is_temporary_name(platform::last_path_component(from));
    if (!leaving && is_temporary_name(new_name)) {
        const QString temporary =
            platform::sibling_path(from, pathComponentFilesystemName(new_name));
        VTRenameJournal* journal = shared_replay_journal.load(std::memory_order_relaxed);
        if (!journal) {
            if (!replay_journal_)
                replay_journal_ = VTRenameJournal::begin({}, QString(),
                                                         undoManager_ && undoManager_->is_redoing()
                                                             ? VTRenameJournal::Kind::Redo
                                                             : VTRenameJournal::Kind::Undo);
            journal = replay_journal_.get();
        }
        if (journal)
            journal->will_park(temporary, from, from);
        if (replay_parked_.insert_or_assign(temporary, from).second)
            replay_parks.fetch_add(1, std::memory_order_relaxed);
        const bool ok = renameItem(file, new_name);
        if (!ok)
            end_replay_park(temporary);
        return ok;
    }
    const bool ok = renameItem(file, new_name);
    if (ok)
        if (VTRenameJournal* journal = active_journal())
            journal->count_renamed();
    if (leaving) {
        if (!ok) {
            // Its step's name is taken: back where it was before it was parked, else under a
            // free name made from its step's name.
            const auto before = replay_parked_.find(from);
            QStringList names;
            if (before != replay_parked_.end())
                names << platform::last_path_component(before->second);
            for (int n = 2; n < 10000 && names.size() < 10000; ++n)
                names << platform::numbered_name(pathComponentFilesystemName(new_name), n);
            int error = 0;
            for (const QString& name : names)
                if (rename_item(file, name, false, &error) || error != EEXIST)
                    break;
            if (file->filePath() == from) {
                // Kept in the journal for the next start (never told it is back); the list shows
                // the item by the name it was to take, else by the one it had before.
                const QString target =
                    platform::sibling_path(from, pathComponentFilesystemName(new_name));
                const QString was = !platform::item_exists(target)   ? target
                                    : before != replay_parked_.end() ? before->second
                                                                     : from;
                report_undo_failure(before != replay_parked_.end() ? before->second : from,
                                    new_name, left_hidden_reason(from, error));
                if (replay_parked_.erase(from) > 0)
                    replay_parks.fetch_sub(1, std::memory_order_relaxed);
                if (replay_parked_.empty() && replay_journal_) {
                    replay_journal_->finish();
                    replay_journal_.reset();
                }
                file->setFilePath(was);
                return ok;
            }
        }
        if (file->filePath() != from)
            end_replay_park(from);
    }
    return ok;
}

bool VTFileVantler::replay_holds_parked_item() {
    return replay_parks.load(std::memory_order_relaxed) > 0;
}

bool VTFileVantler::is_temporary_name(const QString& name) {
    return name.startsWith(QLatin1String(".vantler-swap-"));
}

void VTFileVantler::end_replay_park(const QString& temporary) {
    if (replay_parked_.erase(temporary) > 0)
        replay_parks.fetch_sub(1, std::memory_order_relaxed);
    if (VTRenameJournal* shared = shared_replay_journal.load(std::memory_order_relaxed)) {
        shared->did_unpark(temporary);
        return;
    }
    if (replay_journal_)
        replay_journal_->did_unpark(temporary);
    if (replay_parked_.empty() && replay_journal_) {
        replay_journal_->finish();
        replay_journal_.reset();
    }
}

bool VTFileVantler::move_merged_item(const QString& from, const QString& to,
                                     const std::optional<platform::ItemId>& moved) {
    if (!holds_moved_item(from, moved, platform::last_path_component(to)))
        return false;
    int error = 0;
    if (!renameItemAtPathWithSystem(from, to, false, &error)) {
        report_undo_failure(from, platform::last_path_component(to), error);
        return false;
    }
    register_undo(
        [self = shared_from_this(), from, to, moved] { self->move_merged_item(to, from, moved); });
    return true;
}

bool VTFileVantler::createDirectoryAtPath(const QString& path) {
    fileOperationStartedAtPath(path);
    const bool ok = ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
    const int error = errno;
    if (ok) {
        if (delegate_)
            delegate_->didCreateFolderAtPath(*this, path);
        register_undo([self = shared_from_this(), path, made = platform::item_id(path)] {
            if (self->holds_moved_item(path, made))
                self->removeDirectoryAtPath(path);
        });
    } else {
        qCWarning(lcRename).noquote() << "ERROR: creating" << path << ":" << error_text(error);
    }
    fileOperationEndedAtPath(path);
    if (!ok)
        report_undo_failure(path, QString(), error);
    return ok;
}

bool VTFileVantler::removeDirectoryAtPath(const QString& path) {
    fileOperationStartedAtPath(path);
    // Only an empty folder goes.
    const bool ok = ::rmdir(QFile::encodeName(path).constData()) == 0;
    const int error = errno;
    if (ok) {
        if (delegate_)
            delegate_->didRemoveFolderAtPath(*this, path);
        register_undo([self = shared_from_this(), path] { self->createDirectoryAtPath(path); });
    } else {
        if (step_error_ == 0)
            step_error_ = error;
        qCWarning(lcRename).noquote()
            << "ERROR: removing directory" << path << ":" << error_text(error);
    }
    fileOperationEndedAtPath(path);
    if (!ok)
        report_undo_failure(path, QString(), error);
    return ok;
}

void VTFileVantler::replacePathsInFilesAfterFolderRenamed(
    const std::vector<VTFileWrapperPtr>& files, const QString& from_path, const QString& to_path) {
    const QString from =
        from_path.endsWith(QLatin1Char('/')) ? from_path : from_path + QLatin1Char('/');
    const QString to = to_path.endsWith(QLatin1Char('/')) ? to_path : to_path + QLatin1Char('/');
    for (const auto& file : files)
        replaceFolderInPathForFile(file, from, to);
}

void VTFileVantler::replaceFolderInPathForFile(const VTFileWrapperPtr& file,
                                               const QString& folder_path,
                                               const QString& with_folder_path) {
    const QString path = file->filePath();
    if (path.size() < folder_path.size() || !path.startsWith(folder_path))
        return;
    const QString moved = with_folder_path + path.mid(folder_path.size());
    if (moved == path)
        return;
    file->setFilePath(moved);
    note_moved(file, path);
    register_undo([self = shared_from_this(), file, folder_path, with_folder_path] {
        self->replaceFolderInPathForFile(file, with_folder_path, folder_path);
    });
}
