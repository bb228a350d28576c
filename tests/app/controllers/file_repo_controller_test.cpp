#include "app/controllers/file_repo_controller.h"

#include "app/lib/thread_helpers.h"
#include "app/program_services.h"

#include "app/controllers/file_controller.h"

#include "app/controllers/progress_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/sandbox_authenticator.h"
#include "app/controllers/status_bar_controller.h"
#include "app/lib/constants.h"
#include "app/lib/notification_names.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/document.h"
#include "platform/external_open.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/path_bytes.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "support/interface/list_controller_started.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Upper-cases the name part: enough to tell previewed names from current ones.
class UpperVantler : public Vantler {
public:
    QString stringByRenamingString(const QString& part, const QString&, quint64) const override {
        return part.toUpper();
    }
};

// Upper-cases too, and notes every thread that computed a name.
class ThreadNotingVantler : public UpperVantler {
public:
    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 i) const override {
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        return UpperVantler::stringByRenamingString(part, path, i);
    }
    bool ran_on(std::thread::id id) const {
        std::lock_guard lock(mutex);
        return threads.count(id) > 0;
    }
    mutable std::mutex mutex;
    mutable std::set<std::thread::id> threads;
};

class FakePrompts : public FileRepoPrompts {
public:
    void ask_single_folder_mode(std::function<void(int)> completion) override {
        ++questions;
        if (!cancel)
            completion(FileRepoController::single_folder_mode_for_response(response));
    }
    void choose_files_to_add(std::function<void(const QList<QUrl>&)> completion) override {
        completion(chosen);
    }
    void show_info_alert(const QString& message, const QString& informative,
                         const QString& key) override {
        alerts << message;
        informatives << informative;
        keys << key;
    }
    int response = 1002;
    bool cancel = false; // the user cancels the folder question
    int questions = 0;
    QList<QUrl> chosen;
    QStringList alerts;
    QStringList informatives;
    QStringList keys;
};

class FakeStatusControl : public ProgressView {
public:
    void set_max_progress(double v) override { log << QStringLiteral("max %1").arg(v); }
    void start_progress() override { log << QStringLiteral("start"); }
    void increment_by(double a) override { log << QStringLiteral("+%1").arg(a); }
    void end_progress() override { log << QStringLiteral("end"); }
    QStringList log;
};

class CountingObserver : public VTFilesObserver {
public:
    void filesDidChange(VTFileRepository& repository, const VTFilesChange& change) override {
        if (!ThreadHelpers::is_main_thread())
            ++off_main_thread;
        last = change;
        VTFilesObserver::filesDidChange(repository, change);
    }
    void filesDidUpdate(VTFileRepository&) override { ++updates; }
    VTFilesChange last;
    std::atomic<int> updates{0};
    std::atomic<int> off_main_thread{0};
};

class FileRepo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { list_controller::start_once(); }

    void SetUp() override {
        // The controllers know each other as in the program.
        ProgramServices::hand_in_collaborators();
        ASSERT_TRUE(dir_.isValid());
        repo().set_files_for_testing({});
        undo().remove_all_actions();
        defaults().remove_object(Constants::PrefsAutoClearList);
        defaults().remove_object(Constants::VTSuppressWarnFilesRemoved);
        controller().set_prompts(&prompts_);
        controller().set_shift_held_for_testing(false);
        ProgressController::instance().startup(&control_);
        repo().addObserver(&observer_);
        RenameController::instance().preview().set_vantlers({});
        platform::NotificationCenter::default_center().add_observer(
            static_cast<const void*>(this), FileRepoController::FileAmountChangedNotification,
            [this](const platform::Notification& n) {
                std::lock_guard lock(amounts_mutex_);
                amounts_.push_back(n.object.toULongLong());
            });
    }
    void TearDown() override {
        CentralOperationQueue::instance().wait_until_idle();
        test_env::spin_events();
        platform::NotificationCenter::default_center().remove_observer(this);
        repo().removeObserver(&observer_);
        ProgressController::instance().startup(static_cast<ProgressView*>(nullptr));
        controller().set_prompts(nullptr);
        controller().set_shift_held_for_testing(std::nullopt);
        VTFileRepository::set_mounted_volume_paths_for_testing(std::nullopt);
        repo().set_files_for_testing({});
        undo().remove_all_actions();
    }

    static FileRepoController& controller() { return FileRepoController::instance(); }
    static VTFileRepository& repo() { return VTFileRepository::sharedFileRepository(); }
    static platform::UndoManager& undo() { return UndoManager::undo_manager(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    QString file(const QString& relative) {
        const QString full = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return full;
    }
    QList<QUrl> files(int n, const QString& folder = QStringLiteral("f")) {
        QList<QUrl> urls;
        for (int i = 0; i < n; ++i)
            urls << QUrl::fromLocalFile(file(QStringLiteral("%1/file%2.txt").arg(folder).arg(i)));
        return urls;
    }
    std::size_t amount_count() {
        std::lock_guard lock(amounts_mutex_);
        return amounts_.size();
    }
    qulonglong last_amount() {
        std::lock_guard lock(amounts_mutex_);
        return amounts_.empty() ? ~0ull : amounts_.back();
    }
    // Adds through the controller and lets the queued job finish.
    void add_and_wait(const QList<QUrl>& urls) {
        const std::size_t before = amount_count();
        controller().add_files(urls);
        ASSERT_TRUE(test_env::spin_until([&] { return amount_count() > before; }));
        CentralOperationQueue::instance().wait_until_idle();
        test_env::spin_events();
    }
    QStringList loaded_names() {
        QStringList out;
        for (const auto& f : controller().files())
            out << f->name();
        return out;
    }

    QTemporaryDir dir_;
    FakePrompts prompts_;
    FakeStatusControl control_;
    CountingObserver observer_;
    std::mutex amounts_mutex_;
    std::vector<qulonglong> amounts_;
};

TEST_F(FileRepo, AutoClearAndShiftDecideTogetherWhetherTheListIsEmptiedFirst) {
    struct Case {
        std::optional<bool> auto_clear;
        bool shift;
        bool cleared;
    };
    const Case cases[] = {
        {true, false, true},   {true, true, false},          {false, true, true},
        {false, false, false}, {std::nullopt, false, false},
    };
    const QList<QUrl> old_files = files(2, QStringLiteral("old"));
    const QList<QUrl> new_file = files(1, QStringLiteral("new"));
    for (const auto& c : cases) {
        repo().set_files_for_testing({});
        add_and_wait(old_files);
        if (c.auto_clear)
            defaults().set_bool(Constants::PrefsAutoClearList, *c.auto_clear);
        else
            defaults().remove_object(Constants::PrefsAutoClearList);
        controller().set_shift_held_for_testing(c.shift);
        add_and_wait(new_file);
        EXPECT_EQ(controller().file_count(), c.cleared ? 1u : 3u)
            << "auto-clear " << (c.auto_clear ? int(*c.auto_clear) : -1) << " shift " << c.shift;
    }
}

TEST_F(FileRepo, AnAddChangesTheListOnlyOnTheMainThreadAfterTheQueueReadTheDisk) {
    // The queue is held: the add waits behind it and the list stays as it was meanwhile.
    std::mutex gate;
    std::unique_lock hold(gate);
    CentralOperationQueue::instance().launch_operation([&gate] { std::lock_guard pass(gate); });
    const std::size_t before = amount_count();
    controller().add_files(files(3));
    test_env::spin_events();
    EXPECT_EQ(controller().file_count(), 0u);
    hold.unlock();
    ASSERT_TRUE(test_env::spin_until([&] { return amount_count() > before; }));
    ASSERT_TRUE(test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); }));
    EXPECT_EQ(controller().file_count(), 3u);
    EXPECT_EQ(observer_.off_main_thread.load(), 0);
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Add"));
}

TEST_F(FileRepo, ClearingIsItsOwnUndoStepBeforeTheAdd) {
    add_and_wait(files(2, QStringLiteral("old")));
    undo().remove_all_actions();
    defaults().set_bool(Constants::PrefsAutoClearList, true);
    add_and_wait(files(1, QStringLiteral("new")));
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Add"));
    undo().undo();
    EXPECT_EQ(controller().file_count(), 0u);
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Remove"));
    undo().undo();
    EXPECT_EQ(controller().file_count(), 2u);
}

TEST_F(FileRepo, AnEmptyListIsIgnoredBeforeAnythingElse) {
    add_and_wait(files(1));
    defaults().set_bool(Constants::PrefsAutoClearList, true);
    const std::size_t before = amount_count();
    controller().add_files({});
    CentralOperationQueue::instance().wait_until_idle();
    test_env::spin_events();
    EXPECT_EQ(controller().file_count(), 1u);
    EXPECT_EQ(amount_count(), before);
}

TEST_F(FileRepo, OneFolderAsksHowToAddItAndTheAnswerPicksTheMode) {
    const QString folder = dir_.filePath(QStringLiteral("folder"));
    for (int i = 0; i < 3; ++i)
        file(QStringLiteral("folder/x%1.txt").arg(i));
    file(QStringLiteral("folder/sub/deep.txt"));
    struct Case {
        int response;
        unsigned long count;
    };
    const Case cases[] = {{1000, 5}, {1001, 4}, {1002, 1}};
    for (const auto& c : cases) {
        repo().set_files_for_testing({});
        prompts_.response = c.response;
        prompts_.questions = 0;
        add_and_wait({QUrl::fromLocalFile(folder)});
        EXPECT_EQ(prompts_.questions, 1);
        EXPECT_EQ(controller().file_count(), c.count) << "response " << c.response;
        EXPECT_EQ(last_amount(), 1u) << "the count of items handed in, not of items added";
        EXPECT_EQ(SandboxAuthenticator::instance().open_accesses(), 0)
            << "the scanned folder's access is closed again";
    }
}

TEST_F(FileRepo, ACancelledFolderQuestionLeavesTheListAsItWas) {
    add_and_wait(files(2, QStringLiteral("old")));
    undo().remove_all_actions();
    const QString folder = dir_.filePath(QStringLiteral("folder"));
    file(QStringLiteral("folder/x.txt"));
    // Even with the list to be emptied before adding, nothing is emptied.
    defaults().set_bool(Constants::PrefsAutoClearList, true);
    prompts_.cancel = true;
    prompts_.questions = 0;
    controller().add_files({QUrl::fromLocalFile(folder)});
    CentralOperationQueue::instance().wait_until_idle();
    test_env::spin_events();
    prompts_.cancel = false;
    EXPECT_EQ(prompts_.questions, 1);
    EXPECT_EQ(controller().file_count(), 2u);
    EXPECT_FALSE(undo().can_undo()) << "nothing happened to undo";
}

TEST_F(FileRepo, AFileOrTwoFoldersAreAddedWithoutAQuestion) {
    add_and_wait(files(1));
    QDir().mkpath(dir_.filePath(QStringLiteral("d1")));
    QDir().mkpath(dir_.filePath(QStringLiteral("d2")));
    add_and_wait({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("d1"))),
                  QUrl::fromLocalFile(dir_.filePath(QStringLiteral("d2")))});
    EXPECT_EQ(prompts_.questions, 0);
    EXPECT_EQ(controller().file_count(), 3u);
}

TEST_F(FileRepo, ProgressStartsWithTheCountAndAdvancesByTwentyOnly) {
    add_and_wait(files(45));
    EXPECT_EQ(control_.log,
              (QStringList{QStringLiteral("max 45"), QStringLiteral("start"), QStringLiteral("+20"),
                           QStringLiteral("+20"), QStringLiteral("end")}));
    EXPECT_EQ(StatusBarController::instance().status_text(), QStringLiteral("Adding files\u2026"));
}

// Stands between the list and its controller, and holds the add's disk work at its twentieth
// item until the main thread has drawn what it was told so far.
struct HoldingDelegate : VTFilesDelegate {
    FileRepoController& to = FileRepoController::instance();
    std::function<void()> look; // on the main thread, while the add is held
    std::atomic<int> told{0};
    std::atomic<bool> told_on_main{false};
    std::atomic<bool> looked{false};

    void willAccess(const QUrl& url, bool authorized) override { to.willAccess(url, authorized); }
    void willStopAccessing(const QUrl& url, bool authorized) override {
        to.willStopAccessing(url, authorized);
    }
    void willScanFilesToAdd() override { to.willScanFilesToAdd(); }
    void willAddFiles(unsigned long count) override { to.willAddFiles(count); }
    void willAddFile() override {
        to.willAddFile();
        if (platform::is_main_thread())
            told_on_main = true;
        if (++told != FileRepoController::PROGRESS_COUNT_REFRESH || platform::is_main_thread())
            return;
        // Behind what the controller handed to the main thread so far.
        ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later, [this] {
            look();
            looked = true;
        });
        for (int i = 0; i < 10000 && !looked.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void didAddFiles() override { to.didAddFiles(); }
    void didSkipItems(const std::vector<VTSkippedItem>& items) override { to.didSkipItems(items); }
    QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index) override {
        return to.newNameForFile(file, index);
    }
    QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index,
                           const VantlerPtr& vantler) override {
        return to.newNameForFile(file, index, vantler);
    }
};

// An add shows its progress while it reads the disk, not all at once when it is done: the bar
// starts with the count and advances by twenty, "Adding files…" shows, while the list is
// still without the new files.
TEST_F(FileRepo, AddingShowsItsProgressWhileTheDiskIsRead) {
    HoldingDelegate holding;
    QStringList seen_progress;
    QString seen_text;
    std::size_t seen_count = ~std::size_t(0);
    // The presets outline is disabled from the one to the other.
    int runs_started = 0, runs_ended = 0, open_runs_seen = -1;
    platform::NotificationCenter& center = platform::NotificationCenter::default_center();
    center.add_observer(&runs_started, ProgressController::ProgressStartedNotification,
                        [&](const platform::Notification&) { ++runs_started; });
    center.add_observer(&runs_ended, ProgressController::ProgressEndedNotification,
                        [&](const platform::Notification&) { ++runs_ended; });
    holding.look = [&] {
        open_runs_seen = runs_started - runs_ended;
        seen_progress = control_.log;
        seen_text = StatusBarController::instance().status_text();
        seen_count = controller().file_count();
    };
    repo().setDelegate(&holding);
    add_and_wait(files(45));
    repo().setDelegate(&controller());
    EXPECT_FALSE(holding.told_on_main.load()) << "the items are told as the disk is read";
    EXPECT_EQ(holding.told.load(), 45);
    ASSERT_TRUE(holding.looked.load());
    EXPECT_EQ(seen_progress, (QStringList{QStringLiteral("max 45"), QStringLiteral("start"),
                                          QStringLiteral("+20")}));
    EXPECT_EQ(seen_text, QStringLiteral("Adding files\u2026"));
    EXPECT_EQ(seen_count, 0u);
    EXPECT_EQ(open_runs_seen, 1) << "the add's run was under way";
    EXPECT_EQ(runs_started - runs_ended, 0);
    center.remove_observer(&runs_started);
    center.remove_observer(&runs_ended);
    EXPECT_EQ(control_.log,
              (QStringList{QStringLiteral("max 45"), QStringLiteral("start"), QStringLiteral("+20"),
                           QStringLiteral("+20"), QStringLiteral("end")}));
    EXPECT_EQ(controller().file_count(), 45u);
}

TEST_F(FileRepo, RemovalsAnnounceTheNewCountAndAnEmptySetLeavesNoStep) {
    add_and_wait(files(10));
    undo().remove_all_actions();
    controller().remove_files_at_indexes({0, 4, 9});
    EXPECT_EQ(last_amount(), 7u);
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Remove"));
    undo().remove_all_actions();
    controller().remove_files_at_indexes({});
    EXPECT_EQ(last_amount(), 7u);
    EXPECT_FALSE(undo().can_undo());
    controller().remove_all_files();
    EXPECT_EQ(last_amount(), 0u);
    undo().undo();
    EXPECT_EQ(controller().file_count(), 7u);
}

TEST_F(FileRepo, PreviewsSplitTheListIntoUnaffectedAndToBeRenamed) {
    const QString upper = file(QStringLiteral("f/UPPER"));
    add_and_wait(files(2));
    add_and_wait({QUrl::fromLocalFile(upper)});
    RenameController::instance().preview().set_vantlers({std::make_shared<UpperVantler>()});
    controller().clear_new_names();
    const auto to_rename = controller().files_to_be_renamed();
    const auto unaffected = controller().unaffected_files();
    ASSERT_EQ(to_rename.size(), 2u);
    EXPECT_EQ(to_rename[0]->destinationName(), std::optional<QString>(QStringLiteral("FILE0.txt")));
    ASSERT_EQ(unaffected.size(), 1u);
    EXPECT_EQ(unaffected[0]->name(), QStringLiteral("UPPER"));
    controller().remove_unaffected_files();
    EXPECT_EQ(controller().file_count(), 2u);
}

// The list hears the preview itself: a new chain leaves no name of the old one current, before
// anyone else is told of the edit. (A worker, the count of files to rename, may already have
// given a record its name from the new chain.)
TEST_F(FileRepo, ANewChainMakesEveryShownNameStaleAtOnce) {
    add_and_wait(files(3));
    controller().refresh();
    for (const auto& record : controller().files())
        ASSERT_FALSE(record->dirty());
    RenameController::instance().preview().set_vantlers({std::make_shared<UpperVantler>()});
    // Before the main loop turns again, each shown name is stale, or already the new chain's
    // (the count of files to rename works on its own thread and may have got there first).
    const auto listed = controller().files();
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_TRUE(listed[i]->dirty() ||
                    listed[i]->destinationName() ==
                        std::optional<QString>(QStringLiteral("FILE%1.txt").arg(i)))
            << listed[i]->name().toStdString();
    const auto to_rename = controller().files_to_be_renamed();
    ASSERT_EQ(to_rename.size(), 3u);
    for (std::size_t i = 0; i < to_rename.size(); ++i)
        EXPECT_EQ(to_rename[i]->destinationName(),
                  std::optional<QString>(QStringLiteral("FILE%1.txt").arg(i)));
}

// A large add goes into the list a slice at a time; the files are counted once the last slice
// is in (a count copies the whole list under its lock, which each slice would wait for), and the
// count is that of the whole list.
TEST_F(FileRepo, ALargeAddIsCountedOnceItsLastSliceIsIn) {
    RenameController::instance().preview().set_vantlers({std::make_shared<UpperVantler>()});
    controller().clear_new_names();
    FilesToRenameCounter& counter = controller().rename_counter();
    counter.wait_until_idle();
    test_env::spin_events();
    struct SliceWatch : VTFilesObserver {
        explicit SliceWatch(FilesToRenameCounter& c) : counter(c) {}
        void filesDidChange(VTFileRepository& repository, const VTFilesChange&) override {
            if (!repository.addPending())
                return;
            ++slices;
            counting_meanwhile = counting_meanwhile || !counter.idle();
        }
        FilesToRenameCounter& counter;
        int slices = 0;
        bool counting_meanwhile = false;
    } watch(counter);
    repo().addObserver(&watch);
    const int count = int(2 * VTFileRepository::kAddSlice + 1);
    add_and_wait(files(count, QStringLiteral("many")));
    repo().removeObserver(&watch);
    EXPECT_GE(watch.slices, 1) << "the add went in slices";
    EXPECT_FALSE(watch.counting_meanwhile);
    ASSERT_TRUE(test_env::spin_until([&] { return counter.current().has_value(); }, 60000));
    EXPECT_EQ(*counter.current(),
              (FilesToRenameCounter::Count{std::size_t(count), std::size_t(count)}));
}

// After every edit of the chain the start segment, the status display and "Apply Changes" ask
// how many files change name: the main thread reads a count kept elsewhere and never computes a
// name for it, and the new count follows on the main thread.
TEST_F(FileRepo, TheCountOfFilesToRenameIsWorkedOutOffTheMainThread) {
    add_and_wait(files(40));
    add_and_wait({QUrl::fromLocalFile(file(QStringLiteral("f/UPPER")))});
    FilesToRenameCounter& counter = controller().rename_counter();
    // The counts of the adds are told before the edits begin, so each edit hears its own.
    counter.wait_until_idle();
    test_env::spin_events();
    int counted = 0;
    // Goes with the test, however it ends.
    QObject observer;
    QObject::connect(&counter, &FilesToRenameCounter::counted, &observer, [&] {
        EXPECT_TRUE(platform::is_main_thread());
        ++counted;
    });
    struct Case {
        std::shared_ptr<Vantler> chain;
        std::size_t to_rename;
    };
    const Case cases[] = {
        {std::make_shared<ThreadNotingVantler>(), 40},
        // A chain that changes no name: nothing to rename.
        {nullptr, 0},
        {std::make_shared<ThreadNotingVantler>(), 40},
    };
    for (const Case& c : cases) {
        RenameController::instance().preview().set_vantlers(c.chain ? VantlerList{c.chain}
                                                                    : VantlerList{});
        controller().clear_new_names();
        // The count kept is of the list before the edit: it is no longer answered. The worker
        // may have counted the edited list already, and then it answers the new count.
        if (const std::optional<FilesToRenameCounter::Count> now = counter.current()) {
            EXPECT_EQ(*now, (FilesToRenameCounter::Count{41, c.to_rename}));
        }
        const int before = counted;
        // What the window asks right after an edit, answered at once from the count kept.
        (void)FileController::instance().ready_to_rename();
        (void)RenameController::instance().validateMenuItem(Constants::ApplyChangesItem);
        (void)FileController::instance().files_to_be_renamed_count();
        ASSERT_TRUE(test_env::spin_until([&] { return counted > before; }));
        if (c.chain) {
            EXPECT_FALSE(static_cast<const ThreadNotingVantler&>(*c.chain).ran_on(
                std::this_thread::get_id()));
        }
        ASSERT_TRUE(counter.current());
        EXPECT_EQ(*counter.current(), (FilesToRenameCounter::Count{41, c.to_rename}));
        EXPECT_EQ(FileController::instance().ready_to_rename(), c.to_rename > 0);
        EXPECT_EQ(RenameController::instance().validateMenuItem(Constants::ApplyChangesItem),
                  c.to_rename > 0);
    }
    // A burst of edits: only the count of the list as it ends up is kept and told.
    RenameController::instance().preview().set_vantlers({std::make_shared<ThreadNotingVantler>()});
    for (int i = 0; i < 20; ++i)
        controller().clear_new_names();
    counter.wait_until_idle();
    test_env::spin_events();
    EXPECT_EQ(counter.current(), (FilesToRenameCounter::Count{41, 40}));
}

TEST_F(FileRepo, MovingAndSortingMarkThePreviewsStale) {
    add_and_wait(files(3));
    controller().refresh();
    // The count of files to rename may bring stale previews up to date on its worker at any
    // moment, so what the move leaves is read from the list's stamp, not from the records.
    const VTPreviewsStamp before = VTFileRepository::sharedFileRepository().previewsStamp();
    controller().move_files_at_indexes({0}, 3);
    EXPECT_GT(VTFileRepository::sharedFileRepository().previewsStamp().previews_cleared,
              before.previews_cleared)
        << "a move changes the indexes the names were made with";
    controller().refresh();
    const VTPreviewsStamp sorted_from = VTFileRepository::sharedFileRepository().previewsStamp();
    controller().sort_with_descriptor({QStringLiteral("name"), false, {}});
    EXPECT_EQ(loaded_names().first(), QStringLiteral("file2.txt"));
    EXPECT_GT(VTFileRepository::sharedFileRepository().previewsStamp().previews_cleared,
              sorted_from.previews_cleared)
        << "so does a sort";
}

TEST_F(FileRepo, TheTagCacheFindsLoadedFilesByExactPath) {
    const QString path = dir_.filePath(QStringLiteral("f/file0.txt"));
    const QVariantMap tags{{QStringLiteral("artist"), QStringLiteral("A")}};
    EXPECT_FALSE(controller().metadata_for_file_wrapper_at_path(path).has_value());
    EXPECT_FALSE(controller().set_metadata_for_file_wrapper_at_path(path, tags).has_value());
    add_and_wait(files(2));
    EXPECT_FALSE(controller().metadata_for_file_wrapper_at_path(path).has_value());
    EXPECT_EQ(controller().set_metadata_for_file_wrapper_at_path(path, tags),
              std::optional<QVariantMap>(tags));
    EXPECT_EQ(controller().metadata_for_file_wrapper_at_path(path),
              std::optional<QVariantMap>(tags));
    // After a reorder of the same length the path still finds its own record.
    controller().sort_with_descriptor({QStringLiteral("name"), false, {}});
    EXPECT_EQ(controller().metadata_for_file_wrapper_at_path(path),
              std::optional<QVariantMap>(tags));
    EXPECT_FALSE(controller().metadata_for_file_wrapper_at_path(path.toUpper()).has_value());
}

const QSize kIconSize(32, 32);

TEST_F(FileRepo, IconsRefreshTheListEveryTwentyAndWhenAllHaveOne) {
    add_and_wait(files(45));
    const auto all = controller().files();
    controller().refresh();
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    observer_.updates = 0;
    // The previews' state: it changes with every clearing of the previews.
    const auto clearings = [&] { return repo().previewsStamp().previews_cleared; };
    const quint64 at_start = clearings();
    for (int i = 0; i < 19; ++i)
        controller().didLoadIcon(icon, all[std::size_t(i)], kIconSize);
    EXPECT_EQ(observer_.updates, 0);
    EXPECT_EQ(clearings(), at_start) << "no refresh before the twentieth icon";
    controller().didLoadIcon(icon, all[19], kIconSize);
    EXPECT_EQ(observer_.updates, 1);
    EXPECT_EQ(clearings(), at_start + 1) << "the twentieth icon marks every preview stale";
    for (int i = 20; i < 40; ++i)
        controller().didLoadIcon(icon, all[std::size_t(i)], kIconSize);
    EXPECT_EQ(observer_.updates, 2);
    controller().didLoadIcon(QImage(), all[40], kIconSize); // no icon made: counted all the same
    for (int i = 41; i < 45; ++i)
        controller().didLoadIcon(icon, all[std::size_t(i)], kIconSize);
    EXPECT_EQ(observer_.updates, 2) << "one record still lacks its icon";
    controller().didLoadIcon(icon, all[40], kIconSize);
    EXPECT_EQ(observer_.updates, 3) << "the last missing icon refreshes and restarts the count";
    EXPECT_EQ(observer_.last.kind, VTFilesChange::Kind::values);
    EXPECT_EQ(observer_.last.values, unsigned(VTFilesChange::previews | VTFilesChange::icons));
    EXPECT_EQ(clearings(), at_start + 3) << "each refresh marks every preview stale";
    observer_.updates = 0;
    all[0]->setIcon(QImage());
    for (int i = 0; i < 19; ++i)
        controller().didLoadIcon(icon, all[1], kIconSize);
    EXPECT_EQ(observer_.updates, 0);
}

TEST_F(FileRepo, RequestedThumbnailsArriveOnTheRecordsAndRefreshTheList) {
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i) {
        QImage image(QSize(600, 300), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir_.filePath(QStringLiteral("pictures/p%1.png").arg(i));
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(image.save(path, "PNG"));
        urls << QUrl::fromLocalFile(path);
    }
    add_and_wait(urls);
    observer_.updates = 0;
    for (const auto& record : controller().files())
        controller().async_load_icon_for_file(record);
    ASSERT_TRUE(test_env::spin_until([&] {
        for (const auto& record : controller().files())
            if (!record->hasIcon())
                return false;
        return observer_.updates >= 1;
    }));
    EXPECT_EQ(controller().files()[0]->icon().size(), QSize(400, 200))
        << "made at the icons' own size, whatever the row draws";
}

TEST_F(FileRepo, ActivationDropsVanishedFilesAndTellsTheUserUnlessSuppressed) {
    const QList<QUrl> urls = files(4);
    add_and_wait(urls);
    controller().application_did_become_active();
    EXPECT_EQ(last_amount(), 4u);
    EXPECT_TRUE(prompts_.alerts.isEmpty());

    QFile::remove(urls[1].toLocalFile());
    QFile::remove(urls[2].toLocalFile());
    LogCapture quiet;
    controller().application_did_become_active();
    EXPECT_EQ(last_amount(), 2u);
    ASSERT_EQ(prompts_.alerts.size(), 1);
    EXPECT_EQ(
        prompts_.alerts[0],
        QStringLiteral("Some files are no longer available and have been removed from the list."));
    EXPECT_EQ(prompts_.keys[0], QStringLiteral("VTSuppressWarnFilesRemoved"));

    defaults().set_bool(Constants::VTSuppressWarnFilesRemoved, true);
    QFile::remove(urls[3].toLocalFile());
    controller().application_did_become_active();
    EXPECT_EQ(controller().file_count(), 1u);
    EXPECT_EQ(prompts_.alerts.size(), 1);
}

TEST_F(FileRepo, ADiskDroppedWithFilesIsRefusedWithANotice) {
    const QString disk = dir_.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    VTFileRepository::set_mounted_volume_paths_for_testing(QStringList{disk});
    QList<QUrl> urls = files(2);
    urls.prepend(QUrl::fromLocalFile(disk));
    add_and_wait(urls);
    EXPECT_EQ(controller().file_count(), 2u);
    ASSERT_TRUE(test_env::spin_until([&] { return !prompts_.alerts.isEmpty(); }));
    EXPECT_EQ(prompts_.alerts[0], QStringLiteral("Disks cannot be renamed with Vantler"));
}

// Whatever an add leaves out is told once, in one notice that names the first few and counts the
// rest; a name that is not UTF-8 is asked nothing (not even whether it is a folder), so the folder
// its bytes would read as is never taken for it.
TEST_F(FileRepo, WhatAnAddLeavesOutIsToldOnceNamingTheFirstFewAndCountingTheRest) {
    QList<QUrl> urls = files(1);
    for (int i = 0; i < 7; ++i)
        urls << QUrl::fromLocalFile(dir_.filePath(QStringLiteral("gone-%1.txt").arg(i)));
    const QByteArray bytes = QFile::encodeName(dir_.path()) + "/caf\xe9";
    urls << platform::file_url_from_bytes(bytes);
    add_and_wait(urls);
    EXPECT_EQ(controller().file_count(), 1u);
    ASSERT_TRUE(test_env::spin_until([&] { return !prompts_.alerts.isEmpty(); }));
    test_env::spin_events();
    ASSERT_EQ(prompts_.alerts.size(), 1);
    EXPECT_EQ(prompts_.alerts[0], QStringLiteral("8 items were not added."));
    const QString shown = dir_.path() + QStringLiteral("/caf\\xE9");
    const QString not_utf8 =
        QStringLiteral("\u201c%1\u201d has a name that is not valid UTF-8, so it cannot be renamed "
                       "safely.")
            .arg(shown);
    // What is known before the disk is asked comes first.
    QStringList expected{not_utf8};
    for (int i = 0; i < 4; ++i)
        expected << QStringLiteral("\u201c%1\u201d does not exist.")
                        .arg(dir_.filePath(QStringLiteral("gone-%1.txt").arg(i)));
    expected << QStringLiteral("And 3 more.");
    EXPECT_EQ(prompts_.informatives[0], expected.join(QStringLiteral("\n\n")));

    // One folder dropped alone whose name is not UTF-8, beside the folder its bytes read as.
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("caf\uFFFD"))));
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    prompts_.alerts.clear();
    prompts_.informatives.clear();
    add_and_wait({platform::file_url_from_bytes(bytes)});
    ::rmdir(bytes.constData());
    EXPECT_EQ(prompts_.questions, 0);
    EXPECT_EQ(controller().file_count(), 1u);
    ASSERT_TRUE(test_env::spin_until([&] { return !prompts_.alerts.isEmpty(); }));
    EXPECT_EQ(prompts_.alerts[0], QStringLiteral("\u201c%1\u201d was not added.").arg(shown));
    EXPECT_EQ(prompts_.informatives[0], not_utf8);
}

// A file URL names this machine's file when its host is none, "localhost" or this machine's
// name (in any case); one of another host is a file on another computer, refused saying so. A
// drop and the command line take the same URLs the same way.
TEST_F(FileRepo, FileUrlsOfThisMachineAreTakenAndThoseOfAnotherComputerRefusedSayingSo) {
    const QString machine = QSysInfo::machineHostName();
    ASSERT_FALSE(machine.isEmpty());
    const QString file = files(1)[0].path();
    struct Case {
        QString url;
        bool taken;
    };
    const QList<Case> cases{
        {QStringLiteral("file://") + file, true},
        {QStringLiteral("file://localhost") + file, true},
        {QStringLiteral("file://LocalHost") + file, true},
        {QStringLiteral("file://") + machine + file, true},
        {QStringLiteral("file://") + machine.toUpper() + file, true},
        {QStringLiteral("file://elsewhere.example") + file, false},
    };
    for (const bool by_command_line : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.url.toStdString() + (by_command_line ? " (command line)" : " (drop)"));
            repo().set_files_for_testing({});
            prompts_.alerts.clear();
            prompts_.informatives.clear();
            const QList<QUrl> urls =
                by_command_line
                    ? platform::urls_from_arguments({c.url.toUtf8()}, QStringLiteral("/"))
                    : QList<QUrl>{QUrl(c.url)};
            ASSERT_EQ(urls.size(), 1);
            add_and_wait(urls);
            if (c.taken) {
                EXPECT_EQ(controller().file_count(), 1u);
                test_env::spin_events();
                EXPECT_TRUE(prompts_.alerts.isEmpty());
                continue;
            }
            EXPECT_EQ(controller().file_count(), 0u);
            ASSERT_TRUE(test_env::spin_until([&] { return !prompts_.alerts.isEmpty(); }));
            EXPECT_EQ(prompts_.alerts[0],
                      QStringLiteral("\u201c%1\u201d was not added.").arg(c.url));
            EXPECT_EQ(prompts_.informatives[0],
                      QStringLiteral("\u201c%1\u201d is on another computer "
                                     "(\u201celsewhere.example\u201d). Only files on this "
                                     "computer can be renamed.")
                          .arg(c.url));
        }
    }
}

// A folder whose contents cannot be read is no empty folder: the user hears which one, and why.
// (Root reads any folder; its file-system identity is lowered while the folder is read.)
TEST_F(FileRepo, AFolderThatCannotBeReadIsToldWithTheReason) {
    const QString top = dir_.filePath(QStringLiteral("locked"));
    file(QStringLiteral("locked/a.txt"));
    const QString outer = dir_.filePath(QStringLiteral("outer"));
    file(QStringLiteral("outer/b.txt"));
    const QString inner = dir_.filePath(QStringLiteral("outer/inner"));
    file(QStringLiteral("outer/inner/c.txt"));
    // Everything else open to the lowered identity.
    for (const QString& open : {dir_.path(), outer})
        ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(top).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(inner).constData(), 0), 0);
    struct Case {
        QString folder;
        int mode;
        QString told;
        std::size_t added;
    };
    const Case cases[] = {
        {top, VTFileRepository::VTSingleFolderAddContent, top, 0},
        {outer, VTFileRepository::VTSingleFolderAddContentRecursively, inner, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        repo().set_files_for_testing({});
        prompts_.alerts.clear();
        prompts_.informatives.clear();
        const uid_t own = ::getuid();
        ::setfsuid(own == 0 ? 65534 : own);
        VTAddPlan plan = planAdd({c.folder}, c.mode, {}, repo().addSnapshot(), repo().delegate());
        ::setfsuid(own);
        repo().applyAdd(std::move(plan));
        EXPECT_EQ(controller().file_count(), c.added);
        ASSERT_TRUE(test_env::spin_until([&] { return !prompts_.alerts.isEmpty(); }));
        EXPECT_EQ(prompts_.informatives[0],
                  QStringLiteral("The contents of \u201c%1\u201d could not be read: "
                                 "Permission denied.")
                      .arg(c.told));
    }
    ::chmod(QFile::encodeName(top).constData(), 0700);
    ::chmod(QFile::encodeName(inner).constData(), 0700);
}

// A valid name that holds U+FFFD itself is a name like any other: missing, it does not exist.
TEST_F(FileRepo, AMissingItemWhoseValidNameHoldsTheReplacementCharacterDoesNotExist) {
    const QString missing = dir_.filePath(QStringLiteral("caf\uFFFD-gone.txt"));
    add_and_wait({QUrl::fromLocalFile(missing)});
    ASSERT_TRUE(test_env::spin_until([&] { return !prompts_.alerts.isEmpty(); }));
    EXPECT_EQ(prompts_.informatives[0],
              QStringLiteral("\u201c%1\u201d does not exist.").arg(missing));
}

TEST_F(FileRepo, AFinishedBatchDropsRepeatedRecordsAndAnnouncesTheCount) {
    const QList<QUrl> urls = files(2);
    add_and_wait({urls[0], urls[1], urls[0]});
    EXPECT_EQ(controller().file_count(), 3u);
    platform::NotificationCenter::default_center().post(
        RenameController::FilesDoneRenamingNotification, QVariant(),
        QVariantMap{{QStringLiteral("mode"), QStringLiteral("regular")}});
    EXPECT_EQ(controller().file_count(), 2u);
    EXPECT_EQ(last_amount(), 2u);
}

TEST_F(FileRepo, TheOpenPanelAddsWhatWasChosenAndACancelChangesNothing) {
    controller().prompt_to_add_files();
    CentralOperationQueue::instance().wait_until_idle();
    EXPECT_EQ(controller().file_count(), 0u);
    prompts_.chosen = files(2);
    const std::size_t before = amount_count();
    controller().prompt_to_add_files();
    ASSERT_TRUE(test_env::spin_until([&] { return amount_count() > before; }));
    EXPECT_EQ(controller().file_count(), 2u);
}

TEST_F(FileRepo, EveryUpdateRebuildsThePathListAndAnnouncesIt) {
    // Counted on the main thread only: the icons of the files added load meanwhile, and each
    // one made is an update announced on the loader's thread.
    std::atomic<int> announced{0};
    platform::NotificationCenter::default_center().add_observer(
        static_cast<const void*>(this), FileRepoController::FilesWillBeRenamedNotification,
        [&](const platform::Notification&) {
            if (platform::is_main_thread())
                ++announced;
        });
    add_and_wait(files(2));
    EXPECT_EQ(controller().paths().size(), 2);
    const int before = announced.load();
    controller().clear_new_names();
    EXPECT_EQ(announced.load(), before + 1);
}

} // namespace
