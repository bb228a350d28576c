#pragma once
// The per-file cache of metadata that image and music tokens read: the metadata slot of the
// loaded file's record. A name being built carries its record (RenameItem), so the slot is read
// there directly; an item without one finds its loaded file by path (LoadedFiles).
//
// The slot keeps image properties and audio tags as separate entries, so a file whose image
// properties were looked up first still finds its audio tags (and the other way round).
#include "app/core/rename_item.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class TokenMetadataCache {
public:
    TokenMetadataCache() = delete;

    static inline const QString ImageEntry = QStringLiteral("image");
    static inline const QString AudioEntry = QStringLiteral("audio");
    // Beside the image properties: what the search of each key found in them (ImageTags's
    // deep_find), kept so that later names of the file do not search again.
    static inline const QString ImageFoundEntry = QStringLiteral("image found");

    // The entry of that kind cached for the item; nothing when none is cached, or when the
    // item has no record and no loaded file has its path.
    static std::optional<QVariantMap> entry(const RenameItem& item, const QString& kind);
    static std::optional<QVariantMap> entry(const QString& path, const QString& kind);
    // Stores the entry for the item, keeping the other kind's entry (new image properties drop
    // what was found in the old ones); without a record and a loaded file at its path, it is
    // kept only for the rest of the item's name.
    static void store_entry(const RenameItem& item, const QString& kind, const QVariantMap& value);
    static void store_entry(const QString& path, const QString& kind, const QVariantMap& value);

    // The image properties of the item: the cached entry, else read from the file and stored
    // (an unreadable file is stored as empty, so it is not read again while listed). Kept in
    // the item for its other tokens; the reference lives as long as the item.
    static const QVariantMap& image_properties(const RenameItem& item);
    static QVariantMap image_properties(const QString& path);
    // The value under `key` in the item's image properties, as ImageTags::deep_find finds it
    // (invalid when there is none): searched once per file, then kept in its slot.
    static QVariant image_property(const RenameItem& item, const QString& key);
};
