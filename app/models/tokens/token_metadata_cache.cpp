#include "app/models/tokens/token_metadata_cache.h"

#include "app/core/loaded_files.h"
#include "app/models/image_tags.h"

#include <QUrl>

std::optional<QVariantMap> TokenMetadataCache::entry(const QString& path, const QString& kind) {
    const std::optional<QVariantMap> slot = LoadedFiles::current().metadata_for_file_at_path(path);
    if (!slot)
        return std::nullopt;
    const auto it = slot->constFind(kind);
    if (it == slot->cend() || it.value().typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return it.value().toMap();
}

void TokenMetadataCache::store_entry(const QString& path, const QString& kind,
                                     const QVariantMap& value) {
    // No lock of our own around the loaded files: names are computed inside the file list's
    // lock, so a second lock here could deadlock. Two kinds stored at the same moment may lose one
    // entry, which is then read again at its next expansion.
    LoadedFiles& files = LoadedFiles::current();
    QVariantMap slot = files.metadata_for_file_at_path(path).value_or(QVariantMap());
    slot.insert(kind, value);
    files.set_metadata_for_file_at_path(path, slot);
}

QVariantMap TokenMetadataCache::image_properties(const QString& path) {
    if (std::optional<QVariantMap> cached = entry(path, ImageEntry))
        return *cached;
    const QVariantMap properties = ImageTags::read(QUrl::fromLocalFile(path));
    store_entry(path, ImageEntry, properties);
    return properties;
}
