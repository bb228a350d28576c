/*
 * Looks up image properties in three steps: the memo in the item, then the item's metadata slot,
 * then the file itself, filling the first two on the way back. image_property() puts one more
 * layer on top, keeping the result of each key search in that same slot. Every change to the slot
 * copies the whole map, edits it and sets it back.
 */
#include "app/models/tokens/token_metadata_cache.h"

#include "app/models/image_tags.h"

#include <QUrl>

#include <any>

std::optional<QVariantMap> TokenMetadataCache::entry(const RenameItem& item, const QString& kind) {
    const std::optional<QVariantMap>& slot = item.metadata();
    if (!slot)
        return std::nullopt;
    const auto it = slot->constFind(kind);
    if (it == slot->cend() || it.value().typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return it.value().toMap();
}

std::optional<QVariantMap> TokenMetadataCache::entry(const QString& path, const QString& kind) {
    return entry(RenameItem(path), kind);
}

void TokenMetadataCache::store_entry(const RenameItem& item, const QString& kind,
                                     const QVariantMap& value) {
    // No lock of our own around the slot: two kinds stored at the same moment for one file
    // (a preview and a batch) may lose one entry, which is then read again at its next use.
    QVariantMap slot = item.metadata().value_or(QVariantMap());
    slot.insert(kind, value);
    // The found values were searched in the old properties, so they go when new ones come in.
    if (kind == ImageEntry)
        slot.remove(ImageFoundEntry);
    item.setMetadata(slot);
}

void TokenMetadataCache::store_entry(const QString& path, const QString& kind,
                                     const QVariantMap& value) {
    store_entry(RenameItem(path), kind, value);
}

const QVariantMap& TokenMetadataCache::image_properties(const RenameItem& item) {
    if (const std::any* kept = item.memo(&ImageEntry))
        return std::any_cast<const QVariantMap&>(*kept);
    std::optional<QVariantMap> properties = entry(item, ImageEntry);
    if (!properties) {
        properties = ImageTags::read(QUrl::fromLocalFile(item.path()));
        store_entry(item, ImageEntry, *properties);
    }
    item.set_memo(&ImageEntry, std::move(*properties));
    return std::any_cast<const QVariantMap&>(*item.memo(&ImageEntry));
}

// Returns a copy, because the temporary RenameItem that holds the referenced map ends with this
// statement.
QVariantMap TokenMetadataCache::image_properties(const QString& path) {
    return image_properties(RenameItem(path));
}

QVariant TokenMetadataCache::image_property(const RenameItem& item, const QString& key) {
    if (const std::optional<QVariantMap>& slot = item.metadata()) {
        const auto found = slot->constFind(ImageFoundEntry);
        // The type must be checked first: the cast below reads the stored map in place, with no
        // conversion.
        if (found != slot->cend() && found.value().typeId() == QMetaType::QVariantMap) {
            const QVariantMap& values = *static_cast<const QVariantMap*>(found.value().constData());
            if (const auto it = values.constFind(key); it != values.cend())
                return it.value();
        }
    }
    const QVariant value = ImageTags::deep_find(key, image_properties(item));
    // The slot is read only now, since image_properties() may just have stored a new image entry
    // in it; setting back an earlier copy would lose that entry.
    QVariantMap slot = item.metadata().value_or(QVariantMap());
    QVariantMap values = slot.value(ImageFoundEntry).toMap();
    // An invalid value is kept too, so a key the image lacks is not searched for again.
    values.insert(key, value);
    slot.insert(ImageFoundEntry, values);
    item.setMetadata(slot);
    return value;
}
