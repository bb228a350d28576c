// The plan of a batch: where each item goes, which item of the batch is in its way, the
// identities read ahead, and the journal begun before the first rename.
#include "app/core/vt_file_vantler.h"

#include "app/core/vt_file_vantler_batch.h"
#include "app/lib/logging.h"
#include "platform/path_names.h"

#include <QDebug>

#include <algorithm>

file_vantler::IdentityReader::IdentityReader(const std::vector<QString>& paths, const Plan& plan)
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

file_vantler::IdentityReader::~IdentityReader() {
    stop_ = true;
    thread_.join();
}

bool file_vantler::IdentityReader::take(std::size_t i, std::optional<platform::ItemId>& id) {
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
