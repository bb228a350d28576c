// The files of real camera and music folders: every photo format a phone or camera writes gives
// its size, camera and dates; videos and other containers are never handed to the image
// reader; values come out as the file holds them; damaged music tags still give what is sound.
#include "app/models/audio_file_tags.h"
#include "app/models/image_tags.h"
#include "app/models/metadata_reads.h"
#include "app/models/metadata_text.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
#include "support/camera_fixtures.h"
#include "support/media_fixtures.h"
#include "support/scoped_time_zone.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace cf = camera_fixtures;

namespace {

// Writes made-up file bytes into a temporary folder of the test's own and reads them back, either
// as a naming token or as a raw Exif value. The music tests derive from it to use the same folder
// and writer.
class CameraFiles : public ::testing::Test {
protected:
    // Returns the full path. The file is closed when `f` goes out of scope, so the bytes are
    // written out before the caller reads them. Using a name again replaces the earlier content.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // "name" stands in for the name being built. A token that finds no value in the file gives
    // nullopt, which the tests tell apart from an empty string.
    static std::optional<QString> token(const TokenPtr& t, const QString& path) {
        return t->expand(QStringLiteral("name"), path);
    }
    // A missing dictionary or key falls through as an empty map and then an empty string, so a
    // date that was not read fails the comparison rather than crashing.
    static QString exif(const QString& path, const QString& key) {
        return ImageTags::read(QUrl::fromLocalFile(path))
            .value(ImageTags::ExifDictionary)
            .toMap()
            .value(key)
            .toString();
    }
    QTemporaryDir dir;
};

// 0x10F and 0x110 are the TIFF tags for the camera's make and model.
const cf::TiffEntries kCamera{cf::ascii(0x10F, "Canon"), cf::ascii(0x110, "PhoneCam 7")};
// 0x9003 is the Exif original date and 0x9004 the digitized one. They lie a second apart, so a
// reader that mixes them up is caught.
const cf::TiffEntries kDates{cf::ascii(0x9003, "2023:04:05 06:07:08"),
                             cf::ascii(0x9004, "2023:04:05 06:07:09")};

TEST_F(CameraFiles, EveryPhotoFormatGivesItsSizeCameraAndDates) {
    // Each row holds a file and what must be read from it. A null make also skips the model and
    // date checks. Sizes are text because tokens expand to text. In the raw.cr3 row the size comes
    // from the Exif pixel dimension tags 0xA002 and 0xA003, hence 6000 by 4000.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* width;
        const char* height;
        const char* make; // nullptr: the format holds none
        const char* original;
    } cases[] = {
        {"photo.jpg", cf::jpeg(40, 30, cf::tiff(kCamera, kDates)), "40", "30", "Canon",
         "2023:04:05 06:07:08"},
        {"scan.tif", cf::tiff_image(24, 12, kCamera, kDates), "24", "12", "Canon",
         "2023:04:05 06:07:08"},
        {"phone.heic", cf::heic(), "128", "96", "Canon", "2023:04:05 06:07:08"},
        {"phone.avif", cf::avif(), "128", "96", "Canon", "2023:04:05 06:07:08"},
        {"camera.jxl", cf::jxl(), "16", "8", "Canon", "2023:04:05 06:07:08"},
        {"raw.cr3",
         cf::cr3(cf::tiff(kCamera, {cf::ascii(0x9003, "2023:04:05 06:07:08"),
                                    cf::longs(0xA002, {6000}), cf::longs(0xA003, {4000})})),
         "6000", "4000", "Canon", "2023:04:05 06:07:08"},
        {"shot.png", cf::png(33, 17), "33", "17", nullptr, nullptr},
        {"paint.bmp", cf::bmp(21, 13, cf::BmpHeader::Info), "21", "13", nullptr, nullptr},
        {"os2.bmp", cf::bmp(127, 64, cf::BmpHeader::Os2Core), "127", "64", nullptr, nullptr},
        {"topdown.bmp", cf::bmp(30, 20, cf::BmpHeader::InfoTopDown), "30", "20", nullptr, nullptr},
        {"game.tga", cf::tga(200, 32, false), "200", "32", nullptr, nullptr},
        // The second version's footer says TGA whatever the name.
        {"texture.dat", cf::tga(20, 10, true), "20", "10", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Puts the file's name into every failure message of this pass, as the checks below do not
        // print it themselves.
        SCOPED_TRACE(c.name);
        const QString p = put(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(token(ImageToken::width(), p), QString::fromLatin1(c.width));
        EXPECT_EQ(token(ImageToken::height(), p), QString::fromLatin1(c.height));
        if (c.make) {
            EXPECT_EQ(token(ImageToken::make(), p), QString::fromLatin1(c.make));
            EXPECT_EQ(token(ImageToken::model(), p), QStringLiteral("PhoneCam 7"));
            EXPECT_EQ(exif(p, ImageTags::ExifDateTimeOriginal), QString::fromLatin1(c.original));
        } else {
            EXPECT_EQ(token(ImageToken::make(), p), std::nullopt);
        }
    }
}

TEST_F(CameraFiles, PhonePhotosGiveTheirDigitizedDateToo) {
    for (const auto& [name, bytes] :
         {std::pair{"a.heic", cf::heic()}, {"a.avif", cf::avif()}, {"a.jxl", cf::jxl()}}) {
        const QString p = put(QString::fromLatin1(name), bytes);
        EXPECT_EQ(exif(p, ImageTags::ExifDateTimeDigitized), QStringLiteral("2023:04:05 06:07:09"))
            << name;
    }
}

TEST_F(CameraFiles, VideosAudioAndUnknownContainersNeverReachTheImageReader) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"clip.mp4", cf::mp4()},
        {"clip.mov", cf::mov()},
        {"clip.avi", cf::avi()},
        {"clip.mkv", cf::mkv()},
        {"clip.wmv", cf::asf()},
        {"sound.wav", cf::wav()},
        {"song.mp3", cf::mp3(cf::id3v2_tag(cf::id3v2_text_frame("TIT2", "Song")))},
        {"odd.bin", QByteArray(600, '\x5A')},
        // A video named as a photo is still a video.
        {"renamed.jpg", cf::mp4()},
    };
    for (const auto& c : cases) {
        const QString p = put(QString::fromLatin1(c.name), c.bytes);
        // The counter keeps running across reads, so it is compared with its value just before
        // this file rather than with a fixed number.
        const int before = ImageTags::exiv2_reads_so_far();
        EXPECT_TRUE(ImageTags::read(QUrl::fromLocalFile(p)).isEmpty()) << c.name;
        // The token is asked as well as the dictionary, and both have to leave the counter alone.
        EXPECT_EQ(token(ImageToken::width(), p), std::nullopt) << c.name;
        EXPECT_EQ(ImageTags::exiv2_reads_so_far(), before) << c.name << " was handed to Exiv2";
    }
    // The count does move for a photo.
    const QString photo = put(QStringLiteral("real.jpg"), cf::jpeg(8, 8, cf::tiff(kCamera)));
    const int before = ImageTags::exiv2_reads_so_far();
    EXPECT_FALSE(ImageTags::read(QUrl::fromLocalFile(photo)).isEmpty());
    // Without this, a counter that never moved would let every case above pass. One read of a
    // photo must add exactly one.
    EXPECT_EQ(ImageTags::exiv2_reads_so_far(), before + 1);
}

TEST_F(CameraFiles, UnsignedRationalsKeepTheirValue) {
    // libtiff writes 95.99 dpi as 2399750000/25000000; GPS writes "unknown" as 4294967295/1.
    const QString p = put(
        QStringLiteral("scan.tif"),
        cf::tiff_image(10, 10,
                       {cf::rationals(0x11A, {{2399750000u, 25000000u}}),
                        cf::rationals(0x11B, {{2399750000u, 25000000u}}), cf::shorts(0x128, {2})},
                       {}, {cf::ascii(0x1, "N"), cf::rationals(0x2, {{4294967295u, 1u}})}));
    // Both numerators are above 2147483647, the largest signed 32-bit value. Read as signed,
    // 2399750000 would become -1895217296 and the result about -75.81 dpi, and the latitude's
    // 4294967295 would become -1.
    EXPECT_EQ(token(ImageToken::dpi_width(), p), QStringLiteral("95.99"));
    EXPECT_EQ(token(ImageToken::dpi_height(), p), QStringLiteral("95.99"));
    EXPECT_EQ(token(ImageToken::latitude(), p), QStringLiteral("4294967295.0"));
}

TEST_F(CameraFiles, CameraDatesStayAsWrittenWhateverTheTimeZone) {
    // 2012-01-05 15:09:02 on the camera's clock.
    const QString raw = put(QStringLiteral("old.crw"), cf::crw(1325776142u, "Canon", "EOS D60"));
    // The sidecar's date carries an offset of +05:00, which must not be applied either; turned
    // into UTC it would read 10:09:02.
    const QString sidecar =
        put(QStringLiteral("photo.xmp"), cf::xmp_sidecar("2012-01-05T15:09:02+05:00"));
    const QString jpeg =
        put(QStringLiteral("photo.jpg"),
            cf::jpeg(8, 8, cf::tiff(kCamera, {cf::ascii(0x9003, "2012:01:05 15:09:02")})));
    // The zones lie on both sides of UTC, two of them off the full hour. In Chatham, 13:45 ahead
    // in January, a converted time would even fall on the next day, 04:54 on the 6th.
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        // The zone is changed after the files are written, so the same bytes are read under each
        // of the four.
        ScopedTimeZone in(zone);
        for (const QString& p : {raw, sidecar, jpeg})
            EXPECT_EQ(exif(p, ImageTags::ExifDateTimeOriginal),
                      QStringLiteral("2012:01:05 15:09:02"))
                << p.toStdString() << " in " << zone;
    }
    EXPECT_EQ(token(ImageToken::make(), raw), QStringLiteral("Canon"));
    EXPECT_EQ(token(ImageToken::model(), raw), QStringLiteral("EOS D60"));
    EXPECT_EQ(token(ImageToken::width(), raw), QStringLiteral("64"));
}

TEST_F(CameraFiles, ControlCharactersNeverReachAName) {
    // The make is built with an explicit length of 15 because it has a NUL inside; from a plain C
    // string only the part before the NUL would be taken.
    const QString p =
        put(QStringLiteral("photo.jpg"),
            cf::jpeg(8, 8,
                     cf::tiff({cf::ascii(0x10F, QByteArray("Can\x01on\nEOS\0junk", 15)),
                               cf::ascii(0x110, "300300\x02")})));
    // The value ends at the NUL, so "junk" is gone, and the two control characters before it are
    // removed without a space in their place.
    EXPECT_EQ(token(ImageToken::make(), p), QStringLiteral("CanonEOS"));
    EXPECT_EQ(token(ImageToken::model(), p), QStringLiteral("300300"));
    // Beside tab, carriage return and line feed, this covers DEL and U+0085 from the upper control
    // range.
    EXPECT_EQ(metadata_text::cleaned(QStringLiteral("a\tb\r\nc\x7F\u0085d")),
              QStringLiteral("abcd"));
    // The dash is stored in UTF-8 as E2 80 94, whose last two bytes fall in the range 80 to 9F.
    // Cleaning has to go by character; by byte it would break the dash.
    EXPECT_EQ(metadata_text::cleaned(QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x94 ok")),
              QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x94 ok"));
}

// --- music ----------------------------------------------------------------------------------

class MusicFiles : public CameraFiles {
protected:
    std::optional<QString> tag(const QString& path, TokenPtr t) {
        return t->expand(QStringLiteral("name"), path);
    }
};

TEST_F(MusicFiles, ADamagedFrameLeavesTheSoundFramesReadable) {
    // A rating frame whose size runs past the tag, between sound frames; and the same damage as
    // the tag's first frame.
    const QByteArray bad_rating =
        QByteArray("POPM") + QByteArray::fromHex("7FFFFFF0") + QByteArray(2, '\0') + "x@y\0\x05";
    const QByteArray title = cf::id3v2_text_frame("TIT2", "So What");
    const QByteArray artist = cf::id3v2_text_frame("TPE1", "Miles Davis");
    const QByteArray album = cf::id3v2_text_frame("TALB", "Kind of Blue");
    const QByteArray track = cf::id3v2_text_frame("TRCK", "1/5");
    // A reader that skipped ahead by the damaged frame's claimed size would land past the end of
    // the tag. In the first order it would lose everything but the title, in the second
    // everything.
    for (const QByteArray& frames : {title + bad_rating + artist + album + track,
                                     bad_rating + title + artist + album + track}) {
        const QString p = put(QStringLiteral("song.mp3"), cf::mp3(cf::id3v2_tag(frames)));
        EXPECT_EQ(tag(p, MusicToken::title()), QStringLiteral("So What"));
        EXPECT_EQ(tag(p, MusicToken::artist()), QStringLiteral("Miles Davis"));
        EXPECT_EQ(tag(p, MusicToken::album()), QStringLiteral("Kind of Blue"));
        // The single frame "1/5" feeds two tokens: the part before the slash is the track, the
        // part after it the total.
        EXPECT_EQ(tag(p, MusicToken::track()), QStringLiteral("1"));
        EXPECT_EQ(tag(p, MusicToken::track_total()), QStringLiteral("5"));
    }
}

TEST_F(MusicFiles, ID3v1FieldsFillWhatTheID3v2TagLacks) {
    const QString p = put(QStringLiteral("song.mp3"),
                          cf::mp3(cf::id3v2_tag(cf::id3v2_text_frame("TIT2", "From v2")),
                                  cf::id3v1("From v1", "Old Artist", "Old Album", "1987", 4)));
    // Both tags hold a title and the ID3v2 one wins. The fields checked below are only in the
    // ID3v1 tag, so the choice is made field by field, not for the whole tag.
    EXPECT_EQ(tag(p, MusicToken::title()), QStringLiteral("From v2"));
    EXPECT_EQ(tag(p, MusicToken::artist()), QStringLiteral("Old Artist"));
    EXPECT_EQ(tag(p, MusicToken::album()), QStringLiteral("Old Album"));
    EXPECT_EQ(tag(p, MusicToken::year()), QStringLiteral("1987"));
    EXPECT_EQ(tag(p, MusicToken::track()), QStringLiteral("4"));
}

TEST_F(MusicFiles, AYearThatIsNoYearGivesNothing) {
    // Latin-1 text holding a UTF-16 byte-order mark: "þÿ".
    const QByteArray damaged_year = cf::id3v2_text_frame("TYER", "\xFE\xFF");
    const QString alone =
        put(QStringLiteral("alone.mp3"),
            cf::mp3(cf::id3v2_tag(cf::id3v2_text_frame("TIT2", "T") + damaged_year)));
    // With no other tag to fall back on, the year is missing altogether rather than showing the
    // stray characters. The title beside it is still read.
    EXPECT_EQ(tag(alone, MusicToken::year()), std::nullopt);
    EXPECT_EQ(tag(alone, MusicToken::title()), QStringLiteral("T"));
    const QString with_v1 =
        put(QStringLiteral("v1.mp3"),
            cf::mp3(cf::id3v2_tag(damaged_year), cf::id3v1("", "", "", "2001", 0)));
    // The rejected ID3v2 year counts as absent, so the ID3v1 year fills in as it would for a
    // missing frame.
    EXPECT_EQ(tag(with_v1, MusicToken::year()), QStringLiteral("2001"));
    const QString good = put(QStringLiteral("good.mp3"),
                             cf::mp3(cf::id3v2_tag(cf::id3v2_text_frame("TYER", "1959"))));
    // An ordinary year in the same frame passes, so it is the damaged value that is turned down
    // and not the frame.
    EXPECT_EQ(tag(good, MusicToken::year()), QStringLiteral("1959"));
}

TEST_F(MusicFiles, FlacTagsAndControlCharacters) {
    const QString p = dir.filePath(QStringLiteral("song.flac"));
    ASSERT_TRUE(
        media_fixtures::write_flac(p, {{QStringLiteral("TITLE"), QStringLiteral("Blue\tin\nGreen")},
                                       {QStringLiteral("ARTIST"), QStringLiteral("Bill Evans")},
                                       {QStringLiteral("DATE"), QStringLiteral("1959-03-02")}}));
    // Tab and line feed are dropped, not turned into spaces, so the words run together.
    EXPECT_EQ(tag(p, MusicToken::title()), QStringLiteral("BlueinGreen"));
    EXPECT_EQ(tag(p, MusicToken::artist()), QStringLiteral("Bill Evans"));
    // The year token gives the whole date as the file holds it and does not cut it to 1959.
    EXPECT_EQ(tag(p, MusicToken::year()), QStringLiteral("1959-03-02"));
}

// --- the time bound -------------------------------------------------------------------------

TEST(MetadataReads, ASlowReadIsLeftBehindAndHoldsNoOtherRead) {
    // The bound is shared by all reads in the process, so it is kept short for this test and put
    // back at the end.
    metadata_reads::set_time_bound(std::chrono::milliseconds(200));
    std::promise<void> release;
    // The read below holds its own copy of the shared future. It may still be waiting after run_as
    // has returned, so it must not refer to this function's locals.
    std::shared_future<void> released = release.get_future().share();
    // A steady clock is not moved by changes to the system time, so the elapsed time can be
    // trusted.
    const auto started = std::chrono::steady_clock::now();
    const std::optional<int> stuck =
        metadata_reads::run_as<int>(QStringLiteral("stuck"), [released] {
            released.wait();
            return 1;
        });
    // The read cannot end before `release` is set further down, so this answer can only come from
    // the bound running out.
    EXPECT_EQ(stuck, std::nullopt);
    // Whoever asks for the same file meanwhile is not held either.
    EXPECT_EQ(metadata_reads::run_as<int>(QStringLiteral("stuck"), [] { return 2; }), std::nullopt);
    // Other files are read while it hangs.
    EXPECT_EQ(metadata_reads::run_as<int>(QStringLiteral("other"), [] { return 3; }), 3);
    // Generous: the bound is the behaviour, not a speed goal.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // Lets the abandoned read finish. Its value of 1 goes to nobody, as the caller was answered
    // long before.
    release.set_value();
    // Zero is not taken as a bound of no time: it brings back the default, as the next check
    // shows.
    metadata_reads::set_time_bound(std::chrono::milliseconds(0));
    EXPECT_EQ(metadata_reads::time_bound(), metadata_reads::kDefaultTimeBound);
}

// Each pass returns its own number under the same key, so a result carried over would show at
// once, for example 4 where 5 is due. The many passes give a read that is only just ending the
// chance to be met by the next ask.
TEST(MetadataReads, AnAskAfterAReadEndedReadsAnew) {
    // The file may have changed since: an ended read's result is never handed on.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(metadata_reads::run_as<int>(QStringLiteral("same file"), [i] { return i; }), i);
}

TEST(MetadataReads, AReadThatThrowsGivesNothing) {
    // The exception stays inside run_as, and the caller sees the same nullopt as for a read that
    // ran out of time. The lambda states its int return type because a body that only throws would
    // be deduced as void.
    EXPECT_EQ(metadata_reads::run_as<int>(QStringLiteral("throws"),
                                          []() -> int { throw std::runtime_error("damaged"); }),
              std::nullopt);
}

} // namespace
