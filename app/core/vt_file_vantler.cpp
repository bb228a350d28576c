// A batch from its start to its end: the records in path order, its plan
// (vt_file_vantler_plan.cpp), its run (vt_file_vantler_run.cpp), every parked item settled
// (vt_file_vantler_settle.cpp), then its journal finished and its end told.
#include "app/core/vt_file_vantler.h"

#include "app/core/vt_file_vantler_batch.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/main_thread.h"
#include "platform/path_names.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace {

// How many records ahead a batch asks the memory for the ones it will read next.
constexpr std::size_t kLookAhead = 8;

// From how many items a batch reads identities ahead on a thread of its own.
constexpr std::size_t kIdentityReaderThreshold = 256;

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

VTFileVantler::~VTFileVantler() = default;

QString VTFileVantler::destinationPathWhenRenamingFile(const VTFileWrapper& file,
                                                       const QString& new_name) const {
    return platform::path_in_folder(file.dirName(), pathComponentFilesystemName(new_name));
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

void VTFileVantler::count_failure(const QString& path, const QString& new_name,
                                  const QString& reason) {
    failures_.push_back(JobFailure{path, new_name, reason});
}

void VTFileVantler::count_failure(const QString& path, const QString& new_name, int error) {
    count_failure(path, new_name, QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
    failures_.back().name_refused = error == ENAMETOOLONG;
}
