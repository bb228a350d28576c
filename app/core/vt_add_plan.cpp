#include "app/core/vt_add_plan.h"

#include "app/core/vt_folder_scanner.h"
#include "app/lib/logging.h"
#include "platform/mount_table.h"
#include "platform/path_bytes.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <cerrno>

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_volumes_mutex;
std::optional<QStringList> g_volumes_for_testing;

bool same_item(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::lstat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::lstat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Linux file systems keep the bytes a name was given, so a path is brought to its composed form
// only when that form names the very same item; duplicates are still found by composed form.
QString stored_path_for(const QString& path, const QString& nfc) {
    if (nfc == path)
        return path;
    return same_item(nfc, path) ? nfc : path;
}

// Whether nothing is at `path` (an item the add cannot read otherwise is still taken, as before).
bool nothing_at(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

// The loaded records by their keys, in composed form (the first of repeated ones).
std::unordered_map<QString, VTFileWrapperPtr> loaded_keys(const VTAddSnapshot& snapshot) {
    std::unordered_map<QString, VTFileWrapperPtr> loaded;
    loaded.reserve(snapshot.loaded_records.size());
    for (const VTFileWrapperPtr& record : snapshot.loaded_records)
        loaded.emplace(record->filePath().normalized(QString::NormalizationForm_C), record);
    return loaded;
}

} // namespace

// Asking every mounted file system (as a list of volumes with their sizes does) waits on any one
// of them that is stuck, anywhere: the mount table asks none.
QStringList mountedVolumePaths() {
    {
        std::lock_guard lock(g_volumes_mutex);
        if (g_volumes_for_testing)
            return *g_volumes_for_testing;
    }
    QStringList roots;
    for (const QString& point : platform::mount_points())
        roots.append(QDir::cleanPath(point));
    return roots;
}

void setMountedVolumePathsForTesting(std::optional<QStringList> paths) {
    std::lock_guard lock(g_volumes_mutex);
    g_volumes_for_testing = std::move(paths);
}

VTAddRequest addRequestForURLs(const QList<QUrl>& urls) {
    VTAddRequest request;
    QStringList& paths = request.paths;
    std::vector<VTSkippedItem>& skipped = request.skipped;
    paths.reserve(urls.size());
    for (const QUrl& url : urls) {
        // A name of other bytes than UTF-8 would come out of its URL as another name (its bytes
        // turned into U+FFFD), maybe that of another item beside it.
        if (url.isLocalFile() && !platform::is_file_url_of_this_machine(url)) {
            // A file on another computer, named by its host: never taken for the file of the
            // same path here.
            const QString shown = url.toDisplayString();
            qCWarning(lcFiles, "File %s is on another computer, skipping", qPrintable(shown));
            skipped.push_back({shown, VTSkippedItem::Reason::other_computer, url.host()});
        } else if (const std::optional<QString> path = platform::utf8_local_path(url)) {
            paths.append(*path);
        } else if (url.isLocalFile()) {
            const QString shown = platform::shown_bytes(platform::local_path_bytes(url));
            qCWarning(lcFiles, "File %s has a name that is not valid UTF-8, skipping",
                      qPrintable(shown));
            skipped.push_back({shown, VTSkippedItem::Reason::not_utf8});
        }
    }
    return request;
}

VTAddPlan planAdd(const QStringList& given, int single_folder_mode,
                  std::vector<VTSkippedItem> skipped, const VTAddSnapshot& snapshot,
                  VTAddListener* listener) {
    VTAddPlan plan;
    plan.generation = snapshot.generation;
    plan.moves = snapshot.moves;
    VTAddListener* const delegate = listener;
    if (given.isEmpty()) {
        plan.given_empty = true;
        plan.skipped = std::move(skipped);
        return plan;
    }

    QStringList paths;
    paths.reserve(given.size());
    for (const QString& p : given)
        paths.append(p.size() > 1 ? QDir::cleanPath(p) : p);

    // Disks are known from the mount table; the file systems of the items are asked once
    // each, all at once, and waited for within a bound.
    const QStringList volume_list = mountedVolumePaths();
    const QSet<QString> volumes(volume_list.begin(), volume_list.end());
    platform::FileSystemAnswers answers(volume_list);
    answers.ask(paths);

    if (paths.size() == 1 && single_folder_mode != VTSingleFolderAddFolderOnly &&
        answers.answers(paths.first()) && QKFileWrapper::isDirectoryAtPath(paths.first())) {
        const QUrl folder = QUrl::fromLocalFile(paths.first());
        if (delegate) {
            delegate->willAddPermanentNewFile(folder);
            delegate->willAccess(folder, true);
        }
        VTFolderScan scan = VTFolderScanner::scanFolder(
            paths.first(), single_folder_mode == VTSingleFolderAddContentRecursively);
        if (delegate)
            delegate->willStopAccessing(folder, true);
        paths = std::move(scan.paths);
        for (const QString& name : scan.not_utf8)
            skipped.push_back({name, VTSkippedItem::Reason::not_utf8});
        for (const QString& folder_path : scan.not_responding)
            skipped.push_back({folder_path, VTSkippedItem::Reason::not_responding});
        for (const auto& [folder_path, reason] : scan.unreadable)
            skipped.push_back({folder_path, VTSkippedItem::Reason::unreadable, reason});
        plan.expanded = true;
    }
    plan.offered = paths.size();
    // Told while the disk is read, so that progress shows as it goes.
    if (delegate) {
        delegate->willScanFilesToAdd();
        delegate->willAddFiles(static_cast<unsigned long>(plan.offered));
    }

    const std::unordered_map<QString, VTFileWrapperPtr> loaded = loaded_keys(snapshot);
    plan.records.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        const QString nfc = path.normalized(QString::NormalizationForm_C);
        if (delegate)
            delegate->willAddFile();
        if (volumes.contains(path) || volumes.contains(nfc)) {
            plan.skipped_disk = true;
            continue;
        }
        // What a folder's scan listed was there a moment ago, on a file system that answered.
        if (!plan.expanded) {
            if (!answers.answers(path)) {
                qCWarning(lcFiles, "The file system of %s does not answer, skipping",
                          qPrintable(path));
                skipped.push_back({path, VTSkippedItem::Reason::not_responding});
                continue;
            }
            // The paths given are text already (a name that is not UTF-8 was left out before):
            // one with U+FFFD in it is a valid name like any other.
            if (nothing_at(path)) {
                qCWarning(lcFiles, "File %s does not exist, skipping", qPrintable(path));
                skipped.push_back({path, VTSkippedItem::Reason::missing});
                continue;
            }
        }
        VTFileWrapperPtr record = VTFileWrapper::fileWrapperWithPath(stored_path_for(path, nfc));
        if (const auto it = loaded.find(nfc); it != loaded.end()) {
            const qsizetype slash = nfc.lastIndexOf(QLatin1Char('/'));
            qCInfo(lcFiles, "File %s already loaded, skipping", qPrintable(nfc.mid(slash + 1)));
            // Kept aside with the record it is loaded as, in case that one leaves the list
            // before the plan is applied.
            if (plan.loaded_as.empty())
                plan.loaded_as.resize(plan.records.size());
            plan.loaded_as.push_back(it->second ? it->second : record);
        } else if (!plan.loaded_as.empty()) {
            plan.loaded_as.push_back(nullptr);
        }
        plan.records.push_back(std::move(record));
    }
    plan.skipped = std::move(skipped);
    return plan;
}
