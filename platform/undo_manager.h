#pragma once
// An undo manager: undo steps are closures collected in groups. Registering outside an open
// group opens one that closes at the end of the current turn of the main event loop; nested
// groups are undone as one with their outermost group. Steps registered while undoing form the
// redo group, and the other way round. Safe to call from the main thread and background threads.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

class UndoManager : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    inline static const QString DidUndoChangeNotification =
        QStringLiteral("NSUndoManagerDidUndoChangeNotification");
    inline static const QString DidRedoChangeNotification =
        QStringLiteral("NSUndoManagerDidRedoChangeNotification");

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // Registers `step` to be run on undo (or on redo, while undoing). `target` identifies the
    // step for remove_all_actions_with_target; it is never dereferenced.
    void register_undo(const void* target, Step step);

    // Adds `step` to the group stored last, so that one undo takes back both: for a step that
    // completes what that group did right after it was stored (a batch's end moving a setting
    // on). Registers as register_undo does while a group is open on this thread, while undoing
    // or redoing, or when nothing is stored yet.
    void register_undo_with_last_group(const void* target, Step step);

    void begin_undo_grouping();
    void end_undo_grouping();
    int grouping_level() const;
    // Says that the group just opened on this thread, when it is the outermost one, holds only
    // steps that may run on any thread (a rename batch's), so that its undo and its redo may
    // run off the main thread. Its redo group is marked alike. A step added to it later with
    // register_undo_with_last_group must be as safe anywhere (it hands widget work to the main
    // thread).
    void mark_group_for_any_thread();
    void set_groups_by_event(bool on);
    bool groups_by_event() const;

    bool can_undo() const;
    bool can_redo() const;
    void undo();
    void redo();
    bool is_undoing() const;
    bool is_redoing() const;

    // For undo and redo as a job off the main thread. The group undo (or redo) would run now,
    // when it was marked for any thread and nothing stands in its way (no group open anywhere,
    // no undo running): which one it is, and how many steps it has.
    struct NextGroup {
        std::uint64_t serial = 0;
        std::size_t steps = 0;
    };
    std::optional<NextGroup> next_group_for_any_thread(bool undo) const;
    // Runs that group on the calling thread, if it is still the one undo (or redo) would run;
    // true when it ran. `stop`, asked before each step, ends the run there: the steps not run
    // stay on their stack as a group of their own (under the same name), so that undoing again
    // takes up where it stopped, and what did run can be redone. Nothing is announced:
    // announce_run() does that, on the main thread.
    bool run_group_here(bool undo, std::uint64_t serial, const std::function<bool()>& stop = {});
    // What undo() and redo() tell once their group has run: the did-undo (or did-redo)
    // notification and changed().
    void announce_run(bool undo);

    // Names the group being built (or, with no group open, the last one registered).
    void set_action_name(const QString& name);
    QString undo_action_name() const;
    QString redo_action_name() const;
    // "Undo %1" / "Redo %1", or plain "Undo" / "Redo" without an action name.
    QString undo_menu_item_title() const;
    QString redo_menu_item_title() const;

    void remove_all_actions();
    void remove_all_actions_with_target(const void* target);

    void disable_undo_registration();
    void enable_undo_registration();
    bool is_undo_registration_enabled() const;

    // 0 means unlimited.
    void set_levels_of_undo(int levels);
    int levels_of_undo() const;

Q_SIGNALS:
    // Emitted after any change of what can be undone or redone, on the thread that made it.
    void changed();

private:
    struct Entry {
        const void* target;
        Step step;
    };
    struct Group {
        QString action_name;
        std::vector<Entry> entries;
        std::uint64_t serial = 0; // given when stored
        bool any_thread = false;
    };
    enum class State { Normal, Undoing, Redoing };
    // Grouping is kept per thread: a batch holding its group open on the background queue
    // must not swallow what the main thread registers meanwhile, and the other way round.
    struct OpenGroups {
        int level = 0;
        bool implicit = false;
        bool close_scheduled = false;
        State state = State::Normal;
        Group group;
    };

    OpenGroups& current_locked();
    void forget_if_idle_locked(std::thread::id id);
    void open_group_locked(OpenGroups& o);
    bool close_group_locked(OpenGroups& o); // true when a non-empty group was stored
    void schedule_implicit_close_locked(OpenGroups& o);
    void close_implicit_group(std::thread::id id);
    void trim_locked(std::vector<Group>& stack);
    // Groups no one can reach any more (the redo stack a new edit dropped) end, outside the lock.
    void let_go(std::vector<Group> dropped);
    static constexpr std::size_t kStepsLetGoElsewhere = 1024;
    void run_group(Group group, State state, const std::function<bool()>& stop = {});
    // Takes the group undo (or redo) would run next, closing this thread's event group first;
    // none when it may not run now. With `serial`, only that group.
    std::optional<Group> take_next(bool undo, std::optional<std::uint64_t> serial);
    bool undo_or_redo(bool undo);
    void announce_closed_group();

    mutable std::recursive_mutex mutex_;
    std::vector<Group> undo_stack_;
    std::vector<Group> redo_stack_;
    std::map<std::thread::id, OpenGroups> open_;
    bool groups_by_event_ = true;
    bool running_ = false; // an undo or redo is running on some thread
    int disabled_ = 0;
    int levels_ = 0;
    std::uint64_t serials_ = 0;
};

} // namespace platform
