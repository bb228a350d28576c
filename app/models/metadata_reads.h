#pragma once
// Reads of one file's metadata (image properties, audio tags) run on reader threads of their
// own, and whoever asks waits for them at most a bound. The image and audio libraries cannot be
// interrupted, and a damaged file can keep one busy for minutes: a read that overruns goes on
// alone and its result is dropped, so one slow file never holds a preview, a batch or quit.
//
// Asks for the same key while its read runs join that read and wait no longer than its bound.
#include <QString>

#include <any>
#include <chrono>
#include <functional>
#include <optional>

namespace metadata_reads {

// What a caller waits at most for one read. Far above what any sound file takes.
constexpr std::chrono::milliseconds kDefaultTimeBound{8000};

std::chrono::milliseconds time_bound();
// Tests shorten the bound; a zero or negative bound restores the default.
void set_time_bound(std::chrono::milliseconds bound);

// The value `read` gives, or nothing when it threw, or did not end within the bound.
std::optional<std::any> run(const QString& key, std::function<std::any()> read);

template <class T> std::optional<T> run_as(const QString& key, std::function<T()> read) {
    std::optional<std::any> value = run(key, [read = std::move(read)] { return std::any(read()); });
    if (!value)
        return std::nullopt;
    if (T* typed = std::any_cast<T>(&*value))
        return std::move(*typed);
    return std::nullopt;
}

// Reads started and not ended (one that overran counts until it ends).
int reads_running();
// Asks that were given nothing because their read overran the bound, since the program started.
int overruns();

} // namespace metadata_reads
