// How long the interface is held up with 100,000 loaded files: the longest stall of the event
// loop, and the median gap between its turns, while the file table is scrolled from top to
// bottom, while it is sorted by each column, and while edits of the chain make the shown rows'
// previews be computed again (a chain of text actions, and one as slow as reading tags from big
// files), in the program's own window with everything that follows an edit there (the status
// display's count, the start segment, the validation of "Apply Changes"); then while every file
// is renamed in one batch, and while Edit ▸ Undo takes the batch back; then while another
// 100,000 files are added, and that add is undone. Offscreen, in a
// private home; the files are made empty in a temporary folder, but for one in a hundred, a
// picture of 800 × 600 (whose thumbnails are what the table keeps in memory while it scrolls).
// Each task is measured past its own end, until the window is idle again and at least two
// seconds after: what a task leaves to the turns that follow it holds the window as much.
#include "app/app_delegate.h"
#include "app/controllers/file_controller.h"
#include "app/controllers/file_list_controller.h"
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/core/vantler.h"
#include "app/core/vt_file_repository.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/lib/notification_names.h"
#include "app/main_menu.h"
#include "app/models/central_operation_queue.h"
#include "app/models/document.h"
#include "app/models/vantler_actions/find_replace_action.h"
#include "app/models/vantler_actions/numbers_action.h"
#include "app/models/vantlerlet_item.h"
#include "app/program_services.h"
#include "app/views/files_table_view.h"
#include "platform/menu_validation.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 100000;

// The gaps between the turns of the event loop while something runs: a timer that wants to
// fire every millisecond is late by as long as any event holds the loop.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            gaps_.push_back(double(now - last_) / 1e6);
            last_ = now;
        });
    }
    void start() {
        gaps_.clear();
        end_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    // From here on the gaps come after the task's own end.
    void mark_end() { end_ = gaps_.size(); }
    double longest() const {
        return gaps_.empty() ? 0 : *std::max_element(gaps_.begin(), gaps_.end());
    }
    double longest_after_end() const {
        return end_ >= gaps_.size() ? 0 : *std::max_element(gaps_.begin() + end_, gaps_.end());
    }
    double median() const {
        if (gaps_.empty())
            return 0;
        std::vector<double> sorted = gaps_;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
    void report(benchmark::State& state) const {
        state.counters["longest_stall_ms"] = longest();
        state.counters["stall_after_end_ms"] = longest_after_end();
        state.counters["median_gap_ms"] = median();
        state.counters["turns"] = double(gaps_.size());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    std::vector<double> gaps_;
    std::size_t end_ = 0;
};

// Runs the event loop until `done` holds.
void run_until(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Stands for a chain that reads tags from big files: a couple of milliseconds a name.
class SlowVantler : public Vantler {
public:
    QString stringByRenamingString(const QString& part, const QString&, quint64 i) const override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return part + QStringLiteral(" %1").arg(i);
    }
};

VantlerList text_chain(int edit) {
    FindReplaceAction find;
    find.set_search_string(QStringLiteral("file"));
    find.set_replace_string(QStringLiteral("photo %1 ").arg(edit));
    NumbersAction numbers;
    numbers.set_numbering_mode(2);
    numbers.set_prefix_suffix_text(QStringLiteral(" "));
    numbers.set_string_format(0);
    return {find.vantler(), numbers.vantler()};
}

// The program's window with 100,000 loaded files and a preset selected, made once.
struct Pane {
    Pane() {
        platform::UserDefaults::standard().set_integer(Constants::StatusBarViewMode,
                                                       Constants::StatusTabViewFileCount);
        services = new ProgramServices();
        delegate = new AppDelegate(*services);
        delegate->application_will_finish_launching();
        delegate->main_window()->resize(1400, 900);
        delegate->main_window()->show();
        run_until([] { return true; });

        QByteArray picture;
        {
            QImage image(800, 600, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QBuffer buffer(&picture);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        std::vector<VTFileWrapperPtr> records;
        records.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            const bool is_picture = i % 100 == 50;
            const QString path = folder.filePath(QStringLiteral("file %1.%2")
                                                     .arg(i * 7919 % kFiles)
                                                     .arg(is_picture ? "png" : "txt"));
            const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) {
                if (is_picture)
                    (void)::write(fd, picture.constData(), std::size_t(picture.size()));
                else if (i % 3 == 0)
                    (void)::ftruncate(fd, i % 4096);
                ::close(fd);
            }
            records.push_back(VTFileWrapper::fileWrapperWithPath(path));
        }
        VTFileRepository& repo = VTFileRepository::sharedFileRepository();
        repo.set_files_for_testing(std::move(records));
        services->document()->set_selected_vantlerlet(
            VantlerletItem::create(QStringLiteral("bench")));
        RenameController::instance().preview().set_vantlers(text_chain(0));
        repo.notifyFilesUpdated();
        FileController::instance().show_file_table();
        for (QAction* menu : delegate->main_window()->menuBar()->actions())
            if (menu->menu())
                for (QAction* item : menu->menu()->actions())
                    if (platform::menu_item_tag(item) == Constants::ApplyChangesItem)
                        apply_changes = item;
        controller = FileController::instance().active_view_controller();
        MainLayout& main = *WindowLayout::instance().main_layout();
        table = main.get_layout<FilesLayout>(QStringLiteral("files_layout"))
                    ->files_list_layout()
                    ->files_table();
        // The icon column shown, so scrolling draws (and keeps) the rows' thumbnails.
        table->horizontalHeader()->setSectionHidden(FileTableModel::IconColumn, false);
        // The window's first drawing and the first count are start-up, not what is measured.
        FileRepoController::instance().rename_counter().wait_until_idle();
        QElapsedTimer settle;
        settle.start();
        run_until([&] { return settle.elapsed() >= 1000; });
    }
    QTemporaryDir folder;
    ProgramServices* services = nullptr;
    AppDelegate* delegate = nullptr;
    FilesTableView* table = nullptr;
    FileListController* controller = nullptr;
    QAction* apply_changes = nullptr;
};

Pane& pane() {
    static Pane* made = new Pane();
    return *made;
}

bool queue_idle() {
    RenameController& renamer = RenameController::instance();
    return !renamer.has_unfinished_batch() && !renamer.is_renaming() &&
           !CentralOperationQueue::instance().busy();
}

// Nothing the window started and waits for is under way: no job, sort, preview of a shown
// row or thumbnail. (The count of files to rename, which a slow chain takes minutes over, runs
// on the pool and only hands its figure to the window.)
bool window_idle() {
    Pane& p = pane();
    return queue_idle() && !p.controller->sorter().busy() &&
           p.controller->model().preview_filler().idle() &&
           !FileRepoController::instance().icons_loading();
}

constexpr qint64 kAfterTaskMs = 2000;

// A task has ended: the loop is measured on until the window is idle again, and for at least
// two seconds after the end, then the meter reports the whole span.
void settle(StallMeter& meter, benchmark::State& state) {
    meter.mark_end();
    QElapsedTimer after;
    after.start();
    run_until([&] { return after.elapsed() >= kAfterTaskMs && window_idle(); });
    run_until([] { return true; });
    meter.stop();
    meter.report(state);
    state.counters["settled_ms"] = double(after.elapsed());
}

void BM_ScrollTopToBottom(benchmark::State& state) {
    Pane& p = pane();
    QScrollBar* bar = p.table->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(0);
        run_until([] { return true; });
        StallMeter meter;
        meter.start();
        int value = 0;
        const int step = bar->pageStep();
        bool done = false;
        // One page a turn, as a scroll wheel or a dragged scroll bar moves it.
        QTimer scroller;
        scroller.setInterval(0);
        QObject::connect(&scroller, &QTimer::timeout, [&] {
            value += step;
            bar->setValue(value);
            done = value >= bar->maximum();
        });
        scroller.start();
        run_until([&] { return done; });
        scroller.stop();
        settle(meter, state);
    }
    // What the list holds of thumbnails once every row has been drawn.
    run_until([] { return !FileRepoController::instance().icons_loading(); });
    QSet<qint64> seen;
    qint64 bytes = 0;
    int kept = 0;
    for (const VTFileWrapperPtr& record : VTFileRepository::sharedFileRepository().files()) {
        if (!record->hasIcon())
            continue;
        ++kept;
        const QImage icon = record->icon();
        if (!seen.contains(icon.cacheKey())) {
            seen.insert(icon.cacheKey());
            bytes += icon.sizeInBytes();
        }
    }
    state.counters["icons_kept"] = kept;
    state.counters["icon_MB"] = double(bytes) / (1024.0 * 1024.0);
}

void BM_SortByEachColumn(benchmark::State& state) {
    Pane& p = pane();
    QHeaderView* header = p.table->horizontalHeader();
    for (int c = 0; c < FileTableModel::ColumnCount; ++c)
        header->setSectionHidden(c, false);
    for (auto _ : state) {
        StallMeter meter;
        meter.start();
        for (int c = FileTableModel::NameColumn; c < FileTableModel::ColumnCount; ++c) {
            QMetaObject::invokeMethod(
                header, [header, c] { Q_EMIT header->sectionClicked(c); }, Qt::QueuedConnection);
            run_until([&] { return p.table->highlighted_table_column() == c; });
            run_until([&] { return !p.controller->sorter().busy(); });
            run_until([] { return true; });
        }
        settle(meter, state);
    }
    for (int c = 0; c < FileTableModel::ColumnCount; ++c)
        header->setSectionHidden(c, c != FileTableModel::IconColumn &&
                                        c != FileTableModel::NameColumn &&
                                        c != FileTableModel::DestinationNameColumn);
}

// Every keystroke in an action's editor makes a new chain and posts the chain's update, as an
// edit does: the previews go stale, the table computes the names of the rows it shows, and
// the window brings its status display, its start segment and "Apply Changes" up to date.
void chain_edits(benchmark::State& state, bool slow) {
    Pane& p = pane();
    p.table->verticalScrollBar()->setValue(p.table->verticalScrollBar()->maximum() / 2);
    run_until([] { return true; });
    for (auto _ : state) {
        StallMeter meter;
        meter.start();
        for (int edit = 1; edit <= 20; ++edit) {
            QMetaObject::invokeMethod(
                qApp,
                [edit, slow] {
                    if (slow) {
                        VantlerList chain;
                        chain.push_back(std::make_shared<SlowVantler>());
                        RenameController::instance().preview().set_vantlers(std::move(chain));
                    } else {
                        RenameController::instance().preview().set_vantlers(text_chain(edit));
                    }
                    platform::NotificationCenter::default_center().post(
                        notification_names::ChainDidUpdateNotification);
                },
                Qt::QueuedConnection);
            // A typist's pace: a keystroke every 100 ms.
            QElapsedTimer pause;
            pause.start();
            run_until([&] { return pause.elapsed() >= 100; });
        }
        settle(meter, state);
        state.counters["name_cost_us"] =
            double(p.controller->model().preview_filler().average_cost().count());
    }
    // What the window shows once the edits have settled (the last edit's count).
    QElapsedTimer settle;
    settle.start();
    run_until([&] { return settle.elapsed() >= (slow ? 100 : 2000); });
    state.SetLabel(StatusBarController::instance().status_text().toStdString() +
                   (p.apply_changes && platform::validate_menu_item(p.apply_changes)
                        ? "; Apply Changes enabled"
                        : "; Apply Changes disabled"));
}

void BM_EditTheChain(benchmark::State& state) {
    chain_edits(state, false);
}

void BM_EditASlowChain(benchmark::State& state) {
    chain_edits(state, true);
}

// Runs `start` from the event loop and measures the loop until `done` holds, and after.
void measure(benchmark::State& state, const std::function<void()>& start,
             const std::function<bool()>& done) {
    StallMeter meter;
    meter.start();
    QElapsedTimer took;
    took.start();
    QMetaObject::invokeMethod(qApp, start, Qt::QueuedConnection);
    run_until([] { return true; });
    run_until(done);
    state.counters["took_ms"] = double(took.elapsed());
    settle(meter, state);
}

// Every file renamed by the text chain, in one batch, started as "Apply Changes" starts it.
void BM_ApplyABatch(benchmark::State& state) {
    Pane& p = pane();
    RenameController::instance().preview().set_vantlers(text_chain(0));
    run_until([] { return true; });
    const VTFileWrapperPtr first = VTFileRepository::sharedFileRepository().fileAtIndex(0);
    const QString before = first->filePath();
    for (auto _ : state)
        measure(
            state, [] { RenameController::instance().start_rename(); },
            [&] { return queue_idle() && first->filePath() != before; });
    state.SetLabel(p.table->model()->rowCount() == kFiles ? "every row kept" : "rows lost");
}

// The batch taken back with Edit ▸ Undo: it runs as a job, the window is not held.
void BM_UndoTheBatch(benchmark::State& state) {
    const VTFileWrapperPtr first = VTFileRepository::sharedFileRepository().fileAtIndex(0);
    const QString renamed = first->filePath();
    for (auto _ : state)
        measure(
            state, [] { MainMenu::perform_standard_action(QStringLiteral("undo:")); },
            [&] { return queue_idle() && first->filePath() != renamed; });
    state.SetLabel(QFileInfo(first->filePath()).fileName().startsWith(QLatin1String("file "))
                       ? "names back"
                       : "names not back");
}

// Another 100,000 files dropped on the window (as a list of files, so nothing is asked), then
// that add taken back with Edit > Undo.
void BM_AddManyFiles(benchmark::State& state) {
    pane();
    static QTemporaryDir more;
    QList<QUrl> urls;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = more.filePath(QStringLiteral("more %1.txt").arg(i));
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
        urls << QUrl::fromLocalFile(path);
    }
    VTFileRepository& repo = VTFileRepository::sharedFileRepository();
    const unsigned long before = repo.fileCount();
    for (auto _ : state)
        measure(
            state, [urls] { FileRepoController::instance().add_files(urls); },
            [&] { return queue_idle() && repo.fileCount() == before + kFiles; });
}

void BM_UndoTheAdd(benchmark::State& state) {
    VTFileRepository& repo = VTFileRepository::sharedFileRepository();
    const unsigned long before = repo.fileCount();
    for (auto _ : state)
        measure(
            state, [] { MainMenu::perform_standard_action(QStringLiteral("undo:")); },
            [&] { return queue_idle() && repo.fileCount() == before - kFiles; });
}

BENCHMARK(BM_ScrollTopToBottom)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByEachColumn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditTheChain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditASlowChain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyABatch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoTheBatch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddManyFiles)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoTheAdd)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings the table writes (its columns) go to a private home, never the user's.
    QTemporaryDir home;
    for (const char* var :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(var, home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
