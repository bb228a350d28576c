/*
 * Picks the object that answers for the loaded files anew at each call: the installed one, else
 * the default, else a built-in one with no files. The release stores pair with the acquire loads,
 * so a thread that sees a pointer also sees the object behind it as it was when stored.
 */
#include "app/core/loaded_files.h"

#include <atomic>

namespace {

// The answer before any is installed or made the default: no file is loaded.
class NoLoadedFiles : public LoadedFiles {
public:
    quint64 loaded_file_count() override { return 0; }
    std::optional<QVariantMap> metadata_for_file_at_path(const QString&) override {
        return std::nullopt;
    }
    void set_metadata_for_file_at_path(const QString&, const QVariantMap&) override {}
};

std::atomic<LoadedFiles*> g_installed{nullptr};
std::atomic<LoadedFiles*> g_default{nullptr};

} // namespace

LoadedFiles& LoadedFiles::current() {
    if (LoadedFiles* installed = g_installed.load(std::memory_order_acquire))
        return *installed;
    if (LoadedFiles* fallback = g_default.load(std::memory_order_acquire))
        return *fallback;
    // Allocated once and never deleted, so the reference stays valid during static destruction at
    // exit.
    static NoLoadedFiles* const none = new NoLoadedFiles;
    return *none;
}

void LoadedFiles::set_current(LoadedFiles* files) {
    g_installed.store(files, std::memory_order_release);
}

void LoadedFiles::set_default(LoadedFiles* files) {
    g_default.store(files, std::memory_order_release);
}
