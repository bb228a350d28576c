/*
 * Keeps undo and redo history as two stacks of groups, each a list of steps run in reverse. Steps
 * collect in the calling thread's open group in open_, which moves to a stack when its outermost
 * level closes; during an undo that is the redo stack, which is how redo gets its steps. Running
 * goes through take_next, which pops a group and sets running_, then run_group, which runs it and
 * clears running_. Methods ending in _locked expect the caller to hold mutex_, while the steps
 * themselves run without it.
 */
#include "platform/undo_manager.h"

#include "platform/logging.h"
#include "platform/notification_center.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace platform {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}
UndoManager::~UndoManager() = default;

// Creates the thread's entry on first use. A caller that ends up opening nothing follows with
// forget_if_idle_locked, or open_ would keep entries for threads that are done.
UndoManager::OpenGroups& UndoManager::current_locked() {
    return open_[std::this_thread::get_id()];
}

// An entry with a close still queued is kept, so that its flag goes on preventing a second one. A
// reference to the entry must not be used after this call.
void UndoManager::forget_if_idle_locked(std::thread::id id) {
    auto it = open_.find(id);
    if (it != open_.end() && it->second.level == 0 && it->second.state == State::Normal &&
        !it->second.close_scheduled)
        open_.erase(it);
}

void UndoManager::open_group_locked(OpenGroups& o) {
    // Only the outermost level starts a new group; inner levels add to it. Two begins and two ends
    // go through levels 1, 2, 1, 0 and store one group.
    if (o.level == 0)
        o.group = Group{};
    ++o.level;
}

// Returns true only when a group reached a stack, which callers use to decide whether to emit
// changed(). Closing an inner level or an empty group returns false.
bool UndoManager::close_group_locked(OpenGroups& o) {
    if (o.level == 0)
        return false;
    --o.level;
    if (o.level > 0)
        return false;
    o.implicit = false;
    Group group = std::move(o.group);
    o.group = Group{};
    if (group.entries.empty())
        return false;
    // A new number for each stored group lets run_group_here tell whether the group it was
    // promised is still on top.
    group.serial = ++serials_;
    // The state must still be the one the group was run under. Redoing takes the other branch, as
    // normal edits do, since what was redone can be undone again.
    if (o.state == State::Undoing) {
        redo_stack_.push_back(std::move(group));
        trim_locked(redo_stack_);
    } else {
        undo_stack_.push_back(std::move(group));
        trim_locked(undo_stack_);
    }
    return true;
}

void UndoManager::trim_locked(std::vector<Group>& stack) {
    // Drops the oldest groups, which are at the front: with levels_ 3 and 5 groups, the first 2
    // go. A levels_ of 0 means no limit.
    if (levels_ > 0 && static_cast<int>(stack.size()) > levels_)
        stack.erase(stack.begin(), stack.begin() + (static_cast<int>(stack.size()) - levels_));
}

void UndoManager::schedule_implicit_close_locked(OpenGroups& o) {
    if (o.close_scheduled)
        return;
    // Without an application object there is no event loop to close the group; it then stays open
    // until take_next closes it on this thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    o.close_scheduled = true;
    QPointer<UndoManager> self(this);
    // The queued call runs on the application object's thread, which may not be this one, so the
    // thread to close for is remembered here.
    const std::thread::id id = std::this_thread::get_id();
    QMetaObject::invokeMethod(
        app,
        [self, id] {
            // The manager may have been destroyed before the event loop got to this call.
            if (self)
                self->close_implicit_group(id);
        },
        Qt::QueuedConnection);
}

void UndoManager::announce_closed_group() {
    Q_EMIT changed();
}

void UndoManager::close_implicit_group(std::thread::id id) {
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        auto it = open_.find(id);
        if (it == open_.end())
            return;
        OpenGroups& o = it->second;
        // Cleared first, so that the next implicit group can queue a close and
        // forget_if_idle_locked can drop the entry.
        o.close_scheduled = false;
        // An undo in the same event may already have closed the group, which leaves implicit false
        // and nothing to do.
        if (o.implicit && o.level == 1)
            stored = close_group_locked(o);
        forget_if_idle_locked(id);
    }
    // Emitted after the lock is released, so slots can call back into the manager.
    if (stored)
        announce_closed_group();
}

void UndoManager::register_undo(const void* target, Step step) {
    // Declared outside the locked scope so that the discarded redo steps, and whatever they
    // captured, are destroyed after the lock is released.
    std::vector<Group> dropped;
    {
        std::lock_guard lock(mutex_);
        // While registration is disabled the step is dropped and the redo stack is left as it was.
        if (disabled_ > 0)
            return;
        OpenGroups& o = current_locked();
        if (o.level == 0) {
            if (!groups_by_event_) {
                qCWarning(lcPlatform, "UndoManager: registration outside a group ignored");
                forget_if_idle_locked(std::this_thread::get_id());
                return;
            }
            // The first step outside a group opens one, and later steps of the same event join it,
            // so one undo reverts them together.
            open_group_locked(o);
            o.implicit = true;
            schedule_implicit_close_locked(o);
        }
        // A new edit makes what could be redone meaningless.
        if (o.state == State::Normal)
            dropped.swap(redo_stack_);
        // While this thread runs an undo or redo, the open group is the one run_group opened, so
        // the step becomes part of the opposite action.
        o.group.entries.push_back(Entry{target, std::move(step)});
    }
    let_go(std::move(dropped));
    Q_EMIT changed();
}

void UndoManager::register_undo_with_last_group(const void* target, Step step) {
    std::vector<Group> dropped;
    {
        std::lock_guard lock(mutex_);
        if (disabled_ > 0)
            return;
        const auto it = open_.find(std::this_thread::get_id());
        // With a group open here, or an undo or redo running on this thread, the step belongs to
        // that work and not to the last stored group.
        const bool open_here =
            it != open_.end() && (it->second.level > 0 || it->second.state != State::Normal);
        // Without a stored group to add to, or while a group is being run, this falls back to an
        // ordinary registration.
        if (!open_here && !running_ && !undo_stack_.empty()) {
            // Added at the end, so an undo runs this step before the group's earlier ones.
            undo_stack_.back().entries.push_back(Entry{target, std::move(step)});
            dropped.swap(redo_stack_);
        } else {
            register_undo(target, std::move(step));
            return;
        }
    }
    let_go(std::move(dropped));
    Q_EMIT changed();
}

// A batch's group holds a step for each item it renamed: letting 100,000 of them go held the
// window for tens of milliseconds, so a large group of steps that may run on any thread (and
// so may end on any thread) is let go on the pool. The others end here, as they always did,
// but no longer under the lock.
void UndoManager::let_go(std::vector<Group> dropped) {
    if (dropped.empty())
        return;
    // Shared ownership lets the pool's task be copied without copying the steps.
    auto far = std::make_shared<std::vector<Group>>();
    for (Group& group : dropped)
        if (group.any_thread && group.entries.size() >= kStepsLetGoElsewhere)
            far->push_back(std::move(group));
    // Ends the groups that were not moved out, here on the calling thread.
    dropped.clear();
    // Without an application object the large groups end here too, when far goes out of scope.
    if (far->empty() || !QCoreApplication::instance())
        return;
    // The pointer is moved, not copied, into the task: a reference left behind here could make the
    // steps end on this thread after all.
    QThreadPool::globalInstance()->start([far = std::move(far)]() mutable { far.reset(); });
}

void UndoManager::begin_undo_grouping() {
    std::lock_guard lock(mutex_);
    // An explicit group opened inside the event's implicit group nests in it.
    open_group_locked(current_locked());
}

void UndoManager::end_undo_grouping() {
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        OpenGroups& o = current_locked();
        // current_locked may just have created the entry, so the unmatched call removes it again.
        if (o.level == 0) {
            qCWarning(lcPlatform, "UndoManager: end_undo_grouping without a matching begin");
            forget_if_idle_locked(std::this_thread::get_id());
            return;
        }
        stored = close_group_locked(o);
        forget_if_idle_locked(std::this_thread::get_id());
    }
    if (stored)
        announce_closed_group();
}

// Has to be called between the begin and end of an outermost explicit group, on the thread that
// opened it; anywhere else it does nothing.
void UndoManager::mark_group_for_any_thread() {
    std::lock_guard lock(mutex_);
    auto it = open_.find(std::this_thread::get_id());
    // Inside another group (or the event's own), the steps around it may be of any kind.
    if (it != open_.end() && it->second.level == 1 && !it->second.implicit)
        it->second.group.any_thread = true;
}

// Counts the calling thread's levels only, the implicit group included.
int UndoManager::grouping_level() const {
    std::lock_guard lock(mutex_);
    auto it = open_.find(std::this_thread::get_id());
    return it == open_.end() ? 0 : it->second.level;
}

void UndoManager::set_groups_by_event(bool on) {
    std::lock_guard lock(mutex_);
    groups_by_event_ = on;
}

bool UndoManager::groups_by_event() const {
    std::lock_guard lock(mutex_);
    return groups_by_event_;
}

bool UndoManager::can_undo() const {
    std::lock_guard lock(mutex_);
    if (!undo_stack_.empty())
        return true;
    // Steps of the current event are not on the stack yet, but undo would close their group and
    // take it, so they count.
    auto it = open_.find(std::this_thread::get_id());
    return it != open_.end() && it->second.level == 1 && it->second.implicit &&
           !it->second.group.entries.empty();
}

bool UndoManager::can_redo() const {
    std::lock_guard lock(mutex_);
    return !redo_stack_.empty();
}

// Expects a group from take_next, with running_ already set. Opens a group for the opposite steps,
// runs the given ones unlocked, then stores the results under one lock.
void UndoManager::run_group(Group group, State state, const std::function<bool()>& stop) {
    {
        std::lock_guard lock(mutex_);
        OpenGroups& o = current_locked();
        o.state = state;
        // Keeps this thread's level above zero while the steps run, so what they register lands in
        // this group and opens no implicit one.
        open_group_locked(o);
        // The opposite action carries the same name, so undoing a named action offers a redo under
        // that name.
        o.group.action_name = group.action_name;
        // The opposite steps are of the same kinds as the steps run.
        o.group.any_thread = group.any_thread;
    }
    // Steps run in the reverse order of their registration; they may register the opposite
    // steps, which collect in the group opened above.
    std::size_t left = group.entries.size();
    // stop is asked before each step, so a step is never cut short; an empty stop runs them all.
    while (left > 0 && !(stop && stop())) {
        --left;
        group.entries[left].step();
    }
    {
        std::lock_guard lock(mutex_);
        OpenGroups& o = current_locked();
        // Keep the name even when the steps renamed the group while running.
        if (o.group.action_name.isEmpty())
            o.group.action_name = group.action_name;
        // Has to come before the state goes back to Normal, because the state selects the stack
        // that receives the opposite steps.
        close_group_locked(o);
        o.state = State::Normal;
        // With 5 steps and a stop after 2, left is 3: the first three registered go back on their
        // own stack, while the opposites of the other two are on the other one.
        if (left > 0) {
            // Stopped: what was not run is still to be done, above what was.
            group.entries.resize(left);
            // A serial handed out before the run no longer matches the shortened group.
            group.serial = ++serials_;
            std::vector<Group>& stack = state == State::Undoing ? undo_stack_ : redo_stack_;
            stack.push_back(std::move(group));
            trim_locked(stack);
        }
        // Cleared under the same lock that stores the results, so other threads do not see
        // running_ false with the stacks half updated.
        running_ = false;
        forget_if_idle_locked(std::this_thread::get_id());
    }
}

// Returns nothing when a group is running, a group is open, the stack is empty or the serial does
// not match. On success running_ is set, and the caller must pass the group to run_group, the only
// place that clears it.
std::optional<UndoManager::Group> UndoManager::take_next(bool undo,
                                                         std::optional<std::uint64_t> serial) {
    std::lock_guard lock(mutex_);
    if (running_)
        return std::nullopt;
    OpenGroups& o = current_locked();
    // Stores what the current event has registered so far, so an undo reverts that first and the
    // group does not count as open below.
    if (o.level == 1 && o.implicit)
        close_group_locked(o);
    // A group still open on any thread (a batch at work) would be undone half-made.
    const bool group_open = std::any_of(open_.begin(), open_.end(),
                                        [](const auto& entry) { return entry.second.level > 0; });
    if (group_open) {
        qCWarning(lcPlatform, undo ? "UndoManager: undo called with an open undo group"
                                   : "UndoManager: redo called with an open undo group");
        forget_if_idle_locked(std::this_thread::get_id());
        return std::nullopt;
    }
    std::vector<Group>& stack = undo ? undo_stack_ : redo_stack_;
    // The top may have changed since the serial was read, for instance through the group closed
    // just above.
    if (stack.empty() || (serial && stack.back().serial != *serial)) {
        forget_if_idle_locked(std::this_thread::get_id());
        return std::nullopt;
    }
    Group group = std::move(stack.back());
    stack.pop_back();
    // Set under the lock that popped the group, so two threads cannot both start a run.
    running_ = true;
    return group;
}

bool UndoManager::undo_or_redo(bool undo) {
    std::optional<Group> group = take_next(undo, std::nullopt);
    if (!group)
        return false;
    run_group(std::move(*group), undo ? State::Undoing : State::Redoing);
    announce_run(undo);
    return true;
}

// Only looks, and takes nothing: the serial returned is meant for run_group_here, which checks it
// again. The size tells how many steps the group holds.
std::optional<UndoManager::NextGroup> UndoManager::next_group_for_any_thread(bool undo) const {
    std::lock_guard lock(mutex_);
    if (running_)
        return std::nullopt;
    for (const auto& [id, o] : open_) {
        // What this thread's event has registered is undone first, here.
        const bool own_event = id == std::this_thread::get_id() && o.level == 1 && o.implicit;
        // This thread's own implicit group blocks only when it holds steps, since an empty one is
        // discarded on closing. A group open in any other way blocks even when empty.
        if (own_event ? !o.group.entries.empty() : o.level > 0)
            return std::nullopt;
    }
    const std::vector<Group>& stack = undo ? undo_stack_ : redo_stack_;
    if (stack.empty() || !stack.back().any_thread)
        return std::nullopt;
    return NextGroup{stack.back().serial, stack.back().entries.size()};
}

// Runs on the calling thread, and only the group with this serial. Unlike undo_or_redo it does not
// call announce_run. It returns true even when stop ended the run early.
bool UndoManager::run_group_here(bool undo, std::uint64_t serial,
                                 const std::function<bool()>& stop) {
    std::optional<Group> group = take_next(undo, serial);
    if (!group)
        return false;
    run_group(std::move(*group), undo ? State::Undoing : State::Redoing, stop);
    return true;
}

void UndoManager::announce_run(bool undo) {
    NotificationCenter::default_center().post(undo ? DidUndoChangeNotification
                                                   : DidRedoChangeNotification,
                                              QVariant::fromValue<QObject*>(this));
    Q_EMIT changed();
}

// Does nothing when take_next refuses, for instance when a step calls undo while it is itself
// being run.
void UndoManager::undo() {
    undo_or_redo(true);
}
void UndoManager::redo() {
    undo_or_redo(false);
}

// True only on the thread that runs the undo; others see false meanwhile.
bool UndoManager::is_undoing() const {
    std::lock_guard lock(mutex_);
    auto it = open_.find(std::this_thread::get_id());
    return it != open_.end() && it->second.state == State::Undoing;
}

bool UndoManager::is_redoing() const {
    std::lock_guard lock(mutex_);
    auto it = open_.find(std::this_thread::get_id());
    return it != open_.end() && it->second.state == State::Redoing;
}

void UndoManager::set_action_name(const QString& name) {
    {
        std::lock_guard lock(mutex_);
        OpenGroups& o = current_locked();
        // Names the open group if there is one, at whatever level; otherwise the last stored group
        // is renamed, so an action can be named just after its group has closed.
        if (o.level > 0) {
            o.group.action_name = name;
        } else if (o.state == State::Normal && !undo_stack_.empty()) {
            undo_stack_.back().action_name = name;
            forget_if_idle_locked(std::this_thread::get_id());
        } else {
            forget_if_idle_locked(std::this_thread::get_id());
            return;
        }
    }
    Q_EMIT changed();
}

QString UndoManager::undo_action_name() const {
    std::lock_guard lock(mutex_);
    auto it = open_.find(std::this_thread::get_id());
    // Same test as in can_undo: the name has to belong to the group that undo would take next.
    if (it != open_.end() && it->second.level == 1 && it->second.implicit &&
        !it->second.group.entries.empty())
        return it->second.group.action_name;
    return undo_stack_.empty() ? QString() : undo_stack_.back().action_name;
}

QString UndoManager::redo_action_name() const {
    std::lock_guard lock(mutex_);
    return redo_stack_.empty() ? QString() : redo_stack_.back().action_name;
}

QString UndoManager::undo_menu_item_title() const {
    const QString name = undo_action_name();
    return name.isEmpty() ? tr("Undo") : tr("Undo %1").arg(name);
}

QString UndoManager::redo_menu_item_title() const {
    const QString name = redo_action_name();
    return name.isEmpty() ? tr("Redo") : tr("Redo %1").arg(name);
}

void UndoManager::remove_all_actions() {
    {
        std::lock_guard lock(mutex_);
        undo_stack_.clear();
        redo_stack_.clear();
        // Groups still open on some thread stay open (their end must still match), but empty.
        for (auto& [id, o] : open_)
            o.group.entries.clear();
        // Forgets outstanding disable calls as well; the enable calls that would have matched them
        // then find zero and change nothing.
        disabled_ = 0;
    }
    Q_EMIT changed();
}

// Steps are matched by address only and the target is not followed.
void UndoManager::remove_all_actions_with_target(const void* target) {
    {
        std::lock_guard lock(mutex_);
        auto strip = [target](std::vector<Group>& stack) {
            for (auto& g : stack)
                std::erase_if(g.entries, [target](const Entry& e) { return e.target == target; });
            // A group left without steps goes too, since undoing it would have no effect. With
            // steps for targets A, B, A, removing A leaves a group with the one step for B.
            std::erase_if(stack, [](const Group& g) { return g.entries.empty(); });
        };
        strip(undo_stack_);
        strip(redo_stack_);
        // Open groups stay even when emptied, because their end is still to come;
        // close_group_locked discards them then.
        for (auto& [id, o] : open_)
            std::erase_if(o.group.entries, [target](const Entry& e) { return e.target == target; });
    }
    Q_EMIT changed();
}

// Calls nest: after two disables it takes two enables before steps are recorded again.
void UndoManager::disable_undo_registration() {
    std::lock_guard lock(mutex_);
    ++disabled_;
}

void UndoManager::enable_undo_registration() {
    std::lock_guard lock(mutex_);
    // Surplus enable calls are ignored, so they cannot cancel a later disable.
    if (disabled_ > 0)
        --disabled_;
}

bool UndoManager::is_undo_registration_enabled() const {
    std::lock_guard lock(mutex_);
    return disabled_ == 0;
}

void UndoManager::set_levels_of_undo(int levels) {
    std::lock_guard lock(mutex_);
    // Negative values become 0, which trim_locked takes as no limit. A lower limit applies at
    // once: with 10 groups stored, a limit of 4 keeps the newest 4 on each stack.
    levels_ = levels < 0 ? 0 : levels;
    trim_locked(undo_stack_);
    trim_locked(redo_stack_);
}

int UndoManager::levels_of_undo() const {
    std::lock_guard lock(mutex_);
    return levels_;
}

} // namespace platform
