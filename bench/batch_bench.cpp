// A rename batch of many files in one folder through the system technique, with collision checks,
// the rename log, undo registration and progress reporting, against a bare loop of rename(2) over
// the same files, by turns. The run ends with the batch's time over the loop's against the goal.
#include "app/controllers/rename_controller.h"
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_logger.h"
#include "app/lib/undo_manager.h"
#include "platform/undo_manager.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// The folder's files carry one of two sets of names; every pass, the bare loop's or the
// batch's, moves all of them from the set they have to the other one. Both sides thus rename
// the same files in the same folder, whose size and cached state they share, and no pass pays
// for making or removing files. Plain: "f…" and "g…". Shifted: "n…" numbered from 0 or from 1,
// so that each file takes the name of the next one (from 0) or of the one before it (from 1):
// every name the batch gives is one it takes away, and the batch runs from the free end.
bool g_shifted = false;

QString file_name(int set, int i) {
    if (g_shifted)
        return QStringLiteral("n%1.dat").arg(i + set, 6, 10, QLatin1Char('0'));
    return QStringLiteral("%1%2.dat")
        .arg(QLatin1Char(set == 0 ? 'f' : 'g'))
        .arg(i, 6, 10, QLatin1Char('0'));
}

void make_files(const QString& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const int fd =
            ::open(QFile::encodeName(folder + QLatin1Char('/') + file_name(0, i)).constData(),
                   O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Cpu {
    double user = 0, system = 0;
    double total() const { return user + system; }
    Cpu operator-(const Cpu& o) const { return {user - o.user, system - o.system}; }
};

Cpu cpu_seconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

struct Pass {
    double seconds = 0;
    Cpu process_cpu; // every thread of the program, over the pass
    Cpu thread_cpu;  // the thread that renames
    bool complete = false;
};

// A bare loop of rename(2) over the folder's files. It renames them in the order the batch
// does (the last path first, or for a shift towards lower numbers from the free end, the
// first), so that both walk the folder alike, and off the main thread.
Pass bare_pass(const QString& folder, int count, int from_set) {
    std::vector<QByteArray> from, to;
    from.reserve(count);
    to.reserve(count);
    const bool ascending = g_shifted && from_set == 1;
    for (int n = count; n-- > 0;) {
        const int i = ascending ? count - 1 - n : n;
        from.push_back(QFile::encodeName(folder + QLatin1Char('/') + file_name(from_set, i)));
        to.push_back(QFile::encodeName(folder + QLatin1Char('/') + file_name(1 - from_set, i)));
    }
    Pass pass;
    // On a thread of its own, started for the pass, as the batch's is.
    std::thread worker([&] {
        const Cpu process_cpu = cpu_seconds(RUSAGE_SELF);
        const Cpu thread_cpu = cpu_seconds(RUSAGE_THREAD);
        const auto start = std::chrono::steady_clock::now();
        int renamed = 0;
        for (int i = 0; i < count; ++i)
            renamed += ::rename(from[i].constData(), to[i].constData()) == 0;
        pass.seconds = seconds_since(start);
        pass.thread_cpu = cpu_seconds(RUSAGE_THREAD) - thread_cpu;
        pass.process_cpu = cpu_seconds(RUSAGE_SELF) - process_cpu;
        pass.complete = renamed == count;
    });
    worker.join();
    return pass;
}

// The program's batch over the folder's files (collision checks, log, undo registration,
// progress), off the main thread, which idles in its event loop and serves the batch's
// hand-offs, as in the program. The records are made before the clock starts.
Pass batch_pass(const QString& folder, int count, int from_set) {
    RenameController& controller = RenameController::instance();
    std::vector<VTFileWrapperPtr> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto record =
            VTFileWrapper::fileWrapperWithPath(folder + QLatin1Char('/') + file_name(from_set, i));
        record->setDestinationName(file_name(1 - from_set, i));
        files.push_back(std::move(record));
    }
    Pass pass;
    QEventLoop loop;
    std::thread worker([&] {
        const Cpu process_cpu = cpu_seconds(RUSAGE_SELF);
        const Cpu thread_cpu = cpu_seconds(RUSAGE_THREAD);
        const auto start = std::chrono::steady_clock::now();
        controller.rename_files_with_collision_warning(files, controller.preview().vantler());
        pass.seconds = seconds_since(start);
        pass.thread_cpu = cpu_seconds(RUSAGE_THREAD) - thread_cpu;
        pass.process_cpu = cpu_seconds(RUSAGE_SELF) - process_cpu;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    UndoManager::undo_manager().remove_all_actions();
    int i = 0;
    pass.complete = std::all_of(files.cbegin(), files.cend(), [&](const VTFileWrapperPtr& f) {
        return f->name() == file_name(1 - from_set, i++);
    });
    return pass;
}

// Each iteration is one round: a bare pass and a batch pass, the first of them taking turns,
// so that whatever the machine does over the run weighs on both sides alike. The time is the
// batch's; "ratio" is the batch's total time over the loop's, "ratio_median" the middle of the
// rounds' ratios and "ratio_error" the standard error of their mean, which says whether the
// rounds were enough for the margin to the goal. The CPU counters are per pass: over all the
// program's threads ("batch_cpu_ms"), and the renaming thread's own in user and system time
// ("batch_user_ms", "batch_sys_ms", "bare_user_ms", "bare_sys_ms"); the table's CPU column is
// the main thread's whole round, making the records included.
void BM_BatchAgainstBareLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    VTLogger::sharedLogger().setEnabled(state.range(1) != 0);
    g_shifted = state.range(2) != 0;
    QTemporaryDir dir(QStringLiteral("/tmp/vantler-bench-XXXXXX"));
    make_files(dir.path(), count);
    // One round unmeasured: the logger's thread starts, the folder's blocks settle.
    bare_pass(dir.path(), count, 0);
    batch_pass(dir.path(), count, 1);
    int set = 0;
    std::vector<double> ratios;
    double bare = 0, batch = 0, batch_cpu = 0;
    Cpu bare_cpu, batch_thread_cpu;
    for (auto _ : state) {
        const bool bare_first = ratios.size() % 2 == 0;
        Pass first =
            bare_first ? bare_pass(dir.path(), count, set) : batch_pass(dir.path(), count, set);
        set = 1 - set;
        Pass second =
            bare_first ? batch_pass(dir.path(), count, set) : bare_pass(dir.path(), count, set);
        set = 1 - set;
        const Pass& loop = bare_first ? first : second;
        const Pass& program = bare_first ? second : first;
        if (!loop.complete || !program.complete) {
            state.SkipWithError("not every file was renamed");
            break;
        }
        bare += loop.seconds;
        bare_cpu.user += loop.thread_cpu.user;
        bare_cpu.system += loop.thread_cpu.system;
        batch += program.seconds;
        batch_cpu += program.process_cpu.total();
        batch_thread_cpu.user += program.thread_cpu.user;
        batch_thread_cpu.system += program.thread_cpu.system;
        ratios.push_back(program.seconds / loop.seconds);
        state.SetIterationTime(program.seconds);
    }
    if (ratios.empty())
        return;
    const double rounds = double(ratios.size());
    double mean = 0;
    for (const double r : ratios)
        mean += r / rounds;
    double variance = 0;
    for (const double r : ratios)
        variance += (r - mean) * (r - mean) / std::max(1.0, rounds - 1);
    std::sort(ratios.begin(), ratios.end());
    const std::size_t mid = ratios.size() / 2;
    state.counters["ratio"] = batch / bare;
    state.counters["ratio_median"] =
        ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
    state.counters["ratio_error"] = std::sqrt(variance / rounds);
    state.counters["bare_ms"] = 1000 * bare / rounds;
    state.counters["bare_user_ms"] = 1000 * bare_cpu.user / rounds;
    state.counters["bare_sys_ms"] = 1000 * bare_cpu.system / rounds;
    state.counters["batch_cpu_ms"] = 1000 * batch_cpu / rounds;
    state.counters["batch_user_ms"] = 1000 * batch_thread_cpu.user / rounds;
    state.counters["batch_sys_ms"] = 1000 * batch_thread_cpu.system / rounds;
    state.SetItemsProcessed(state.iterations() * count);
}

// Second argument: whether the rename log is written; third: whether the batch is a shift.
BENCHMARK(BM_BatchAgainstBareLoop)
    ->Args({10000, 1, 0})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 1})
    ->ArgNames({"files", "log", "shifted"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(16);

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
            for (const char* counter : {"ratio", "ratio_median", "ratio_error"})
                if (const auto it = run.counters.find(counter); it != run.counters.end())
                    counters[name][counter] = it->second.value;
        }
    }
    std::map<std::string, std::map<std::string, double>> counters;
};

// The batch of 100,000 files with the log, progress and journal on, against the bare loop's
// time.
constexpr double kBatchGoal = 1.10;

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
    double plain_ratio = 0;
    for (const char* args : {"log:1/shifted:0", "log:0/shifted:0", "log:1/shifted:1"}) {
        const auto run =
            reporter.counters.find(std::string("BM_BatchAgainstBareLoop/files:100000/") + args);
        if (run == reporter.counters.end() || !run->second.count("ratio"))
            continue;
        const std::string which = args;
        const double ratio = run->second["ratio"];
        const double error = run->second["ratio_error"];
        std::printf("100,000-file %s batch, log %s, progress and journal on, by turns with the "
                    "bare rename(2) loop on the same files: %.3fx its time (median %.3fx, +/- "
                    "%.3f)",
                    which.find("shifted:1") != std::string::npos ? "shifted" : "plain",
                    which.find("log:1") != std::string::npos ? "on" : "off", ratio,
                    run->second["ratio_median"], error);
        if (which == "log:1/shifted:0") {
            plain_ratio = ratio;
            std::printf("; goal at most %.2fx: %s%s", kBatchGoal,
                        ratio <= kBatchGoal ? "met" : "NOT MET",
                        std::abs(ratio - kBatchGoal) < 2 * error ? " (within the noise)" : "");
        } else if (which == "log:1/shifted:1" && plain_ratio > 0) {
            // A shift costs no more than a plain batch of as many files.
            std::printf("; against the plain batch: %.3fx (%s)", ratio / plain_ratio,
                        ratio <= plain_ratio + 2 * error ? "no more" : "MORE");
        }
        std::printf("\n");
    }
    return 0;
}
