#pragma once
// What the robustness tests share: the most heap a step held, a seeded mutator of valid
// samples, and one check that a reader survives an input.
#include "support/hang_guard.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace hostile {

// What a reader made of an input: whether it read it, and the error it gave when it did not
// (empty where the reader has no words for it).
struct Outcome {
    bool ok = false;
    QString error;
};

// The most heap a step held at once beyond what was held when it began, as the address
// sanitizer's allocator tells it; nothing in a build without it.
class HeapPeak {
public:
    HeapPeak();
    ~HeapPeak();
    std::optional<qint64> peak() const;
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;
};

// Far above what a reader needs for the few kilobytes given to it here, far below what a
// length or count taken on trust would ask for.
constexpr qint64 kHeapBound = 64LL * 1024 * 1024;

// Changes a sample the way damage and hostile edits do: flipped bits, boundary bytes, large
// 32-bit numbers over lengths and offsets, cut, dropped, repeated and inserted runs. The same
// seed gives the same inputs on every run.
class Mutator {
public:
    explicit Mutator(quint32 seed) : rng_(seed) {}
    QByteArray mutate(const QByteArray& sample);

private:
    quint32 below(quint32 n) {
        return n == 0 ? 0 : std::uniform_int_distribution<quint32>(0, n - 1)(rng_);
    }
    std::mt19937 rng_;
};

// Runs `read` on an input under a hang guard and, in the address sanitizer's build, the heap
// bound; `what` names the input. Other builds cannot measure the heap: there the bound is not
// checked, and the first call says so.
template <class Read> Outcome survive(const std::string& what, Read&& read) {
    HangGuard guard(what);
    HeapPeak heap;
    const Outcome outcome = read();
    if (const auto peak = heap.peak()) {
        EXPECT_LT(*peak, kHeapBound) << what;
    } else {
        static const bool told = [] {
            std::fprintf(stderr, "note: this build cannot measure the heap: the bound on what a "
                                 "read may take is checked only under the address sanitizer\n");
            return true;
        }();
        (void)told;
    }
    return outcome;
}

// A fresh named pipe at `path`; false when it cannot be made.
bool make_fifo(const QString& path);
void write_bytes(const QString& path, const QByteArray& bytes);

} // namespace hostile
