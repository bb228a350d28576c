/*
 * Measures the most heap a step holds and makes damaged inputs out of valid samples, with two
 * small file helpers beside them. A HeapPeak zeroes the shared counters and arms the allocator
 * hooks, which keep a running sum until it is destroyed; peak() reads the highest sum. The
 * counters belong to the whole process, so only one HeapPeak may live at a time and allocations of
 * other threads count as well. Mutator draws from its own seeded generator, so an input depends on
 * the seed and on all calls before it.
 */
#include "robustness/hostile_input.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator interface (GCC installs no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#define VANTLER_HEAP_HOOKS 1
#endif

namespace hostile {

namespace {

std::atomic<bool> g_armed{false};
std::atomic<qint64> g_current{0};
std::atomic<qint64> g_peak{0};

#ifdef VANTLER_HEAP_HOOKS
// Runs inside the allocator, so it must not allocate; it touches nothing but atomics.
void on_malloc(const volatile void*, size_t size) {
    if (!g_armed.load(std::memory_order_relaxed))
        return;
    // fetch_add() returns the sum from before: with 100 bytes held, a request for 50 returns 100
    // and `now` is 150.
    const qint64 now = g_current.fetch_add(qint64(size), std::memory_order_relaxed) + qint64(size);
    qint64 peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange loads the current peak again, so the loop ends once this thread has stored
    // its value or another has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// Blocks taken before arming are subtracted too, so the sum can go below zero. Freeing 1000 old
// bytes and taking 300 leaves -700 and a peak of 0: only growth beyond the start counts.
void on_free(const volatile void* p) {
    if (!p || !g_armed.load(std::memory_order_relaxed))
        return;
    g_current.fetch_sub(qint64(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

const bool g_hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
#else
const bool g_hooks_installed = false;
#endif

} // namespace

HeapPeak::HeapPeak() {
    g_current = 0;
    g_peak = 0;
    // Armed last, so no allocation is counted before both counters are zero.
    g_armed = true;
}

HeapPeak::~HeapPeak() {
    g_armed = false;
}

std::optional<qint64> HeapPeak::peak() const {
    if (!g_hooks_installed)
        return std::nullopt;
    return g_peak.load();
}

QByteArray Mutator::mutate(const QByteArray& sample) {
    static const quint32 kLarge[] = {0xFFFFFFF0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                     0x00010000u, 0u,          1u};
    static const char kBoundary[] = {'\x00', '\xFF', '\x7F', '\x80', '\x01'};
    QByteArray b = sample;
    const int edits = 1 + int(below(4));
    // Each edit works on the result of the one before, so the size is read again every time. An
    // empty array gives position 0, and the cases that overwrite bytes then do nothing.
    for (int e = 0; e < edits; ++e) {
        const quint32 size = quint32(b.size());
        const quint32 at = below(std::max<quint32>(size, 1));
        switch (below(8)) {
        case 0:
            if (size)
                b[at] = char(b[at] ^ char(1 << below(8)));
            break;
        case 1:
            if (size)
                b[at] = kBoundary[below(sizeof kBoundary)];
            break;
        case 2:
            if (size >= 4) {
                const quint32 v = kLarge[below(sizeof kLarge / sizeof *kLarge)];
                // Leaves room for four bytes: with 10 bytes, below(7) gives 0 to 6, and 6 fills
                // bytes 6 to 9. The number is written with its highest byte first.
                const quint32 p = below(size - 3);
                for (int i = 0; i < 4; ++i)
                    b[p + i] = char(v >> (24 - 8 * i));
            }
            break;
        case 3:
            b.truncate(at);
            break;
        case 4:
            b.remove(at, 1 + below(16));
            break;
        case 5:
            b.insert(at, b.mid(below(std::max<quint32>(size, 1)), 1 + below(64)));
            break;
        case 6: {
            QByteArray noise(1 + below(8), Qt::Uninitialized);
            for (char& c : noise)
                c = char(below(256));
            b.insert(at, noise);
            break;
        }
        default:
            if (size)
                b[at] = kBoundary[below(sizeof kBoundary)];
            if (size > at + 1)
                b[at + 1] = kBoundary[below(sizeof kBoundary)];
            break;
        }
    }
    return b;
}

bool make_fifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A failed assertion marks the test as failed but leaves only this function; the caller goes on.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace hostile
