#include "platform/undo_manager.h"

#include "platform/notification_center.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>

namespace platform {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}
UndoManager::~UndoManager() = default;

void UndoManager::open_group_locked() {
    if (level_ == 0)
        open_group_ = Group{};
    ++level_;
}

bool UndoManager::close_group_locked() {
    if (level_ == 0)
        return false;
    --level_;
    if (level_ > 0)
        return false;
    implicit_group_ = false;
    Group group = std::move(open_group_);
    open_group_ = Group{};
    if (group.entries.empty())
        return false;
    if (state_ == State::Undoing) {
        redo_stack_.push_back(std::move(group));
        trim_locked(redo_stack_);
    } else {
        undo_stack_.push_back(std::move(group));
        trim_locked(undo_stack_);
    }
    return true;
}

void UndoManager::trim_locked(std::vector<Group>& stack) {
    if (levels_ > 0 && static_cast<int>(stack.size()) > levels_)
        stack.erase(stack.begin(), stack.begin() + (static_cast<int>(stack.size()) - levels_));
}

void UndoManager::schedule_implicit_close_locked() {
    if (implicit_close_scheduled_)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    implicit_close_scheduled_ = true;
    QPointer<UndoManager> self(this);
    QMetaObject::invokeMethod(
        app,
        [self] {
            if (self)
                self->close_implicit_group();
        },
        Qt::QueuedConnection);
}

void UndoManager::close_implicit_group() {
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        implicit_close_scheduled_ = false;
        if (!implicit_group_ || level_ != 1)
            return;
        stored = close_group_locked();
    }
    if (stored) {
        NotificationCenter::default_center().post(DidCloseUndoGroupNotification,
                                                  QVariant::fromValue<QObject*>(this));
        Q_EMIT changed();
    }
}

void UndoManager::register_undo(const void* target, Step step) {
    {
        std::lock_guard lock(mutex_);
        if (disabled_ > 0)
            return;
        if (level_ == 0) {
            if (!groups_by_event_) {
                qWarning("UndoManager: registration outside a group ignored");
                return;
            }
            open_group_locked();
            implicit_group_ = true;
            schedule_implicit_close_locked();
        }
        // A new edit makes what could be redone meaningless.
        if (state_ == State::Normal)
            redo_stack_.clear();
        open_group_.entries.push_back(Entry{target, std::move(step)});
    }
    Q_EMIT changed();
}

void UndoManager::begin_undo_grouping() {
    std::lock_guard lock(mutex_);
    // An explicit group opened inside the event's implicit group nests in it.
    open_group_locked();
}

void UndoManager::end_undo_grouping() {
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        if (level_ == 0) {
            qWarning("UndoManager: end_undo_grouping without a matching begin");
            return;
        }
        stored = close_group_locked();
    }
    if (stored) {
        NotificationCenter::default_center().post(DidCloseUndoGroupNotification,
                                                  QVariant::fromValue<QObject*>(this));
        Q_EMIT changed();
    }
}

int UndoManager::grouping_level() const {
    std::lock_guard lock(mutex_);
    return level_;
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
    return level_ == 1 && implicit_group_ && !open_group_.entries.empty();
}

bool UndoManager::can_redo() const {
    std::lock_guard lock(mutex_);
    return !redo_stack_.empty();
}

void UndoManager::run_group(Group group, State state) {
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        open_group_locked();
        open_group_.action_name = group.action_name;
    }
    // Steps run in the reverse order of their registration; they may register the opposite
    // steps, which collect in the group opened above.
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it)
        it->step();
    {
        std::lock_guard lock(mutex_);
        const QString name = group.action_name;
        // Keep the name even when the steps renamed the group while running.
        if (open_group_.action_name.isEmpty())
            open_group_.action_name = name;
        close_group_locked();
        state_ = State::Normal;
    }
}

void UndoManager::undo() {
    Group group;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Normal)
            return;
        if (level_ == 1 && implicit_group_)
            close_group_locked();
        if (level_ > 0) {
            qWarning("UndoManager: undo called with an open undo group");
            return;
        }
        if (undo_stack_.empty())
            return;
        group = std::move(undo_stack_.back());
        undo_stack_.pop_back();
    }
    run_group(std::move(group), State::Undoing);
    NotificationCenter::default_center().post(DidUndoChangeNotification,
                                              QVariant::fromValue<QObject*>(this));
    Q_EMIT changed();
}

void UndoManager::redo() {
    Group group;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Normal)
            return;
        if (level_ == 1 && implicit_group_)
            close_group_locked();
        if (level_ > 0) {
            qWarning("UndoManager: redo called with an open undo group");
            return;
        }
        if (redo_stack_.empty())
            return;
        group = std::move(redo_stack_.back());
        redo_stack_.pop_back();
    }
    run_group(std::move(group), State::Redoing);
    NotificationCenter::default_center().post(DidRedoChangeNotification,
                                              QVariant::fromValue<QObject*>(this));
    Q_EMIT changed();
}

bool UndoManager::is_undoing() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Undoing;
}

bool UndoManager::is_redoing() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Redoing;
}

void UndoManager::set_action_name(const QString& name) {
    {
        std::lock_guard lock(mutex_);
        if (level_ > 0)
            open_group_.action_name = name;
        else if (state_ == State::Normal && !undo_stack_.empty())
            undo_stack_.back().action_name = name;
        else
            return;
    }
    Q_EMIT changed();
}

QString UndoManager::undo_action_name() const {
    std::lock_guard lock(mutex_);
    if (level_ == 1 && implicit_group_ && !open_group_.entries.empty())
        return open_group_.action_name;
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
        open_group_ = Group{};
        level_ = 0;
        implicit_group_ = false;
        disabled_ = 0;
    }
    Q_EMIT changed();
}

void UndoManager::remove_all_actions_with_target(const void* target) {
    {
        std::lock_guard lock(mutex_);
        auto strip = [target](std::vector<Group>& stack) {
            for (auto& g : stack)
                std::erase_if(g.entries, [target](const Entry& e) { return e.target == target; });
            std::erase_if(stack, [](const Group& g) { return g.entries.empty(); });
        };
        strip(undo_stack_);
        strip(redo_stack_);
        std::erase_if(open_group_.entries, [target](const Entry& e) { return e.target == target; });
    }
    Q_EMIT changed();
}

void UndoManager::disable_undo_registration() {
    std::lock_guard lock(mutex_);
    ++disabled_;
}

void UndoManager::enable_undo_registration() {
    std::lock_guard lock(mutex_);
    if (disabled_ > 0)
        --disabled_;
}

bool UndoManager::is_undo_registration_enabled() const {
    std::lock_guard lock(mutex_);
    return disabled_ == 0;
}

void UndoManager::set_levels_of_undo(int levels) {
    std::lock_guard lock(mutex_);
    levels_ = levels < 0 ? 0 : levels;
    trim_locked(undo_stack_);
    trim_locked(redo_stack_);
}

int UndoManager::levels_of_undo() const {
    std::lock_guard lock(mutex_);
    return levels_;
}

} // namespace platform
