// The presets file is rewritten whole after every change, at every keystroke in an action
// editor: how long one save and one load take for trees of growing size.
#include "app/lib/constants.h"
#include "app/models/builtin_vantlerlets.h"
#include "app/models/vantlerlet_persistence_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A presets file of `groups` copies of the factory set, each in a group of its own.
QByteArray document_of(int groups) {
    QList<VantlerletPtr> entries;
    for (int i = 0; i < groups; ++i)
        entries.append(
            VantlerletGroup::create(QStringLiteral("Set %1").arg(i), BuiltinVantlerlets().all()));
    return *VantlerletPersistenceStore::vantlerlets_to_json(entries);
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

void BM_Save(benchmark::State& state) {
    QTemporaryDir dir;
    write(dir.filePath("Vantlerlets.vantlerlets"), document_of(static_cast<int>(state.range(0))));
    VantlerletPersistenceStore store(dir.path());
    store.initialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.save_now()); // one whole write of the file
    state.counters["presets"] = static_cast<double>(state.range(0) * 15);
}

void BM_Load(benchmark::State& state) {
    QTemporaryDir dir;
    write(dir.filePath("Vantlerlets.vantlerlets"), document_of(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        VantlerletPersistenceStore store(dir.path());
        store.initialize();
        benchmark::DoNotOptimize(store.root_vantlerlet_group()->number_of_vantlerlets());
    }
    state.counters["presets"] = static_cast<double>(state.range(0) * 15);
}

} // namespace

BENCHMARK(BM_Save)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
