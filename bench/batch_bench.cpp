// A rename batch of many files in one folder through the system technique, with collision checks,
// the rename log, undo registration and progress reporting, against a bare loop of rename(2) over
// the same number of files. Each run renames a fresh folder under /tmp. The run ends with the
// batch's time over the loop's against the goal.
#include "app/controllers/rename_controller.h"
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_logger.h"
#include "app/lib/undo_manager.h"
#include "platform/undo_manager.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

QString file_name(int i) {
    return QStringLiteral("f%1.dat").arg(i, 6, 10, QLatin1Char('0'));
}
QString new_name(int i) {
    return QStringLiteral("g%1.dat").arg(i, 6, 10, QLatin1Char('0'));
}

void make_files(const QString& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const int fd =
            ::open(QFile::encodeName(folder + QLatin1Char('/') + file_name(i)).constData(),
                   O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

// The seconds a bare loop of rename(2) takes over `count` fresh files.
double time_bare_loop(int count) {
    QTemporaryDir dir(QStringLiteral("/tmp/vantler-bench-XXXXXX"));
    make_files(dir.path(), count);
    std::vector<QByteArray> from, to;
    for (int i = 0; i < count; ++i) {
        from.push_back(QFile::encodeName(dir.path() + QLatin1Char('/') + file_name(i)));
        to.push_back(QFile::encodeName(dir.path() + QLatin1Char('/') + new_name(i)));
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        benchmark::DoNotOptimize(::rename(from[i].constData(), to[i].constData()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The seconds the program's batch takes over `count` fresh files; none when not every file
// was renamed.
std::optional<double> time_batch(int count) {
    RenameController& controller = RenameController::instance();
    QTemporaryDir dir(QStringLiteral("/tmp/vantler-bench-XXXXXX"));
    make_files(dir.path(), count);
    std::vector<VTFileWrapperPtr> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto record =
            VTFileWrapper::fileWrapperWithPath(dir.path() + QLatin1Char('/') + file_name(i));
        record->setDestinationName(new_name(i));
        files.push_back(std::move(record));
    }
    double seconds = 0;
    // The batch runs off the main thread, which idles in its event loop and serves the
    // batch's hand-offs, as in the program.
    QEventLoop loop;
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        controller.rename_files_with_collision_warning(files, controller.vantler());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    UndoManager::undo_manager().remove_all_actions();
    if (QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("g")).size() != count)
        return std::nullopt;
    return seconds;
}

void BM_BareRenameLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
        state.SetIterationTime(time_bare_loop(count));
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RenameBatch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    VTLogger::sharedLogger().setEnabled(state.range(1) != 0);
    for (auto _ : state) {
        const std::optional<double> seconds = time_batch(count);
        if (!seconds) {
            state.SkipWithError("not every file was renamed");
            break;
        }
        state.SetIterationTime(*seconds);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The batch (log and progress on) and the bare loop by turns, each turn starting with the other
// one, so that whatever the disk does over the run weighs on both alike. Its time is the batch's;
// "ratio" is the batch's time over the loop's.
void BM_BatchAgainstBareLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    VTLogger::sharedLogger().setEnabled(true);
    double bare = 0, batch = 0;
    int turn = 0;
    for (auto _ : state) {
        std::optional<double> seconds;
        if (turn++ % 2 == 0) {
            bare += time_bare_loop(count);
            seconds = time_batch(count);
        } else {
            seconds = time_batch(count);
            bare += time_bare_loop(count);
        }
        if (!seconds) {
            state.SkipWithError("not every file was renamed");
            break;
        }
        batch += *seconds;
        state.SetIterationTime(*seconds);
    }
    if (bare > 0) {
        state.counters["ratio"] = batch / bare;
        state.counters["bare_ms"] = 1000 * bare / double(turn);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_BareRenameLoop)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Second argument: whether the rename log is written.
BENCHMARK(BM_RenameBatch)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_BatchAgainstBareLoop)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// Keeps each run's time for the summary at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations <= 0)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            seconds[name] = run.real_accumulated_time / double(run.iterations);
            if (const auto it = run.counters.find("ratio"); it != run.counters.end())
                ratios[name] = it->second.value;
        }
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> ratios;
};

// The batch of 100,000 files with the log and progress on, against the bare loop's time.
constexpr double kBatchGoal = 1.15;

} // namespace

int main(int argc, char** argv) {
    // A private home, so the bench never touches the user's settings, statistics or log.
    QTemporaryDir home(QStringLiteral("/tmp/vantler-bench-home-XXXXXX"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/.local/state")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "default.info=false");
    VTLogger::sharedLogger().startup();
    ::benchmark::Initialize(&argc, argv);
    Reporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    ::benchmark::Shutdown();

    std::printf("\n");
    if (const auto turns = reporter.ratios.find("BM_BatchAgainstBareLoop/100000");
        turns != reporter.ratios.end())
        std::printf("100,000-file batch, log and progress on, by turns with the bare rename(2) "
                    "loop: %.3fx its time; goal at most %.2fx: %s\n",
                    turns->second, kBatchGoal, turns->second <= kBatchGoal ? "met" : "NOT MET");
    const auto bare = reporter.seconds.find("BM_BareRenameLoop/100000");
    for (const char* logged : {"1", "0"}) {
        const auto batch = reporter.seconds.find(std::string("BM_RenameBatch/100000/") + logged);
        if (bare == reporter.seconds.end() || batch == reporter.seconds.end())
            continue;
        const double ratio = batch->second / bare->second;
        if (std::string(logged) == "1")
            std::printf("the same, its runs after the bare loop's runs: %.3fx the loop's time\n",
                        ratio);
        else
            std::printf("the same with the log off, after the bare loop's runs: %.3fx\n", ratio);
    }
    return 0;
}
