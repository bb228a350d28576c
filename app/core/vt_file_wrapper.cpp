/*
 * Keeps the changing state of one listed item behind that item's own lock, and works out its name,
 * type and link target from the path when asked. Two process-wide counters stand beside the
 * records: one grows when a record moves, the other when previews go stale together, so neither
 * takes a walk over a list to find. The preview is stored raw and converted where the on-disk form
 * is needed. The helpers at the end drop repeated paths and release long lists on a pool thread.
 */
#include "app/core/vt_file_wrapper.h"

#include "platform/file_rename.h"
#include "platform/path_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <unordered_set>

namespace {
std::atomic<quint64> record_moves{0};
// Only compared for equality, so it may wrap.
std::atomic<quint32> stale_marks{0};
} // namespace

quint64 VTFileWrapper::moves() {
    return record_moves.load(std::memory_order_acquire);
}

void VTFileWrapper::setFilePath(const QString& path) {
    // A record given its first path, as it is made, has moved nowhere: counting it would make
    // every add look as if the list had moved under it.
    const bool moving = !filePath().isEmpty();
    QKFileWrapper::setFilePath(path);
    // Counted after the path has changed, so whoever reads the new count also finds the new path.
    // Setting the same path again counts too.
    if (moving)
        record_moves.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard lock(field_lock());
    icon_ = QImage();
}

QString VTFileWrapper::name() const {
    return platform::last_path_component(filePath());
}

std::optional<QString> VTFileWrapper::destinationName() const {
    std::lock_guard lock(field_lock());
    if (!has_destination_name_)
        return std::nullopt;
    return pathComponentFilesystemName(destination_name_);
}

bool VTFileWrapper::keepsItsName() const {
    // Held in a local because the view below points into its characters.
    const QString path = filePath();
    const QStringView name = platform::last_path_component_view(path);
    std::lock_guard lock(field_lock());
    // Writing "/" as ":" swaps one character for one, so different lengths already mean different
    // names.
    if (!has_destination_name_ || destination_name_.size() != name.size())
        return false;
    // The preview as the disk would get it: a "/" is written as ":".
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = destination_name_[i];
        if ((c == QLatin1Char('/') ? QChar(QLatin1Char(':')) : c) != name[i])
            return false;
    }
    return true;
}

std::optional<QString> VTFileWrapper::rawDestinationName() const {
    std::lock_guard lock(field_lock());
    if (!has_destination_name_)
        return std::nullopt;
    return destination_name_;
}

void VTFileWrapper::setDestinationName(const std::optional<QString>& name) {
    std::lock_guard lock(field_lock());
    // An empty preview and no preview both store an empty string; only the flag tells them apart.
    // The stale state is left to setDirty().
    destination_name_ = name.value_or(QString());
    has_destination_name_ = name.has_value();
}

quint32 VTFileWrapper::staleMarks() {
    return stale_marks.load(std::memory_order_acquire);
}

void VTFileWrapper::markEveryPreviewStale() {
    stale_marks.fetch_add(1, std::memory_order_acq_rel);
}

bool VTFileWrapper::dirty() const {
    std::lock_guard lock(field_lock());
    // With fresh_since_ at 4, one markEveryPreviewStale() makes the count 5 and the record stale
    // until setDirty(false) stores 5.
    return dirty_ || fresh_since_ != staleMarks();
}

void VTFileWrapper::setDirty(bool dirty) {
    std::lock_guard lock(field_lock());
    dirty_ = dirty;
    if (!dirty)
        fresh_since_ = staleMarks();
}

QImage VTFileWrapper::icon() const {
    std::lock_guard lock(field_lock());
    return icon_;
}

void VTFileWrapper::setIcon(const QImage& icon) {
    std::lock_guard lock(field_lock());
    icon_ = icon;
}

bool VTFileWrapper::hasIcon() const {
    std::lock_guard lock(field_lock());
    return !icon_.isNull();
}

std::optional<QVariantMap> VTFileWrapper::metadata() const {
    std::lock_guard lock(field_lock());
    return metadata_;
}

void VTFileWrapper::setMetadata(const std::optional<QVariantMap>& metadata) {
    std::lock_guard lock(field_lock());
    metadata_ = metadata;
}

QString VTFileWrapper::kind() const {
    static const QMimeDatabase db;
    // The default match may read the file's contents when the name does not settle the type, so
    // this can touch the disk.
    const QMimeType type = db.mimeTypeForFile(filePath());
    return type.isValid() ? type.comment() : QString();
}

QString VTFileWrapper::symbolicLinkDestination() const {
    const QString own = filePath();
    if (!isSymbolicLink())
        return own;
    const QByteArray encoded = QFile::encodeName(own);
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(encoded.constData(), buffer.data(), buffer.size());
    // readlink() cuts a long target without an error, so a full buffer of 4096 bytes counts as
    // unreadable; 4095 is the longest accepted.
    if (n < 0 || n >= buffer.size())
        return own;
    buffer.truncate(n);
    return QFile::decodeName(buffer);
}

// Decided by the extension alone: well-known whole names such as "README" do not count.
bool VTFileWrapper::isTextFile() const {
    static const QMimeDatabase db;
    const QString name = platform::last_path_component(filePath());
    const QStringView extension = platform::extension_view(name);
    if (extension.isEmpty())
        return false;
    // "notes.txt" is asked about as "x.txt", so the rest of the name has no say; types derived
    // from text/plain count as well.
    return db
        .mimeTypeForFile(QStringLiteral("x.") + extension.toString(), QMimeDatabase::MatchExtension)
        .inherits(QStringLiteral("text/plain"));
}

QVariant VTFileWrapper::valueForKey(const QString& key) const {
    if (key == QLatin1String("name"))
        return name();
    if (key == QLatin1String("destinationName")) {
        const auto d = destinationName();
        return d ? QVariant(*d) : QVariant();
    }
    if (key == QLatin1String("path"))
        return dirName();
    if (key == QLatin1String("kind"))
        return kind();
    if (key == QLatin1String("icon"))
        return icon();
    return QKFileWrapper::valueForKey(key);
}

QString pathComponentFilesystemName(const QString& component) {
    return platform::filesystem_name_from_display(component);
}

// Equal records are records with equal locations, so one pass over a set of seen paths keeps
// exactly the first of each group, in order, without the square cost of pairwise searching.
void removeDuplicates(std::vector<VTFileWrapperPtr>& list) {
    std::unordered_set<QString> seen;
    seen.reserve(list.size());
    std::vector<VTFileWrapperPtr> kept;
    kept.reserve(list.size());
    for (auto& record : list) {
        // Paths a, b, a keep the first two records. Each kept pointer is moved out, leaving a null
        // in the old list until it is replaced below.
        if (seen.insert(record->filePath()).second)
            kept.push_back(std::move(record));
    }
    list = std::move(kept);
}

void let_go_elsewhere(std::vector<VTFileWrapperPtr> records) {
    if (records.size() < 4096)
        return;
    // The pool's task must be copyable; sharing one vector means a copy of the task never copies
    // the records' pointers.
    auto held = std::make_shared<std::vector<VTFileWrapperPtr>>(std::move(records));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
