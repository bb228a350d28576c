// The settling of a batch: items parked under a temporary name take their new names, or go
// back (a cycle given up whole); none is ever left under a temporary name unreported.
#include "app/core/vt_file_vantler.h"

#include "app/core/parked_item.h"
#include "app/core/vt_file_vantler_batch.h"
#include "app/lib/logging.h"
#include "platform/path_names.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

QString VTFileVantler::left_hidden_reason(const QString& temporary, int error) {
    return QCoreApplication::translate(
               "VTFileVantler",
               "it could not be put back (%1) and is kept under the hidden name “%2” in its "
               "folder; Vantler tries again to put it back the next time it starts")
        .arg(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)),
             platform::last_path_component(temporary));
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
                                             .arg(QString::fromLocal8Bit(std::strerror(error)));
        count_failure(
            now, platform::last_path_component(paths[*it]),
            QCoreApplication::translate("VTFileVantler", "it could not take its name back: %1")
                .arg(QString::fromLocal8Bit(std::strerror(error))));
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
                                             .arg(QString::fromLocal8Bit(std::strerror(error)));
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
