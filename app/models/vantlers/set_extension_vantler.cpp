/*
 * Runs the inherited find and replace on a name part and drops the result when the item is a
 * folder. That question goes to FolderCache, which reads the parent folder and answers from the
 * listing; links, entries of unknown type and folders that could not be listed are settled by
 * isFolder with a status call. Listings are shared between threads and kept as long as the
 * transform, without being refreshed.
 */
#include "app/models/vantlers/set_extension_vantler.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

bool SetExtensionVantler::isFolder(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Folders larger than this are not listed; their items are tested one by one.
constexpr size_t kMaxListedEntries = 200000;

// The flags are looked at before the sets: unlisted first, then empty. In a complete listing, a
// name found in neither set is not a folder, because plain files are not recorded.
struct FolderListing {
    // Nothing can be inside (the folder does not exist or is no folder).
    bool empty = false;
    // The listing could not be made: test every item with its own status call.
    bool unlisted = false;
    // Owns the characters that the views in both sets point to, so it must not change once they
    // are filled.
    std::vector<std::u16string> storage;
    std::unordered_set<std::u16string_view> folders;
    // Entries whose kind the listing does not tell (symbolic links, unknown types).
    std::unordered_set<std::u16string_view> ask;
};

// Never returns null: a failure is told by one of the two flags.
std::shared_ptr<const FolderListing> list_folder(const QString& folder) {
    auto out = std::make_shared<FolderListing>();
    // An item directly under the root, such as "/etc", has an empty parent string, which stands
    // for "/".
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Only these two errors prove that nothing can be inside. Others, such as a denied
        // permission, leave the question open.
        if (errno == ENOENT || errno == ENOTDIR)
            out->empty = true;
        else
            out->unlisted = true;
        return out;
    }
    // On success the stream takes over the descriptor and closedir closes it; on failure it must
    // be closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        out->unlisted = true;
        return out;
    }
    std::vector<std::pair<std::u16string, int>> entries;
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
        // Only kept entries count towards the limit: a folder with 300000 plain files and ten
        // subfolders is still listed.
        if (entries.size() >= kMaxListedEntries) {
            out->unlisted = true;
            break;
        }
        const unsigned char type = e->d_type;
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        const QString name = QFile::decodeName(e->d_name);
        entries.emplace_back(std::u16string(reinterpret_cast<const char16_t*>(name.utf16()),
                                            static_cast<size_t>(name.size())),
                             type);
    }
    ::closedir(dir);
    // A partial listing must not be used, since a folder missing from it would pass for a file.
    if (out->unlisted)
        return out;
    out->storage.reserve(entries.size());
    for (auto& [name, type] : entries)
        out->storage.push_back(std::move(name));
    // The views are taken only after the storage is full. Growing it later could move short
    // strings, whose characters lie inside the string object, and leave views pointing nowhere.
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::u16string_view v(out->storage[i]);
        (entries[i].second == DT_DIR ? out->folders : out->ask).insert(v);
    }
    return out;
}

// Starts at 1, so that the 0 each thread begins with matches no cache. Unlike an address, a number
// is not used again by a later cache.
std::atomic<quint64> g_next_cache_id{1};

} // namespace

class SetExtensionVantler::FolderCache {
public:
    // Splits "/a/b.txt" into the folder "/a" and the name "b.txt". A path without a slash, or
    // ending in one, has no such split and is tested directly.
    bool is_folder(const QString& path) {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0 || slash == path.size() - 1)
            return isFolder(path);
        const QStringView folder = QStringView(path).left(slash);
        const std::u16string_view name(reinterpret_cast<const char16_t*>(path.utf16()) + slash + 1,
                                       static_cast<size_t>(path.size() - slash - 1));
        const FolderListing& listing = listing_for(folder);
        if (listing.unlisted)
            return isFolder(path);
        if (listing.empty)
            return false;
        if (listing.folders.count(name))
            return true;
        if (listing.ask.count(name))
            return isFolder(path);
        return false;
    }

private:
    const FolderListing& listing_for(QStringView folder) {
        // Names usually come folder by folder: remember the last one on each thread.
        thread_local quint64 last_cache = 0;
        // These are shared by all caches used on the thread, hence the check of the id as well as
        // the folder.
        thread_local QString last_folder;
        thread_local std::shared_ptr<const FolderListing> last_listing;
        if (last_cache == id_ && last_listing && QStringView(last_folder) == folder)
            return *last_listing;
        const QString key = folder.toString();
        std::shared_ptr<const FolderListing> listing;
        {
            std::lock_guard lock(mutex_);
            auto it = listings_.find(key);
            if (it != listings_.end())
                listing = it->second;
        }
        if (!listing) {
            // The folder is read without holding the mutex, so a slow disk does not stop other
            // threads. If two threads read the same folder, emplace keeps the first listing and
            // both go on with that one.
            listing = list_folder(key);
            std::lock_guard lock(mutex_);
            listing = listings_.emplace(key, listing).first->second;
        }
        last_cache = id_;
        last_folder = key;
        last_listing = listing;
        return *listing;
    }

    struct QStringHash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    const quint64 id_ = g_next_cache_id.fetch_add(1);
    std::mutex mutex_;
    std::unordered_map<QString, std::shared_ptr<const FolderListing>, QStringHash> listings_;
};

// Constructor and destructor are defined here because unique_ptr needs the complete FolderCache,
// which the header only declares.
SetExtensionVantler::SetExtensionVantler() : folders_(std::make_unique<FolderCache>()) {}
SetExtensionVantler::~SetExtensionVantler() = default;

QString SetExtensionVantler::stringByRenamingString(const QString& part, const QString& path,
                                                    quint64 index) const {
    auto out = renamePart(part, RenameItem(path, index));
    return out ? *out : part;
}

std::optional<QString> SetExtensionVantler::renamePart(QStringView part,
                                                       const RenameItem& item) const {
    auto renamed = SearchReplaceVantler::renamePart(part, item);
    // Only a change needs to know whether the item is a folder.
    if (!renamed || *renamed == part || folders_->is_folder(item.path()))
        return std::nullopt;
    return renamed;
}
