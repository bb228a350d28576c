// A rename batch of many files in one folder through the system technique, with collision checks,
// the rename log, undo registration and progress reporting, against a bare loop of rename(2) over
// the same number of files. Each run renames a fresh folder under /tmp.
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

void BM_BareRenameLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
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
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RenameBatch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    VTLogger::sharedLogger().setEnabled(state.range(1) != 0);
    RenameController& controller = RenameController::instance();
    for (auto _ : state) {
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
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        state.SetIterationTime(seconds);
        UndoManager::undo_manager().remove_all_actions();
        if (QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("g")).size() != count)
            state.SkipWithError("not every file was renamed");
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
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
