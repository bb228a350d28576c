#pragma once
// The one owner of the preset tree. It makes the root group, loads the presets file on first
// use (writing the factory presets first when there is none), rewrites the whole file after
// every change it hears of, and runs the commands that touch preset documents: import, export
// and duplicate, and the imports of the previous version's presets.
//
// Saves always run on the main thread, one at a time: a save asked for on another thread is
// handed over to it. Saves are gathered: a burst of changes (every keystroke of an edit) gives
// one write, shortly after the last change; what is still waiting is written at quit and when
// the store ends, so no change is lost. A presets file that could not be read is copied aside
// before the first save can replace it.
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "app/models/vantlerlet_group.h"

#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class VantlerletPersistenceStore : public Singleton<VantlerletPersistenceStore>,
                                   public NotifierAndListener {
public:
    inline static const QString VANTLERLET_FILE_EXTENSION = QStringLiteral("vantlerlets");

    // A store whose presets file lives in `application_support_directory` (made when
    // missing); an empty path means there is no such folder and nothing is saved. The program
    // uses instance(); tests make their own and call initialize().
    explicit VantlerletPersistenceStore(const QString& application_support_directory);
    ~VantlerletPersistenceStore();

    // Loads the presets file (or the factory presets), then starts saving on changes.
    void initialize();
    void did_become_instance() { initialize(); }

    VantlerletGroupPtr root_vantlerlet_group();
    // The undo manager the tree's edits register with (handed to the root).
    void set_undo_manager(platform::UndoManager* undo);

    // Asks for the whole tree to be written to the presets file: the write follows kSaveDelay
    // after the last ask, and at most kLongestDelay after the first one not yet written. Answers
    // whether it will be written (false while nothing can be saved). Any thread.
    bool save();
    // Writes the whole tree now; the write's success. On another thread it is asked for as by
    // save().
    bool save_now();
    // Writes now what was asked for and is not written yet (at quit); true when nothing was
    // waiting or the write succeeded.
    bool write_pending_save();
    bool save_pending() const { return pending_.load(); }

    static constexpr std::chrono::milliseconds kSaveDelay{300};
    static constexpr std::chrono::milliseconds kLongestDelay{2000};
    // Appends each readable top-level entry of a presets document to `into_group`, undoably.
    void import_vantlerlets_at_path(const QString& path, const VantlerletGroupPtr& into_group);
    // Writes a presets document of one entry (a group with all its descendants).
    bool export_single_vantlerlet(const VantlerletPtr& vantlerlet, const QString& to_path);
    // Writes a presets document of every top-level entry: the text of the presets file.
    bool export_all_vantlerlets_to_path(const QString& path);
    // Appends a copy of the entry at the end of its parent group, undoably, then saves.
    void duplicate_vantlerlet(const VantlerletPtr& vantlerlet);

    // The previous version's presets array becomes the new last top-level group
    // "Imported from Vantler 4".
    void import_vantler4_presets_config(const QVariant& presets);
    // Appends the presets of a previous-version preset file to `into_group`, then saves.
    void import_presets_at_path(const QString& path, const VantlerletGroupPtr& into_group);

    // The presets file's path; empty when there is no application-support folder.
    QString vantlerlets_file() const;
    bool persistence_available() const { return !directory_.isEmpty(); }
    // Where an unreadable presets file was copied at load, or empty.
    QString set_aside_path() const { return set_aside_path_; }
    // Completed writes of the presets file since the store was made.
    int presets_file_writes() const { return writes_.load(); }

    // The document text of a list of entries.
    static std::optional<QByteArray> vantlerlets_to_json(const QList<VantlerletPtr>& entries);
    // The program's application-support folder, made when missing; empty when none.
    static QString application_support_directory();

private:
    friend class Singleton<VantlerletPersistenceStore>;
    VantlerletPersistenceStore();

    void load();
    bool save_built_in_vantlerlets();
    void load_built_in_vantlerlets_in_memory();
    bool save_vantlerlets(const QList<VantlerletPtr>& entries);
    bool write_document(const QList<VantlerletPtr>& entries, const QString& path, QString* error);
    void set_aside_unreadable_file(const QString& path);
    void on_change(const Notification&);
    // On the main thread: (re)starts the wait before the gathered write.
    void schedule_save();

    QString directory_;
    VantlerletGroupPtr root_;
    QPointer<platform::UndoManager> undo_manager_;
    std::recursive_mutex save_mutex_;
    std::atomic<bool> saves_blocked_{false};
    bool write_failing_ = false;
    QString set_aside_path_;
    std::atomic<int> writes_{0};
    // A save was asked for and is not written yet; any thread sets it.
    std::atomic<bool> pending_{false};
    // Main thread only: when the first ask not yet written came, and the timer of the write.
    std::optional<std::chrono::steady_clock::time_point> pending_since_;
    std::unique_ptr<QTimer> save_timer_;
    // Lets saves queued from other threads see that the store is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
