// The presets file is rewritten whole after every change, at every keystroke in an action
// editor: how long one save and one load take for trees of growing size, and how long the load at
// start takes when a spreadsheet preset keeps many pairs (one large object in the file).
#include "app/lib/constants.h"
#include "app/models/builtin_vantlerlets.h"
#include "app/models/vantler_actions/spreadsheet_action.h"
#include "app/models/vantlerlet_item.h"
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

// A presets file of one spreadsheet preset with `pairs` pairs of names.
QByteArray spreadsheet_document_of(int pairs) {
    QVariantMap map;
    for (int i = 0; i < pairs; ++i)
        map.insert(QStringLiteral("IMG_%1.jpg").arg(i, 7, 10, QLatin1Char('0')),
                   QStringLiteral("Holiday %1.jpg").arg(i));
    auto action = std::make_shared<SpreadsheetAction>();
    action->set_pairs(map);
    return *VantlerletPersistenceStore::vantlerlets_to_json(
        {VantlerletItem::create(QStringLiteral("Sheet"), {action})});
}

void BM_LoadSpreadsheetPairs(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray document = spreadsheet_document_of(static_cast<int>(state.range(0)));
    write(dir.filePath("Vantlerlets.vantlerlets"), document);
    for (auto _ : state) {
        VantlerletPersistenceStore store(dir.path());
        store.initialize();
        benchmark::DoNotOptimize(store.root_vantlerlet_group()->number_of_vantlerlets());
    }
    state.counters["pairs"] = static_cast<double>(state.range(0));
    state.counters["MB"] = static_cast<double>(document.size()) / 1e6;
}

} // namespace

BENCHMARK(BM_LoadSpreadsheetPairs)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Save)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
