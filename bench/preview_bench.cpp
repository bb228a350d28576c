// Names through the preview chain: find and replace (plain), a regular expression with a
// template, convert case, numbers (3 digits, after) and set extension, on generated names.
#include "bench_chains.h"

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// "IMG_0001 Holiday.JPG" style names: mixed case, spaces, several extensions.
std::vector<QString> generate_paths(size_t count) {
    static const char* const prefixes[] = {"IMG", "DSC", "Scan", "photo", "Vid", "DOC"};
    static const char* const words[] = {"Holiday", "beach Trip",   "Family", "NEW year",
                                        "garden",  "Office Party", "summer", "Wedding day"};
    static const char* const exts[] = {"JPG", "jpeg", "png", "MOV", "pdf", "Heic"};
    std::mt19937 rng(42);
    std::vector<QString> out;
    out.reserve(count);
    // A folder that does not exist: the folder test of set extension costs one failing stat.
    const QString folder = QStringLiteral("/nonexistent-vantler-bench/Pictures/");
    for (size_t i = 0; i < count; ++i) {
        out.push_back(folder + QString::fromLatin1(prefixes[rng() % 6]) + u'_' +
                      QStringLiteral("%1").arg(rng() % 10000, 4, 10, QChar(u'0')) + u' ' +
                      QString::fromLatin1(words[rng() % 8]) + u'.' +
                      QString::fromLatin1(exts[rng() % 6]));
    }
    return out;
}

VantlerList make_transforms() {
    return bench_chains::five_action_transforms();
}

std::unique_ptr<ChainVantler> make_chain() {
    return bench_chains::five_action_chain();
}

void BM_PreviewChain(benchmark::State& state) {
    const auto paths = generate_paths(static_cast<size_t>(state.range(0)));
    const auto chain = make_chain();
    for (auto _ : state) {
        for (size_t i = 0; i < paths.size(); ++i) {
            QString name = chain->stringByRenamingItemAtPath(paths[i], i);
            benchmark::DoNotOptimize(name);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.counters["names/s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                       static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewChain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One transform of the chain alone (0 find, 1 regular expression, 2 case, 3 numbers, 4 extension).
void BM_OneTransform(benchmark::State& state) {
    const auto paths = generate_paths(100000);
    const auto transforms = make_transforms();
    const auto& t = transforms.at(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (size_t i = 0; i < paths.size(); ++i) {
            QString name = t->stringByRenamingItemAtPath(paths[i], i);
            benchmark::DoNotOptimize(name);
        }
    }
    state.counters["names/s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                       static_cast<double>(paths.size()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneTransform)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Building the chain from its actions (once per edit).
void BM_BuildChain(benchmark::State& state) {
    for (auto _ : state) {
        auto chain = make_chain();
        benchmark::DoNotOptimize(chain);
    }
}
BENCHMARK(BM_BuildChain)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
