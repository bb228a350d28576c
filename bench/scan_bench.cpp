// Adding a folder of 100,000 files recursively, against a bare readdir+lstat walk of the same
// tree, and computing every preview through a five-action chain. Reports files per second and
// the heap each loaded file costs beyond its name, with the list at rest (its preview computed).
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/core/chain_vantler.h"
#include "app/core/vt_file_repository.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantlers/character_vantler.h"
#include "app/models/vantlers/convert_case_vantler.h"
#include "app/models/vantlers/numerize_vantler.h"
#include "app/models/vantlers/search_replace_vantler.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTop = 100, kMiddle = 10, kFiles = 100; // 100,000 files in 1,100 folders
// Counts files and folders below the root, not the root itself: 100,000 files + 1,000 middle
// folders + 100 top folders = 101,100.
constexpr long kItems = long(kTop) * kMiddle * kFiles + long(kTop) * kMiddle + kTop;

QString tree_root() {
    return QDir::tempPath() + QStringLiteral("/vantler-scan-bench-100k");
}

// Builds the tree once and leaves it for later runs. After a change to the constants or the file
// names, delete the old folder, because an existing marker ends the function before anything is
// compared.
void make_tree() {
    const QString root = tree_root();
    if (QFile::exists(root + QStringLiteral("/.complete")))
        return;
    QDir().mkpath(root);
    for (int t = 0; t < kTop; ++t)
        for (int m = 0; m < kMiddle; ++m) {
            // With t = 7, m = 3 and f = 5 the file is d07/e3/Holiday photo 005.jpg below the root.
            const QString dir =
                QStringLiteral("%1/d%2/e%3").arg(root).arg(t, 2, 10, QLatin1Char('0')).arg(m);
            QDir().mkpath(dir);
            for (int f = 0; f < kFiles; ++f) {
                const QByteArray path = QFile::encodeName(QStringLiteral("%1/Holiday photo %2.jpg")
                                                              .arg(dir)
                                                              .arg(f, 3, 10, QLatin1Char('0')));
                // There is no O_EXCL, so a build that was cut short can run again over the files
                // it had already made.
                const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    // Written last, so that an interrupted build leaves no marker and the next run goes through
    // the whole tree again.
    QFile marker(root + QStringLiteral("/.complete"));
    marker.open(QIODevice::WriteOnly);
}

// Returns the number of entries below dir_fd, without the folder itself. Once fdopendir succeeds
// the stream owns the descriptor and closedir closes it, so the caller must not. A failed open
// passes -1, which fdopendir refuses, giving 0.
long walk(int dir_fd) {
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir)
        return 0;
    long count = 0;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st;
        // Looks at the entry itself rather than a link's target, so a link to a folder is counted
        // but not entered. The call comes before the hidden-name test, so the .complete marker
        // costs a stat here yet stays out of the count, which for a full tree equals kItems.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (e->d_name[0] == '.')
            continue;
        ++count;
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0)
                count += walk(child);
        }
    }
    ::closedir(dir);
    return count;
}

void BM_BareReaddirLstatWalk(benchmark::State& state) {
    long count = 0;
    for (auto _ : state) {
        count = walk(::open(QFile::encodeName(tree_root()).constData(), O_RDONLY | O_DIRECTORY));
        benchmark::DoNotOptimize(count);
    }
    state.counters["files"] = double(count);
    // An iteration-invariant rate multiplies by the number of iterations itself, so it is given
    // the count of one walk, not a sum.
    state.counters["files_per_second"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareReaddirLstatWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The count of the files to rename works on a snapshot of the list after every add: until it
// is done it holds the records of the list it counted, and its previews are part of what a
// record costs once the program is at rest.
void settle() {
    FileRepoController::instance().rename_counter().wait_until_idle();
}

// Gives each round the same start: an empty list and no undo actions, so that a following undo
// meets the add made after this call. The wait comes last, because the count may still be working
// on the list just emptied.
void reset_list() {
    VTFileRepository::sharedFileRepository().set_files_for_testing({});
    UndoManager::undo_manager().remove_all_actions();
    settle();
}

void BM_AddFolderAllFilesRecursively(benchmark::State& state) {
    auto& controller = FileRepoController::instance();
    auto& repo = VTFileRepository::sharedFileRepository();
    unsigned long loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset_list();
        // Hands free heap pages back to the system before the starting figure is read. uordblks is
        // the bytes in use, not the size of the process.
        malloc_trim(0);
        const size_t heap_before = mallinfo2().uordblks;
        state.ResumeTiming();
        // The job the controller queues for a folder answered with "All Files Recursively".
        repo.addFiles({QUrl::fromLocalFile(tree_root())},
                      VTFileRepository::VTSingleFolderAddContentRecursively);
        state.PauseTiming();
        // Runs with the clock stopped: the previews enter the heap figures but not
        // files_per_second.
        settle();
        loaded = repo.fileCount();
        const size_t heap_after = mallinfo2().uordblks;
        size_t name_bytes = 0;
        // Counts the whole path at two bytes per QChar, not just the last component: under /tmp,
        // d07/e3/Holiday photo 005.jpg makes a path of 57 characters, or 114 bytes.
        for (const auto& f : repo.files())
            name_bytes += size_t(f->filePath().size()) * sizeof(QChar);
        state.counters["heap_bytes_per_file"] = double(heap_after - heap_before) / double(loaded);
        state.counters["name_bytes_per_file"] = double(name_bytes) / double(loaded);
        state.counters["heap_beyond_names_per_file"] =
            (double(heap_after - heap_before) - double(name_bytes)) / double(loaded);
        state.ResumeTiming();
    }
    (void)controller;
    state.counters["files"] = double(loaded);
    state.counters["files_per_second"] =
        benchmark::Counter(double(loaded), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AddFolderAllFilesRecursively)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoOfTheAdd(benchmark::State& state) {
    auto& repo = VTFileRepository::sharedFileRepository();
    for (auto _ : state) {
        state.PauseTiming();
        reset_list();
        repo.addFiles({QUrl::fromLocalFile(tree_root())},
                      VTFileRepository::VTSingleFolderAddContentRecursively);
        state.ResumeTiming();
        UndoManager::undo_manager().undo();
        benchmark::DoNotOptimize(repo.fileCount());
    }
    // Uses the fixed kItems, since after the undo the list no longer tells how many entries were
    // taken back.
    state.counters["files_per_second"] =
        benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}
// The count is fixed because each round loads the whole tree off the clock; left to reach a
// minimum time, the library could repeat that costly setup many times.
BENCHMARK(BM_UndoOfTheAdd)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RemoveAllThenUndoAndRedo(benchmark::State& state) {
    auto& repo = VTFileRepository::sharedFileRepository();
    auto& undo = UndoManager::undo_manager();
    for (auto _ : state) {
        state.PauseTiming();
        reset_list();
        repo.addFiles({QUrl::fromLocalFile(tree_root())},
                      VTFileRepository::VTSingleFolderAddContentRecursively);
        // Drops the undo action of the add, so the undo below takes back the removal alone.
        undo.remove_all_actions();
        state.ResumeTiming();
        // The group must be closed before undo is called; it makes whatever removeAll registers a
        // single step. The redo then removes the files again, so the round ends as it was after
        // the removal.
        undo.begin_undo_grouping();
        repo.removeAll();
        undo.end_undo_grouping();
        undo.undo();
        undo.redo();
        benchmark::DoNotOptimize(repo.fileCount());
    }
}
BENCHMARK(BM_RemoveAllThenUndoAndRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

// Order matters: "Holiday photo" becomes "Holiday picture", then "Holiday_picture", then
// "HOLIDAY_PICTURE". The inserted text and the number come afterwards, so the whitespace and case
// steps do not touch them.
VantlerList five_action_chain() {
    VantlerList chain;
    chain.push_back(Vantler::vantlerForReplacingString(QStringLiteral("photo"),
                                                       QStringLiteral("picture"), false));
    chain.push_back(
        Vantler::vantlerForReplacingRegex(QStringLiteral("\\s+"), QStringLiteral("_"), true));
    auto upper = std::make_shared<ConvertCaseVantler>();
    upper->setDirection(ConvertCaseVantler::VTUpperCase);
    chain.push_back(upper);
    chain.push_back(Vantler::vantlerForInsertingText(QStringLiteral("2026-"), 0, 0));
    chain.push_back(Vantler::vantlerForNumberingWithMode(0, 1, 1, QStringLiteral(" "), 0));
    return chain;
}

void BM_AllPreviewsThroughFiveActions(benchmark::State& state) {
    auto& repo = VTFileRepository::sharedFileRepository();
    // Loads the tree when an earlier benchmark left the list empty or when this one is run alone
    // through a filter.
    if (repo.fileCount() == 0)
        repo.addFiles({QUrl::fromLocalFile(tree_root())},
                      VTFileRepository::VTSingleFolderAddContentRecursively);
    RenameController::instance().preview().set_vantlers(five_action_chain());
    for (auto _ : state) {
        state.PauseTiming();
        // Marks each record stale before every round, so that the refresh has names to compute
        // again in the second and third rounds too.
        repo.withFilesLocked([](const std::vector<VTFileWrapperPtr>& list) {
            for (const auto& f : list)
                f->markAsDirty();
        });
        state.ResumeTiming();
        repo.refreshNewNames();
    }
    // Puts one computed name in the output, as a check by eye that the chain was applied; the
    // label stays empty if there is no record or no new name.
    const auto first = repo.fileAtIndex(1);
    state.SetLabel(first && first->destinationName() ? first->destinationName()->toStdString()
                                                     : "");
    state.counters["previews_per_second"] =
        benchmark::Counter(double(repo.fileCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AllPreviewsThroughFiveActions)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The tree must exist before any benchmark runs, and it is built here so that its cost falls
    // in none of the timings.
    make_tree();
    FileRepoController::instance().startup();
    benchmark::RunSpecifiedBenchmarks();
    // VmHWM is the peak over the life of the process, so it covers all the benchmarks of this run;
    // filter to one to see its own peak. The offset 6 skips "VmHWM:", and the line read brings its
    // own newline.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM", 5) == 0)
            std::printf("peak resident memory: %s", line + 6);
    if (status)
        std::fclose(status);
    benchmark::Shutdown();
    return 0;
}
