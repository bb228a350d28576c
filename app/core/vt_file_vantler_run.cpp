// The run of a batch: the items taken in their order (an item whose new name another item of
// the batch holds waits for it), each renamed, asked about, combined or kept aside.
#include "app/core/vt_file_vantler.h"

#include "app/core/vt_file_vantler_batch.h"
#include "app/lib/logging.h"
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
#include <sys/stat.h>

namespace {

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

} // namespace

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
                cycle_ = std::make_unique<Cycle>(std::move(cycle));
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
                   .arg(from, to, QString::fromLocal8Bit(std::strerror(*error)));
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
                << "ERROR getting attributes of old path" << from << ":" << std::strerror(ENOENT);
            return false;
        }
        if (platform::same_item(from, to) == platform::SameItem::OtherSpelling) {
            // Only the letter case changes: the item itself is at the destination.
            *error = platform::rename_no_replace(from, to);
            if (*error != 0)
                qCWarning(lcRename).noquote() << "ERROR:" << std::strerror(*error);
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
    standing_at_ = std::make_unique<std::unordered_multimap<QString, Standing>>();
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
        qCWarning(lcRename).noquote() << "ERROR: creating" << path << ":" << std::strerror(error);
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
            << "ERROR: removing directory" << path << ":" << std::strerror(error);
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
