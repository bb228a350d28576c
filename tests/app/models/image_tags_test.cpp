/*
 * Checks how ImageTags turns a picture's metadata into nested maps and its date texts into local
 * times. The fixture writes small pictures into a temporary folder and reads them back through
 * file URLs, while the parsing and search tests call the static functions directly on texts and
 * hand-built maps. Files that are no readable picture must give an empty map and no dates, and a
 * missing date is told by nullopt.
 */
#include "app/models/image_tags.h"
#include "support/media_fixtures.h"
#include "support/scoped_time_zone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using media_fixtures::write_jpeg;

class ImageTagsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    static QUrl url(const QString& p) { return QUrl::fromLocalFile(p); }
    QTemporaryDir dir;
};

TEST_F(ImageTagsTest, JpegWithExifGivesThePropertyDictionaryShape) {
    const QString p = path(QStringLiteral("photo.jpg"));
    // The values are written as Exif rationals and texts, so the checks below cover the conversion
    // of each kind: whole numbers for resolution, doubles for exposure and position, plain text
    // for the rest.
    ASSERT_TRUE(write_jpeg(p, 64, 48,
                           {{"Exif.Image.Make", "Canon"},
                            {"Exif.Image.Model", "EOS 5D: Mark II"},
                            {"Exif.Image.XResolution", "300/1"},
                            {"Exif.Image.YResolution", "300/1"},
                            {"Exif.Image.ResolutionUnit", "2"},
                            {"Exif.Photo.DateTimeOriginal", "2012:01:05 15:09:02"},
                            {"Exif.Photo.SubSecTimeOriginal", "37"},
                            {"Exif.Photo.ExposureTime", "1/125"},
                            {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                            {"Exif.GPSInfo.GPSLatitude", "48/1 51/1 29599/1000"},
                            {"Exif.GPSInfo.GPSAltitude", "35/1"}}));
    const QVariantMap t = ImageTags::read(url(p));
    EXPECT_EQ(t.value("PixelWidth"), QVariant(qlonglong(64)));
    EXPECT_EQ(t.value("PixelHeight"), QVariant(qlonglong(48)));
    EXPECT_EQ(t.value("DPIWidth"), QVariant(qlonglong(300)));
    // The type is checked apart from the value, because a QVariant holding a double or a text
    // would also convert to 300.
    EXPECT_EQ(t.value("DPIWidth").typeId(), QMetaType::LongLong);

    const QVariantMap tiff = t.value("{TIFF}").toMap();
    EXPECT_EQ(tiff.value("Make").toString(), QStringLiteral("Canon"));
    // The colon inside the value must survive, so a key and its value cannot be split at any colon
    // found.
    EXPECT_EQ(tiff.value("Model").toString(), QStringLiteral("EOS 5D: Mark II"));

    const QVariantMap exif = t.value("{Exif}").toMap();
    EXPECT_EQ(exif.value("DateTimeOriginal").toString(), QStringLiteral("2012:01:05 15:09:02"));
    // The key in the map is spelled with a small s in Subsec, unlike the SubSec of the tag that
    // was written; lookups in the map are case sensitive.
    EXPECT_EQ(exif.value("SubsecTimeOriginal").toString(), QStringLiteral("37"));
    EXPECT_EQ(exif.value("ExposureTime").typeId(), QMetaType::Double);
    // 1/125 comes out as the quotient 0.008, not as the text of the fraction.
    EXPECT_DOUBLE_EQ(exif.value("ExposureTime").toDouble(), 0.008);

    const QVariantMap gps = t.value("{GPS}").toMap();
    EXPECT_EQ(gps.value("LatitudeRef").toString(), QStringLiteral("N"));
    // Degrees, minutes and seconds become one decimal number: 48 + 51/60 + 29.599/3600 =
    // 48.858222. The reference letter stays in its own entry.
    EXPECT_NEAR(gps.value("Latitude").toDouble(), 48.858222, 1e-6);
    EXPECT_EQ(gps.value("Altitude").typeId(), QMetaType::Double);
}

TEST_F(ImageTagsTest, ImageWithoutExifStillHasItsPixelSizeAndNoDates) {
    const QString p = path(QStringLiteral("plain.png"));
    ASSERT_TRUE(media_fixtures::write_png(p, 20, 10));
    ImageTags reader(url(p));
    const QVariantMap t = reader.tags();
    EXPECT_EQ(t.value("PixelWidth").toLongLong(), 20);
    // The group is left out altogether when there is nothing to put in it, so callers can test for
    // the key.
    EXPECT_FALSE(t.contains("{Exif}"));
    EXPECT_EQ(reader.exif_original_date(), std::nullopt);
    EXPECT_EQ(reader.exif_digitized_date(), std::nullopt);
}

TEST_F(ImageTagsTest, NonImagesGiveAnEmptyDictionaryAndNoDates) {
    const QString text = path(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello\n");
    f.close();
    const QString garbage = path(QStringLiteral("broken.jpg"));
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray::fromHex("FFD8FFE1FFFF45786966"));
    g.close();
    // Besides the text file and the damaged picture, a folder and a path that does not exist take
    // the same quiet way out.
    for (const QString& p : {text, garbage, dir.path(), path(QStringLiteral("missing.jpg"))}) {
        ImageTags reader(url(p));
        EXPECT_TRUE(reader.tags().isEmpty()) << p.toStdString();
        EXPECT_EQ(reader.exif_original_date(), std::nullopt);
    }
}

TEST_F(ImageTagsTest, OnlyTheDigitizedDateGivesOnlyThatDateInLocalTime) {
    const QString p = path(QStringLiteral("d.jpg"));
    // With only the digitized pair written, the original date must stay empty and not borrow from
    // the other.
    ASSERT_TRUE(write_jpeg(p, 8, 8,
                           {{"Exif.Photo.DateTimeDigitized", "2012:01:05 15:09:02"},
                            {"Exif.Photo.SubSecTimeDigitized", "37"}}));
    ImageTags reader(url(p));
    EXPECT_EQ(reader.exif_original_date(), std::nullopt);
    const std::optional<QDateTime> d = reader.exif_digitized_date();
    ASSERT_TRUE(d);
    // The sub-second entry does not reach the date.
    EXPECT_EQ(d->toLocalTime(), QDateTime(QDate(2012, 1, 5), QTime(15, 9, 2), Qt::LocalTime));
    EXPECT_EQ(d->time().msec(), 0);
}

TEST(ImageTagsParse, ExifDateTextsTable) {
    // Only the exact form with colons in the date, two-digit fields and ASCII digits passes, and
    // the date must exist: 30 February, hour 24 and the all-zero date are refused. A trailing
    // space is refused too, yet one trailing newline is accepted.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2012:01:05 15:09:02", true},   {"2012-01-05 15:09:02", false},
        {"0000:00:00 00:00:00", false},  {"2012:02:30 10:00:00", false},
        {"2012:01:05 15:09:02 ", false}, {"2012:01:05", false},
        {"2012:12:31 23:59:59", true},   {"2012:01:05 24:00:00", false},
        {"2012:01:05 15:09:02\n", true}, {"２０１２:01:05 15:09:02", false},
        {"2012:1:05 15:09:02", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageTags::parse_exif_date(QString::fromUtf8(c.text)).has_value(), c.valid)
            << c.text;
    EXPECT_EQ(*ImageTags::parse_exif_date(QStringLiteral("2012:12:31 23:59:59")),
              QDateTime(QDate(2012, 12, 31), QTime(23, 59, 59), Qt::LocalTime));
}

TEST(ImageTagsParse, ExifDatesAreGregorianWhateverTheUsersCalendar) {
    // The Thai locale commonly counts years in the Buddhist era, where 2012 is 2555, so a parser
    // that followed the locale could shift the year. The variable is put back before ASSERT_TRUE,
    // which leaves the test at once when it fails.
    const QByteArray old = qgetenv("LC_ALL");
    qputenv("LC_ALL", "th_TH.UTF-8");
    const std::optional<QDateTime> d =
        ImageTags::parse_exif_date(QStringLiteral("2012:01:05 15:09:02"));
    qputenv("LC_ALL", old);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->date(), QDate(2012, 1, 5));
}

TEST(ImageTagsSearch, DeepFindPrefersTheTopLevelThenGoesDepthFirst) {
    // QVariantMap iterates in key order, so {A} is searched before {B} and {C}. "Key" is therefore
    // found two levels down in {A} before the list in {B} is reached.
    const QVariantMap tree{
        {"Model", "top"},
        {"{A}", QVariantMap{{"Model", "nested"}, {"Deep", QVariantMap{{"Key", "deep-a"}}}}},
        {"{B}", QVariantList{QVariantMap{{"Key", "in-list"}}, QVariantMap{{"Flag", false}}}},
        {"{C}", QVariantMap{{"Flag", false}}},
    };
    EXPECT_EQ(ImageTags::deep_find("Model", tree).toString(), QStringLiteral("top"));
    EXPECT_EQ(ImageTags::deep_find("Key", tree).toString(), QStringLiteral("deep-a"));
    // A stored false must come back as a valid Bool; only an invalid QVariant means that nothing
    // was found.
    const QVariant flag = ImageTags::deep_find("Flag", tree);
    EXPECT_EQ(flag.typeId(), QMetaType::Bool);
    EXPECT_FALSE(flag.toBool());
    EXPECT_FALSE(ImageTags::deep_find("Missing", tree).isValid());
    EXPECT_FALSE(ImageTags::deep_find("{A}", QVariant(QStringLiteral("text"))).isValid());
}

} // namespace

TEST(ImageTags, CameraTimesAreReadInTheSystemZoneOfTheMoment) {
    const QString text = QStringLiteral("2024:01:15 13:00:00");
    ScopedTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(ImageTags::parse_exif_date(text)->toUTC(),
              QDateTime(QDate(2024, 1, 15), QTime(12, 0), QTimeZone::utc()));
    // The zone changes between two calls in one process, so it cannot be remembered from the
    // first. In January 13:00 is 12:00 UTC in Berlin (UTC+1) and 18:00 UTC in New York (UTC-5).
    ScopedTimeZone new_york("America/New_York");
    EXPECT_EQ(ImageTags::parse_exif_date(text)->toUTC(),
              QDateTime(QDate(2024, 1, 15), QTime(18, 0), QTimeZone::utc()));
}
