// What the image and music tokens read from a file is kept on the file's record in the list:
// read once, kept beside what the other kind keeps, and read anew for a file outside the list.
// The two kinds differ in one way: a file that is no image is remembered as one without
// properties, while a file whose tags cannot be read is asked again at the next expansion.
#include "app/core/vt_file_repository.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
#include "app/models/tokens/token_metadata_cache.h"
#include "support/case_printer.h"
#include "support/loaded_files.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct MediaKind {
    const char* name;
    const char* file_name;
    // Writes the file, in one of two versions that the token tells apart.
    std::function<bool(const QString& path, int version)> write;
    std::function<TokenPtr()> token;
    // What the token gives for each version.
    const char* expanded[2];
    QString entry;
    // What the other kind keeps on the same record.
    QString other_entry;
    QVariantMap other_value;
    // Whether a file of no such kind is remembered as one, not read again.
    bool remembers_a_file_it_cannot_read;
};

void PrintTo(const MediaKind& k, std::ostream* os) {
    *os << case_printer::plain(k.name);
}

const MediaKind kKinds[] = {
    {"image",
     "photo.jpg",
     [](const QString& path, int version) {
         return media_fixtures::write_jpeg(path, version == 0 ? 12 : 14, 10);
     },
     [] { return ImageToken::width(); },
     {"12", "14"},
     TokenMetadataCache::ImageEntry,
     TokenMetadataCache::AudioEntry,
     {{"artist", QStringLiteral("Someone")}},
     true},
    {"music",
     "song.flac",
     [](const QString& path, int version) {
         return media_fixtures::write_flac(
             path, {{"ARTIST", version == 0 ? QStringLiteral("First") : QStringLiteral("Second")}});
     },
     [] { return MusicToken::artist(); },
     {"First", "Second"},
     TokenMetadataCache::AudioEntry,
     TokenMetadataCache::ImageEntry,
     {{"PixelWidth", 99}},
     false},
};

class TokenCaching : public LoadedFilesTest, public ::testing::WithParamInterface<MediaKind> {
protected:
    QString path() const { return dir.filePath(QString::fromLatin1(GetParam().file_name)); }
    std::optional<QString> expand(const QString& p) const {
        return GetParam().token()->expand(QStringLiteral("name"), p);
    }
    static std::optional<QString> gives(const char* text) {
        return std::optional<QString>(QString::fromUtf8(text));
    }
};

TEST_P(TokenCaching, ALoadedFileIsReadOnceAndKeptOnItsRecord) {
    const MediaKind& kind = GetParam();
    ASSERT_TRUE(kind.write(path(), 0));
    load({path()});
    EXPECT_EQ(expand(path()), gives(kind.expanded[0]));
    EXPECT_TRUE(TokenMetadataCache::entry(path(), kind.entry).has_value());
    // The record answers without the file: no second read.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_EQ(expand(path()), gives(kind.expanded[0]));
}

TEST_P(TokenCaching, AFileOutsideTheListIsReadAtEveryExpansion) {
    const MediaKind& kind = GetParam();
    ASSERT_TRUE(kind.write(path(), 0));
    load({});
    EXPECT_EQ(expand(path()), gives(kind.expanded[0]));
    ASSERT_TRUE(kind.write(path(), 1));
    EXPECT_EQ(expand(path()), gives(kind.expanded[1]));
}

TEST_P(TokenCaching, WhatTheOtherKindKeptFirstHidesNothing) {
    const MediaKind& kind = GetParam();
    ASSERT_TRUE(kind.write(path(), 0));
    load({path()});
    TokenMetadataCache::store_entry(path(), kind.other_entry, kind.other_value);
    EXPECT_EQ(expand(path()), gives(kind.expanded[0]));
    EXPECT_EQ(TokenMetadataCache::entry(path(), kind.other_entry),
              std::optional<QVariantMap>(kind.other_value));
}

TEST_P(TokenCaching, AFileItCannotReadGivesNothingAndIsRememberedOnlyByTheImageKind) {
    const MediaKind& kind = GetParam();
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not yet of its kind");
    f.close();
    load({path(), dir.path()});
    EXPECT_EQ(expand(path()), std::nullopt);
    EXPECT_EQ(expand(dir.path()), std::nullopt) << "a folder";
    const std::optional<QVariantMap> kept = TokenMetadataCache::entry(path(), kind.entry);
    EXPECT_EQ(kept.has_value(), kind.remembers_a_file_it_cannot_read);
    if (kept) {
        EXPECT_TRUE(kept->isEmpty());
    }
    // Made one of its kind now: read again only where nothing was remembered.
    ASSERT_TRUE(kind.write(path(), 0));
    EXPECT_EQ(expand(path()),
              kind.remembers_a_file_it_cannot_read ? std::nullopt : gives(kind.expanded[0]));
}

INSTANTIATE_TEST_SUITE_P(Both, TokenCaching, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<MediaKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
