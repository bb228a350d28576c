#pragma once
// The record of one loaded file or folder: its path, its previewed new name, a stale flag, its
// thumbnail and the per-file tag cache. Records are shared (the list, the selection, undo steps,
// batches and icon loads hold them), so they live in std::shared_ptr and guard their own fields.
//
// Names are shown as they are on disk (a component may hold ":" but never "/"); a "/" in a new
// name is written, and so shown beforehand, as ":".
#include "qk_file_wrapper.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class VTFileWrapper : public QKFileWrapper {
public:
    static std::shared_ptr<VTFileWrapper> fileWrapperWithPath(const QString& path) {
        return QKFileWrapper::fileWrapperWithPath<VTFileWrapper>(path);
    }
    VTFileWrapper() = default;
    explicit VTFileWrapper(const QString& path) : QKFileWrapper(path) {}

    // The record now stands for `path`; its thumbnail is dropped, everything else stays.
    void setFilePath(const QString& path) override;
    // How many times any record has been moved to another path so far. A list that compares it
    // before and after some work knows whether a record may now stand on a path it saw free.
    static quint64 moves();
    // The folder that holds the item.
    QString path() const { return dirName(); }

    // The last path component, as on disk.
    QString name() const;

    // The previewed new name, as the disk will get it (a "/" the transform gave as ":"); stored
    // exactly as the transform returned it; none until first computed.
    std::optional<QString> destinationName() const;
    // The stored preview, unconverted.
    std::optional<QString> rawDestinationName() const;
    void setDestinationName(const std::optional<QString>& name);

    // Whether the preview leaves the name as it is (false while there is none): what
    // destinationName() == name() says, without making either string.
    bool keepsItsName() const;

    // Stale: marked so, or computed before the last markEveryPreviewStale().
    bool dirty() const;
    void setDirty(bool dirty);
    void markAsDirty() { setDirty(true); }
    // Makes the preview of every record stale at once, as marking each would: a chain edit or a
    // sort of a long list must not walk it on the main thread.
    static void markEveryPreviewStale();

    // The thumbnail; a null image while none has been made.
    QImage icon() const;
    void setIcon(const QImage& icon);
    bool hasIcon() const;

    // The per-file cache of tag values read by the image and music tokens; none until stored.
    std::optional<QVariantMap> metadata() const;
    void setMetadata(const std::optional<QVariantMap>& metadata);

    // The platform's description of the item's type; never none (empty when there is none).
    QString kind() const;
    // For a symbolic link, its target exactly as stored; otherwise (or when unreadable) filePath.
    QString symbolicLinkDestination() const;
    // Whether the item's extension names a text type; the contents are never read.
    bool isTextFile() const;

    // Values by key for sorting and display: the base's, and "name", "destinationName",
    // "path", "kind" and "icon".
    QVariant valueForKey(const QString& key) const override;

private:
    static quint32 staleMarks();

    // The fields below are guarded by the wrapper's field_lock().
    // The preview and whether there is one, side by side with the stale flag: a list holds many
    // records, and an optional would take a word of its own.
    QString destination_name_;
    bool has_destination_name_ = false;
    bool dirty_ = false;
    // The count of markEveryPreviewStale() calls when the preview was last found current.
    quint32 fresh_since_ = staleMarks();
    QImage icon_;
    std::optional<QVariantMap> metadata_;
};

using VTFileWrapperPtr = std::shared_ptr<VTFileWrapper>;

// Lets a long list of records go on the shared thread pool: that touches the count of every
// one of them, scattered over memory, tens of milliseconds for 200,000 on the main thread. A
// short list ends here.
void let_go_elsewhere(std::vector<VTFileWrapperPtr> records);

// A new name as it is written: every "/" becomes ":".
QString pathComponentFilesystemName(const QString& component);

// Drops every record equal to one at a lower index; the first of each group stays, survivors
// keep their order.
void removeDuplicates(std::vector<VTFileWrapperPtr>& list);
