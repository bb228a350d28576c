#pragma once
// The item a transform computes a new name for: its path exactly as the caller gave it, its
// position in the list the caller numbers from, how many items that list holds, and the loaded
// file's record when the caller has it. One is made for each name asked for and handed to every
// transform of the chain and every token, so a token reads the record's metadata slot directly
// instead of finding the record again by its path, and reads it once for all the tokens of the
// name. It belongs to the one call that made it: never shared between threads or kept.
#include <QString>
#include <QVariantMap>

#include <any>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

class VTFileWrapper;

class RenameItem {
public:
    // `file` is not owned; it must outlive the item. Without a record, the metadata slot is
    // that of the loaded file at `path`, if there is one.
    explicit RenameItem(QString path, quint64 index = 0, VTFileWrapper* file = nullptr,
                        std::optional<quint64> count = std::nullopt)
        : path_(std::move(path)), index_(index), file_(file), count_(count) {}
    RenameItem(const RenameItem&) = delete;
    RenameItem& operator=(const RenameItem&) = delete;

    const QString& path() const { return path_; }
    quint64 index() const { return index_; }
    VTFileWrapper* file() const { return file_; }
    // The number of items in the list `index` counts in, when the caller knows it.
    std::optional<quint64> count() const { return count_; }

    // The item's metadata slot: read from the record (or the loaded files) on first use, then
    // kept for the rest of the name.
    const std::optional<QVariantMap>& metadata() const;
    // Stores the slot on the record (or the loaded file at the path) and keeps it.
    void setMetadata(const QVariantMap& metadata) const;

    // What a transform or token works out once per name (the item's date, which every date
    // field of a format asks for), kept under a key of the asker's own for the rest of it. A
    // kept value stays where it is until the item ends, also when others are added.
    const std::any* memo(const void* key) const;
    void set_memo(const void* key, std::any value) const;

private:
    QString path_;
    quint64 index_;
    VTFileWrapper* file_;
    std::optional<quint64> count_;
    mutable bool metadata_read_ = false;
    mutable std::optional<QVariantMap> metadata_;
    mutable std::unique_ptr<std::deque<std::pair<const void*, std::any>>> memos_;
};
