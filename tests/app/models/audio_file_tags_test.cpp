/*
 * Writes small tagged audio files into a temporary folder, reads them back through
 * AudioFileTags::tags and checks the map that comes out. The parameterized tests run once for each
 * of four formats with the same tags and the same expected values, so formats that store their
 * fields differently still have to end up under the same keys. The plain tests cover a separate
 * track total, paths that hold no audio, and status codes shown as text.
 */
#include "app/models/audio_file_tags.h"
#include "support/log_capture.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tags go in under upper-case names and are asked for under the reader's own keys: DATE comes
// back as "year" and TRACKNUMBER as "track number".
const QVariantMap kTags{{QStringLiteral("ARTIST"), QStringLiteral("Miles Davis")},
                        {QStringLiteral("TITLE"), QStringLiteral("So What")},
                        {QStringLiteral("ALBUM"), QStringLiteral("Kind of Blue")},
                        {QStringLiteral("COMPOSER"), QStringLiteral("Davis")},
                        {QStringLiteral("DATE"), QStringLiteral("1959")},
                        {QStringLiteral("TRACKNUMBER"), QStringLiteral("1/5")}};

class AudioFileTagsTest : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir dir;
};

// Whatever is not mp3, flac or m4a is written as Ogg, so a format added to the suite's values
// needs its own branch here.
bool write(const QString& kind, const QString& path, const QVariantMap& tags) {
    if (kind == u"mp3")
        return media_fixtures::write_mp3(path, tags);
    if (kind == u"flac")
        return media_fixtures::write_flac(path, tags);
    if (kind == u"m4a")
        return media_fixtures::write_m4a(path, tags);
    return media_fixtures::write_ogg(path, tags);
}

TEST_P(AudioFileTagsTest, TagsComeUnderTheDictionaryKeys) {
    const QString kind = QString::fromLatin1(GetParam());
    const QString p = dir.filePath(QStringLiteral("song.") + kind);
    ASSERT_TRUE(write(kind, p, kTags));
    const std::optional<QVariantMap> t = AudioFileTags::tags(QUrl::fromLocalFile(p));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->value("artist").toString(), QStringLiteral("Miles Davis"));
    EXPECT_EQ(t->value("title").toString(), QStringLiteral("So What"));
    EXPECT_EQ(t->value("album").toString(), QStringLiteral("Kind of Blue"));
    EXPECT_EQ(t->value("composer").toString(), QStringLiteral("Davis"));
    EXPECT_EQ(t->value("year").toString(), QStringLiteral("1959"));
    EXPECT_EQ(t->value("track number").toString(), QStringLiteral("1/5"));
}

TEST_P(AudioFileTagsTest, AFileWithoutTagsGivesADictionaryNotNothing) {
    const QString kind = QString::fromLatin1(GetParam());
    const QString p = dir.filePath(QStringLiteral("bare.") + kind);
    ASSERT_TRUE(write(kind, p, {}));
    const std::optional<QVariantMap> t = AudioFileTags::tags(QUrl::fromLocalFile(p));
    // A map without "artist" means audio that carries no such tag; nullopt is the answer for a
    // path that holds no audio.
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->contains("artist"));
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileTagsTest,
                         ::testing::Values("mp3", "flac", "ogg", "m4a"));

TEST(AudioFileTags, SeparateTrackTotalIsJoinedIntoTheTrackNumber) {
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("t.flac"));
    ASSERT_TRUE(
        media_fixtures::write_flac(p, {{QStringLiteral("TRACKNUMBER"), QStringLiteral("3")},
                                       {QStringLiteral("TRACKTOTAL"), QStringLiteral("12")}}));
    const std::optional<QVariantMap> t = AudioFileTags::tags(QUrl::fromLocalFile(p));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->value("track number").toString(), QStringLiteral("3/12"));
}

TEST(AudioFileTags, FoldersMissingPathsAndTextFilesGiveNothingAndLogNothing) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not audio");
    // Closing flushes QFile's buffer, so the text is on disk before the reader opens the path.
    f.close();
    const QString fake = dir.filePath(QStringLiteral("fake.mp3"));
    QFile g(fake);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("plainly not an mpeg stream");
    g.close();
    LogCapture log;
    for (const QString& p : {dir.path(), dir.filePath(QStringLiteral("none.mp3")), text})
        EXPECT_EQ(AudioFileTags::tags(QUrl::fromLocalFile(p)), std::nullopt) << p.toStdString();
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(AudioFileTags, StatusCodesShowAsFourCharacters) {
    EXPECT_EQ(AudioFileTags::four_char_code(AudioFileTags::UnsupportedPropertyError),
              QStringLiteral("pty?"));
    // The number is taken as four bytes, highest first: 77 68 61 74 are the ASCII letters w, h, a,
    // t. For -1 the bytes are all FF, which is not printable, and each shows as a question mark.
    EXPECT_EQ(AudioFileTags::four_char_code(0x77686174), QStringLiteral("what"));
    EXPECT_EQ(AudioFileTags::four_char_code(-1), QStringLiteral("????"));
}

} // namespace
