/*
 * Covers how image properties become token text, from the named constructors and the formatting of
 * single values to files written on the spot with Exif entries. An expansion looks for the
 * property in the file's record, which keeps what was read, so later expansions need no file. The
 * record is either found by path, after load(), or handed over inside a RenameItem. The tests also
 * hold apart a property that is present but empty and one that is absent.
 */
#include "app/core/vt_file_repository.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/token_metadata_cache.h"
#include "support/loaded_files.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Tests on this fixture write a file into dir, pass its path to load(), then expand. The helper
// hands over the path alone, so any kept record has to be found through it.
class ImageTokenFiles : public LoadedFilesTest {
protected:
    static std::optional<QString> expand(const TokenPtr& t, const QString& path) {
        return t->expand(QStringLiteral("name"), path);
    }
};

TEST(ImageToken, ConstructorsNameTheirPropertiesAndLabels) {
    const struct {
        TokenPtr token;
        const char* value;
        const char* label;
    } cases[] = {
        {ImageToken::width(), "PixelWidth", "Width"},
        {ImageToken::height(), "PixelHeight", "Height"},
        {ImageToken::dpi_width(), "DPIWidth", "DPI Width"},
        {ImageToken::dpi_height(), "DPIHeight", "DPI Height"},
        {ImageToken::longitude(), "Longitude", "Longitude"},
        {ImageToken::latitude(), "Latitude", "Latitude"},
        {ImageToken::altitude(), "Altitude", "Altitude"},
        {ImageToken::make(), "Make", "Camera Make"},
        {ImageToken::model(), "Model", "Camera Model"},
        {ImageToken::subsec_original(), "SubsecTimeOriginal", "Subseconds Original"},
        {ImageToken::subsec_digitized(), "SubsecTimeDigitized", "Subseconds Digitized"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.token->value().toString(), QString::fromLatin1(c.value));
        EXPECT_EQ(c.token->label().toString(), QString::fromLatin1(c.label));
        EXPECT_EQ(c.token->type().toString(), QStringLiteral("format"));
    }
}

TEST(ImageToken, EqualityComparesTheWholeRecord) {
    EXPECT_TRUE(ImageToken::width()->isEqual(*ImageToken::width()));
    EXPECT_FALSE(ImageToken::width()->isEqual(*ImageToken::height()));
    const TokenPtr localised = ImageToken::from_h(
        QVariantMap{{"value", "PixelWidth"}, {"label", "Breite"}, {"type", "format"}});
    // Value and type agree and only the label differs, "Breite" against "Width". That is enough
    // here, whereas DateTimeToken ignores labels.
    EXPECT_FALSE(ImageToken::width()->isEqual(*localised));
}

TEST(ImageToken, ValuesTakeTheirTextForms) {
    // Integers print plainly and doubles keep a decimal part, so 72.0 does not shrink to 72. Large
    // doubles turn to an exponent, as 123456789012345.0 shows although its digits would fit. The
    // booleans are uneven: true has a text, false has none. Lists are joined with a comma and a
    // space, maps give nothing, and an empty string counts as a text.
    const struct {
        QVariant value;
        std::optional<QString> text;
    } cases[] = {
        {QVariant(qlonglong(4032)), QStringLiteral("4032")},
        {QVariant(qlonglong(-7)), QStringLiteral("-7")},
        {QVariant(72.0), QStringLiteral("72.0")},
        {QVariant(0.5), QStringLiteral("0.5")},
        {QVariant(48.858222), QStringLiteral("48.858222")},
        {QVariant(1e20), QStringLiteral("1.0e+20")},
        {QVariant(123456789012345.0), QStringLiteral("1.23456789012345e+14")},
        {QVariant(std::numeric_limits<double>::infinity()), QStringLiteral("Infinity")},
        {QVariant(-std::numeric_limits<double>::infinity()), QStringLiteral("-Infinity")},
        {QVariant(std::nan("")), QStringLiteral("NaN")},
        {QVariant(true), QStringLiteral("true")},
        {QVariant(false), std::nullopt},
        {QVariant(QStringLiteral("")), QStringLiteral("")},
        {QVariant(QVariantList{qlonglong(100), qlonglong(200)}), QStringLiteral("100, 200")},
        {QVariant(QVariantMap{{"a", 1}}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageToken::property_text(c.value), c.text) << c.value.toString().toStdString();
}

// Read once and kept on the record, as token_caching_test.cpp shows for both kinds; here what the
// properties read from a file give.
TEST_F(ImageTokenFiles, PropertiesOfALoadedImageGiveTheirTexts) {
    const QString p = dir.filePath(QStringLiteral("cam.jpg"));
    ASSERT_TRUE(media_fixtures::write_jpeg(
        p, 40, 30, {{"Exif.Image.Model", "X100: V"}, {"Exif.Photo.SubSecTimeOriginal", "37"}}));
    load({p});
    EXPECT_EQ(expand(ImageToken::width(), p), std::optional<QString>(QStringLiteral("40")));
    EXPECT_EQ(expand(ImageToken::height(), p), std::optional<QString>(QStringLiteral("30")));
    // The colon stored in the model name comes out as a slash; the rest of the text is kept.
    EXPECT_EQ(expand(ImageToken::model(), p), std::optional<QString>(QStringLiteral("X100/ V")));
    // The token spells the key "Subsec" while the Exif entry written above says "SubSec", and the
    // value is still found. Going through from_h shows that a stored token works like a
    // constructed one.
    const TokenPtr stored_subsec = ImageToken::from_h(
        QVariantMap{{"value", "SubsecTimeOriginal"}, {"label", "x"}, {"type", "format"}});
    EXPECT_EQ(expand(stored_subsec, p), std::optional<QString>(QStringLiteral("37")));
    // The fixture wrote no position, so the property is absent and gives no text.
    EXPECT_EQ(expand(ImageToken::latitude(), p), std::nullopt);
}

TEST_F(ImageTokenFiles, ARecordHandedWithTheNameIsReadAndFilledDirectly) {
    const QString p = dir.filePath(QStringLiteral("held.jpg"));
    ASSERT_TRUE(media_fixtures::write_jpeg(p, 20, 10));
    load({}); // in no list: the record reaches the token only with the name
    // Held for the whole test, because the RenameItem built in the lambda receives only a bare
    // pointer to it.
    const auto record = VTFileWrapper::fileWrapperWithPath(p);
    const auto expand_held = [&](const TokenPtr& t) {
        return t->expand(QStringLiteral("name"), RenameItem(p, 0, record.get()));
    };
    // This first expansion reads the file and leaves all its properties on the record, not just
    // the width.
    EXPECT_EQ(expand_held(ImageToken::width()), std::optional<QString>(QStringLiteral("20")));
    EXPECT_TRUE(record->metadata() && record->metadata()->contains(TokenMetadataCache::ImageEntry));
    // With the file gone, a height of 10 can only come from what the width expansion stored. Given
    // the path alone, the token has neither record nor file and gives nothing.
    ASSERT_TRUE(QFile::remove(p));
    EXPECT_EQ(expand_held(ImageToken::height()), std::optional<QString>(QStringLiteral("10")));
    EXPECT_EQ(expand(ImageToken::height(), p), std::nullopt);

    // What a key's search found is kept beside the properties, and dropped with them.
    const QVariantMap found =
        record->metadata()->value(TokenMetadataCache::ImageFoundEntry).toMap();
    // Search results are keyed by the token's value, with one entry for each of the two properties
    // expanded so far.
    EXPECT_EQ(found.value(QStringLiteral("PixelHeight")).toInt(), 10);
    EXPECT_TRUE(found.contains(QStringLiteral("PixelWidth")));
    // Replacing the properties has to discard the earlier search results as well. If they stayed,
    // the next expansion would still answer 10 instead of 99.
    TokenMetadataCache::store_entry(RenameItem(p, 0, record.get()), TokenMetadataCache::ImageEntry,
                                    {{"PixelHeight", 99}});
    EXPECT_FALSE(record->metadata()->contains(TokenMetadataCache::ImageFoundEntry));
    EXPECT_EQ(expand_held(ImageToken::height()), std::optional<QString>(QStringLiteral("99")));
}

TEST_F(ImageTokenFiles, AnEmptyPropertyTextIsAResult) {
    const QString p = dir.filePath(QStringLiteral("nomake.jpg"));
    ASSERT_TRUE(media_fixtures::write_jpeg(p, 8, 8, {{"Exif.Image.Make", ""}}));
    load({p});
    // Whether the file holds the empty entry is Exiv2's to say (a version may drop an empty
    // text as it writes): held, it expands to the empty text; dropped, to nothing.
    const std::optional<media_fixtures::ExifEntries> written = media_fixtures::read_exif(p);
    ASSERT_TRUE(written);
    // Compares key and text together, so an entry with some other text would not count as held.
    const bool held = written->contains({QStringLiteral("Exif.Image.Make"), QString()});
    EXPECT_EQ(expand(ImageToken::make(), p),
              held ? std::optional<QString>(QString()) : std::optional<QString>())
        << "the file holds the empty text: " << held;
    // Puts the empty text straight into the cache, under the nested "{TIFF}" map, so the last
    // check does not depend on what the file kept.
    TokenMetadataCache::store_entry(p, TokenMetadataCache::ImageEntry,
                                    {{"{TIFF}", QVariantMap{{"Make", QStringLiteral("")}}}});
    EXPECT_EQ(expand(ImageToken::make(), p), std::optional<QString>(QString()));
}

} // namespace
