#include "app/core/vt_file_vantler.h"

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
#include <dirent.h>
#include <numeric>
#include <sys/stat.h>
#include <unordered_map>

namespace {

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

} // namespace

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
    if (undoManager_)
        undoManager_->register_undo(this, std::move(step));
}

bool VTFileVantler::replaying() const {
    return undoManager_ && (undoManager_->is_undoing() || undoManager_->is_redoing());
}

void VTFileVantler::report_undo_failure(const QString& path) {
    if (replaying() && delegate_)
        delegate_->didFailUndoStepAtPath(*this, path);
}

void VTFileVantler::fileOperationStartedAtPath(const QString& path) {
    if (delegate_)
        delegate_->didBeginOperationAtPath(*this, path);
}

void VTFileVantler::fileOperationEndedAtPath(const QString& path) {
    if (delegate_)
        delegate_->didCompleteOperationAtPath(*this, path);
}

quint64 VTFileVantler::renameFiles() {
    in_batch_ = true;
    batch_named_ = false;
    renamed_ = 0;
    failures_.clear();
    cancelled_ = false;
    moving_from_.reset();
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

    std::vector<VTFileWrapperPtr> handled;
    std::vector<Deferred> deferred;
    for (std::size_t n = sorted.size(); n-- > 0;) {
        if (n >= kLookAhead) {
            __builtin_prefetch(sorted[n - kLookAhead].get());
            __builtin_prefetch(paths[n - kLookAhead].constData());
        }
        const VTFileWrapperPtr& file = sorted[n];
        handling_ = n;
        // Quitting ends the batch between two items, so its undo step stays whole.
        if (platform::shutdown_requested()) {
            cancelled_ = true;
            break;
        }
        // A second record of the same item (loaded twice) follows the first one instead of
        // failing on a path that is gone.
        if (n + 1 < sorted.size() && paths[n] == paths[n + 1]) {
            follow_record(file, paths[n], sorted[n + 1]->filePath());
            handled.push_back(file);
            continue;
        }
        const auto new_name = file->destinationName();
        if (!new_name) {
            // No preview was ever made for it: nothing to rename to.
            handled.push_back(file);
            continue;
        }
        const QString* next_path = n + 1 < sorted.size() ? &paths[n + 1] : nullptr;
        const Outcome outcome =
            handle_record(file, paths[n], next_path, *new_name, true, handled, deferred);
        handled.push_back(file);
        if (outcome == Outcome::Cancelled) {
            cancelled_ = true;
            break;
        }
    }

    sorted_ = nullptr;
    sorted_paths_ = nullptr;

    // Items parked under a temporary name take their new names now that the names are free.
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        const Deferred& d = deferred[i];
        Outcome outcome = Outcome::Cancelled;
        if (!cancelled_ && !platform::shutdown_requested()) {
            std::vector<Deferred> none;
            outcome = handle_record(d.file, d.file->filePath(), nullptr, d.new_name, false, handled,
                                    none);
        }
        if (outcome == Outcome::Renamed || outcome == Outcome::Merged)
            continue;
        if (outcome == Outcome::Cancelled)
            cancelled_ = true;
        // Never leave an item under its temporary name.
        int error = 0;
        const QString parked = d.file->filePath();
        if (!rename_item(d.file, d.original_name, false, &error)) {
            count_failure(parked, d.new_name, error);
            qCWarning(lcRename).noquote() << QStringLiteral("ERROR %1 restoring %2 -> %3: %4")
                                                 .arg(error)
                                                 .arg(parked, d.original_name)
                                                 .arg(QString::fromLocal8Bit(error_text(error)));
        } else if (d.file->isFolder()) {
            replacePathsInFilesAfterFolderRenamed(handled, parked, d.file->filePath());
        }
    }

    moving_from_.reset();
    standing_at_.reset();
    in_batch_ = false;
    if (renamed_ > 0)
        NotifierAndListener::post_notification(FinishedRenamingNotification,
                                               QVariant::fromValue<qint64>(renamed_));
    return failures_.size();
}

void VTFileVantler::count_failure(const QString& path, const QString& new_name,
                                  const QString& reason) {
    failures_.push_back(VTRenameFailure{path, new_name, reason});
}

void VTFileVantler::count_failure(const QString& path, const QString& new_name, int error) {
    count_failure(path, new_name, QString::fromLocal8Bit(error_text(error != 0 ? error : EIO)));
}

VTFileVantler::Outcome VTFileVantler::handle_record(const VTFileWrapperPtr& file,
                                                    const QString& path,
                                                    const QString* next_original_path,
                                                    const QString& new_name, bool may_defer,
                                                    std::vector<VTFileWrapperPtr>& handled,
                                                    std::vector<Deferred>& deferred) {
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
    const QString filesystem_name = pathComponentFilesystemName(new_name);
    const QString destination = platform::sibling_path(path, filesystem_name);
    if (destination == path)
        return Outcome::Unchanged;

    if (!platform::is_acceptable_filesystem_name(filesystem_name)) {
        const QString problem =
            platform::describe_name_problem(platform::check_filesystem_name(filesystem_name));
        qCWarning(lcRename).noquote()
            << QStringLiteral("ERROR renaming %1 to \"%2\": %3").arg(path, new_name, problem);
        count_failure(path, new_name, problem);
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
        if (perform_rename(file, path, destination, replace, &error)) {
            ++renamed_;
            for (const VTFileWrapperPtr& gone : in_the_way) {
                replaced_.push_back(gone);
                if (standing_at_) {
                    const auto [first, last] = standing_at_->equal_range(destination);
                    for (auto it = first; it != last; ++it)
                        if (it->second == gone) {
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
        if (may_defer && will_move_away(destination)) {
            // Another item of this batch moves away from the destination later: park this one
            // under a free name in the same folder until then.
            const QString parked_name = platform::last_path_component(
                platform::unused_hidden_path(file->dirName(), QString(), QStringLiteral("swap")));
            if (!rename_item(file, parked_name, false, &error, &path))
                break;
            if (holds_handled_records())
                replacePathsInFilesAfterFolderRenamed(handled, path, file->filePath());
            deferred.push_back(Deferred{file, new_name, platform::last_path_component(path)});
            return Outcome::Deferred;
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
        report_undo_failure(before);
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
    const bool ok = rename_with_technique(old_path, destination, replace, error, &moved);
    fileOperationEndedAtPath(destination);
    if (!ok)
        return false;
    if (delegate_)
        delegate_->didRenameItemAtPath(*this, old_path, destination);
    file->setFilePath(destination);
    note_moved(file);
    // The step keeps the old path, which the batch holds already, and finds the old name in it
    // only when it runs.
    register_undo([self = shared_from_this(), file, old_path, moved] {
        self->replay_rename(file, platform::last_path_component(old_path), moved);
    });
    // A batch's group is named once; a replayed step names the group it makes.
    if (undoManager_ && !(in_batch_ && batch_named_)) {
        undoManager_->set_action_name(undo_action_name_);
        batch_named_ = in_batch_;
    }
    return true;
}

bool VTFileVantler::will_move_away(const QString& path) {
    if (!sorted_ || !sorted_paths_)
        return false;
    // Worked out when a destination is first found taken: a batch without collisions never
    // needs it.
    if (!moving_from_) {
        moving_from_.emplace();
        const std::vector<QString>& paths = *sorted_paths_;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const auto name = (*sorted_)[i]->destinationName();
            if (name && platform::path_in_folder(platform::folder_of(paths[i]),
                                                 pathComponentFilesystemName(*name)) != paths[i])
                moving_from_->emplace(paths[i], i);
        }
    }
    // Records are handled from the last down: those still to come stand below the current one.
    const auto [first, last] = moving_from_->equal_range(path);
    return std::any_of(first, last, [this](const auto& entry) { return entry.second < handling_; });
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
        if (platform::is_same_item(from, to)) {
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

std::vector<VTFileWrapperPtr> VTFileVantler::records_at(const QString& path) {
    std::vector<VTFileWrapperPtr> found;
    if (in_batch_) {
        if (!standing_at_) {
            standing_at_.emplace();
            standing_at_->reserve(files_.size());
            for (const VTFileWrapperPtr& record : files_)
                standing_at_->emplace(record->filePath(), record);
        }
        const auto [first, last] = standing_at_->equal_range(path);
        for (auto it = first; it != last; ++it)
            if (it->second->filePath() == path &&
                std::find(found.begin(), found.end(), it->second) == found.end())
                found.push_back(it->second);
    }
    if (found.empty() && delegate_)
        if (VTFileWrapperPtr loaded = delegate_->loadedRecordAtPath(*this, path))
            found.push_back(std::move(loaded));
    return found;
}

void VTFileVantler::note_moved(const VTFileWrapperPtr& file) {
    if (in_batch_ && standing_at_)
        standing_at_->emplace(file->filePath(), file);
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
    note_moved(folder);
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
    note_moved(file);
    register_undo(
        [self = shared_from_this(), file, from, to] { self->follow_record(file, to, from); });
}

bool VTFileVantler::holds_moved_item(const QString& path,
                                     const std::optional<platform::ItemId>& moved) {
    if (moved && platform::item_id(path) == moved)
        return true;
    // Changed outside since the step was made (deleted, replaced or moved away): acting on
    // whatever is there now would put the wrong item under the name and leave the records
    // disagreeing with the disk.
    qCWarning(lcRename).noquote() << "ERROR: skipping undo step, the item at" << path
                                  << "is not the one that was renamed";
    report_undo_failure(path);
    return false;
}

bool VTFileVantler::replay_rename(const VTFileWrapperPtr& file, const QString& new_name,
                                  const std::optional<platform::ItemId>& moved) {
    if (!holds_moved_item(file->filePath(), moved))
        return false;
    return renameItem(file, new_name);
}

bool VTFileVantler::move_merged_item(const QString& from, const QString& to,
                                     const std::optional<platform::ItemId>& moved) {
    if (!holds_moved_item(from, moved))
        return false;
    int error = 0;
    if (!renameItemAtPathWithSystem(from, to, false, &error)) {
        report_undo_failure(from);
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
        report_undo_failure(path);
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
        report_undo_failure(path);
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
    note_moved(file);
    register_undo([self = shared_from_this(), file, folder_path, with_folder_path] {
        self->replaceFolderInPathForFile(file, with_folder_path, folder_path);
    });
}
