#pragma once
// The per-file cache of metadata that image and music tokens read: the metadata slot of the
// loaded file's record, reached by the item's path through the loaded files (LoadedFiles).
//
// The slot keeps image properties and audio tags as separate entries, so a file whose image
// properties were looked up first still finds its audio tags (and the other way round).
#include <QString>
#include <QVariantMap>

#include <optional>

class TokenMetadataCache {
public:
    TokenMetadataCache() = delete;

    static inline const QString ImageEntry = QStringLiteral("image");
    static inline const QString AudioEntry = QStringLiteral("audio");

    // The entry of that kind cached on the loaded file at `path`; nothing when none is cached
    // or no loaded file has that path.
    static std::optional<QVariantMap> entry(const QString& path, const QString& kind);
    // Stores the entry on the loaded file at `path`, keeping the other kind's entry; nothing
    // happens when no loaded file has that path.
    static void store_entry(const QString& path, const QString& kind, const QVariantMap& value);

    // The image properties of the item at `path`: the cached entry, else read from the file
    // and stored (an unreadable file is stored as empty, so it is not read again while listed).
    static QVariantMap image_properties(const QString& path);
};
