// Reading file facts through the toolkit's file wrapper, as the file table does when it shows or
// sorts a column: each answer is a fresh look at the disk.
#include "qk_bytes_value_transformer.h"
#include "qk_file_wrapper.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Built before the timed loop, so making the files is not measured. The wrappers point into `dir`,
// which deletes the folder when the fixture goes.
struct Fixture {
    QTemporaryDir dir;
    std::vector<std::shared_ptr<QKFileWrapper>> files;
    explicit Fixture(int count) {
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("file %1.dat").arg(i));
            QFile f(path);
            // Sizes are spread out of list order: file 1 gets 7919 bytes, file 7 gets 55433 %
            // 50000 = 5433, file 0 none.
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray((i * 7919) % 50000, 'x'));
            files.push_back(QKFileWrapper::fileWrapperWithPath(path));
        }
    }
};

void BM_SizeTextOfEveryRow(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    for (auto _ : state) {
        for (const auto& f : fixture.files)
            benchmark::DoNotOptimize(f->fileSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SizeTextOfEveryRow)->Arg(1000)->Arg(10000);

void BM_SortBySize(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    for (auto _ : state) {
        // Sorts a fresh copy each round; sorting the fixture's own list would hand every later
        // round sorted input.
        auto files = fixture.files;
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            // Both sizes are asked for at each comparison, so the cost grows with comparisons, not
            // files.
            return a->fileSizeBytes() < b->fileSizeBytes();
        });
        benchmark::DoNotOptimize(files.data());
    }
}
BENCHMARK(BM_SortBySize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ByteCountText(benchmark::State& state) {
    QKBytesValueTransformer t;
    quint64 n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.textForByteCount(n));
        // Runs 1, 4, 13, 40 and on through all magnitudes; unsigned overflow wraps, so the loop
        // can go on indefinitely.
        n = n * 3 + 1;
    }
}
BENCHMARK(BM_ByteCountText);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
