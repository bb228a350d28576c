#pragma once
// The application side of the list of loaded files, which the shared VTFileRepository holds:
// how files are added (clearing first, the single-folder question, the add job on the serial
// queue), undoable removals with the file-count announcement, moves and sorts, the new names
// from the preview handed in, the per-file tag cache by path and the thumbnails. It is also the
// repository's delegate (the add's progress, the new names) and first observer, and the icon
// loader's delegate.
#include "app/controllers/files_to_rename_counter.h"
#include "app/controllers/rename_preview.h"
#include "app/core/vantler.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_file_wrapper.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "app/models/async_icon_loader.h"
#include "app/models/file_icon_cache.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The questions and notices the controller puts to the user, shown on the main window by the
// interface side. Every call comes on the main thread; the two questions return at once and
// answer through their completion, on the main thread.
class FileRepoPrompts {
public:
    virtual ~FileRepoPrompts() = default;
    // The single-folder question; answers one of VTFileRepository's single-folder modes, or
    // never when the user cancels it.
    virtual void ask_single_folder_mode(std::function<void(int mode)> completion) = 0;
    // The open panel (several items, folders allowed, links not resolved); answers the chosen
    // URLs, or nothing when cancelled.
    virtual void choose_files_to_add(std::function<void(const QList<QUrl>&)> completion) = 0;
    // An informational notice; with a suppression key, a "Do not show this message again" box
    // that stores true under that key when ticked.
    virtual void show_info_alert(const QString& message, const QString& informative_text,
                                 const QString& suppression_key) = 0;
};

class FileRepoController : public QObject,
                           public Singleton<FileRepoController>,
                           public NotifierAndListener,
                           public VTFilesDelegate,
                           public VTFilesObserver,
                           public AsyncIconLoaderDelegate {
    Q_OBJECT
public:
    inline static const QString& FileAmountChangedNotification =
        notification_names::FileAmountChangedNotification;
    inline static const QString& FilesWillBeRenamedNotification =
        notification_names::FilesWillBeRenamedNotification;
    inline static const QString& FilesWillBeAddedNotification =
        notification_names::FilesWillBeAddedNotification;
    static constexpr int PROGRESS_COUNT_REFRESH = 20;
    // How many of the items an add left out its notice names; it counts the rest.
    static constexpr int kSkippedItemsNamed = 5;

    // The single-folder question's buttons in order: "All Files Recursively", "Folder Content",
    // "Folder Only".
    static int single_folder_mode_for_response(int response);

    void startup();
    // Where the questions and notices go; set by the interface side at start-up.
    void set_prompts(FileRepoPrompts* prompts);
    // The preview the list's new names come from; handed in at start-up. Without one the new
    // names are the names as they are.
    void set_preview(const RenamePreview* preview);

    void add_files(const QList<QUrl>& urls);
    void prompt_to_add_files();
    void remove_files_at_indexes(const VTIndexSet& indexes);
    void remove_all_files();
    void remove_unaffected_files();
    void move_files_at_indexes(const VTIndexSet& indexes, std::size_t to_index);
    void sort_with_descriptor(const VTSortDescriptor& descriptor);
    // Puts the list in an order worked out elsewhere from a snapshot of it (the file table's
    // sort); files added since stay at the end. No undo, like a sort.
    void reorder_files(std::vector<VTFileWrapperPtr> order,
                       std::optional<quint64> ordered_generation = std::nullopt);
    void refresh();
    void refresh_new_name(const VTFileWrapperPtr& file, std::size_t at_index);
    void refresh_new_name(const VTFileWrapperPtr& file);
    // The same for a record shown at `row` of a copy of the list: only while it still stands
    // there; answers whether it does (its preview is then up to date).
    bool refresh_new_name_at_row(const VTFileWrapperPtr& file, std::size_t row);
    void clear_new_names();
    // A snapshot of the loaded records in list order.
    std::vector<VTFileWrapperPtr> files();
    unsigned long file_count();
    // The record at list position `index` (a table row), or null past the end.
    VTFileWrapperPtr file_at_index(std::size_t index);
    std::vector<VTFileWrapperPtr> unaffected_files();
    bool has_unaffected_files();
    // Computes every stale preview on the calling thread first.
    std::vector<VTFileWrapperPtr> files_to_be_renamed();
    // How many files the chain renames, kept up to date off the asking threads after every
    // update of the list.
    FilesToRenameCounter& rename_counter() { return rename_counter_; }
    void prepare_files_for_rename(const std::vector<VTFileWrapperPtr>& files,
                                  const VantlerPtr& vantler);
    std::optional<QVariantMap> metadata_for_file_wrapper_at_path(const QString& path);
    std::optional<QVariantMap> set_metadata_for_file_wrapper_at_path(const QString& path,
                                                                     const QVariantMap& metadata);
    // Asks for the file's thumbnail, made at the icons' own size (the rows draw it scaled to
    // fit); it arrives on the record, and only the icons of the rows drawn last are kept.
    void async_load_icon_for_file(const VTFileWrapperPtr& file);
    // Whether the record holds its icon made at the icons' size now; marks it as drawn just now.
    bool icon_loaded(const VTFileWrapperPtr& file);
    FileIconCache& icon_cache() { return icon_cache_; }
    // Whether thumbnails asked for have yet to arrive (tests, benchmarks: a delivery may wait
    // on the main thread, so the main thread spins its events until this turns false).
    bool icons_loading();
    void register_file_observer(VTFilesObserver* observer);

    // The paths of the loaded records in list order, rebuilt first when the list was updated.
    QStringList paths();
    std::optional<int> progress_count() const;

    // Repository delegate.
    void willAddPermanentNewFile(const QUrl& url) override;
    void willAccess(const QUrl& url, bool authorized) override;
    void willStopAccessing(const QUrl& url, bool authorized) override;
    void willScanFilesToAdd() override;
    void willAddFiles(unsigned long count) override;
    void willAddFile() override;
    void didAddFiles() override;
    void didSkipMountedVolumePath() override;
    void didSkipItems(const std::vector<VTSkippedItem>& items) override;
    void filesWillBeTrimmed() override;
    QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index) override;
    QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index,
                           const VantlerPtr& vantler) override;

    // Repository observer.
    void filesDidUpdate(VTFileRepository& repository) override;

    // Icon loader delegate.
    void didLoadIcon(const QImage& icon, const VTFileWrapperPtr& file,
                     const QSize& pixel_size) override;

    // Notification handlers.
    void application_did_become_active();
    void remove_duplicates(const Notification& notification);

    // Shift state of the event being handled; none restores the real keyboard (tests).
    void set_shift_held_for_testing(std::optional<bool> held);

Q_SIGNALS:
    // An add's progress has started to show, for `count` items: the file table shows, the
    // status says so. Main thread, while the disk is read.
    void adding_started(qint64 count);
    // Items that are gone from the disk are about to leave the list: a selection of them goes.
    void files_will_be_trimmed();

private:
    friend class Singleton<FileRepoController>;
    FileRepoController() = default;

    struct PathIndex {
        QStringList paths;
        QHash<QString, qsizetype> first_position;
    };

    void enqueue(std::function<void()> block);
    void async_add_files_with_mode(const QList<QUrl>& urls, int mode);
    bool shift_held() const;
    void async_trim_nonexistent_files();
    void show_mounted_volume_paths_skipped_alert();
    void show_skipped_items_alert(const std::vector<VTSkippedItem>& items);
    void show_info_alert(const QString& message, const QString& informative_text,
                         const QString& suppression_key = QString());
    bool all_icons_loaded();
    std::shared_ptr<const PathIndex> rebuild_paths();
    std::shared_ptr<const PathIndex> path_index() const;
    VTFileWrapperPtr loaded_file_at_path(const QString& path);
    VTFileRepository& file_repo() const { return VTFileRepository::sharedFileRepository(); }

    std::unique_ptr<AsyncIconLoader> icon_loader_;
    FileIconCache icon_cache_;
    std::atomic<int> number_of_loaded_icons_{0};
    int number_of_loaded_icons_after_which_to_refresh_ui_ = 20;
    // Touched only on the serial queue while adding; -1 until the first add.
    std::atomic<int> progress_count_{-1};
    std::atomic<FileRepoPrompts*> prompts_{nullptr};
    std::atomic<const RenamePreview*> preview_{nullptr};
    std::atomic<int> shift_for_testing_{-1};
    FilesToRenameCounter rename_counter_{VTFileRepository::sharedFileRepository()};

    mutable std::mutex paths_mutex_;
    std::shared_ptr<const PathIndex> paths_ = std::make_shared<PathIndex>();
    bool paths_stale_ = false;
};
