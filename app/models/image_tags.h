#pragma once
// Reads the image properties of one file: the property dictionary of its first image and the
// two EXIF dates. Nothing is cached: every call reads the file again.
//
// The dictionary has the shape image tokens search: top-level "PixelWidth", "PixelHeight",
// "DPIWidth", "DPIHeight", "Orientation", and the sub-dictionaries "{Exif}", "{TIFF}" and
// "{GPS}" keyed by the usual property names.
// Integers stay integers; rationals become floating-point numbers, except resolutions, which
// are integers when whole. GPS positions are unsigned decimal degrees beside their "…Ref".
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <unicode/timezone.h>

#include <optional>

class ImageTags {
public:
    explicit ImageTags(const QUrl& url) : url_(url) {}

    // The properties of the file's first image; empty when it cannot be read as an image or
    // its read overran the metadata time bound. The kind of file is told by its bytes: a
    // video, an audio file or an unknown container is never opened as an image.
    QVariantMap tags() const;
    static QVariantMap read(const QUrl& url) { return ImageTags(url).tags(); }

    // How many files were handed to Exiv2 as images since the program started.
    static int exiv2_reads_so_far();

    std::optional<QDateTime> exif_original_date() const;
    std::optional<QDateTime> exif_digitized_date() const;

    // An EXIF date text ("yyyy:MM:dd HH:mm:ss") as local wall-clock time in the Gregorian
    // calendar, whatever the user's calendar; nothing when the text does not fit or names no
    // valid moment.
    static std::optional<QDateTime> parse_exif_date(const QString& text);
    // The same moment as milliseconds since the epoch, read in the system's zone or in `zone`.
    static std::optional<qint64> exif_date_msecs(const QString& text);
    static std::optional<qint64> exif_date_msecs(const QString& text, const icu::TimeZone& zone);
    // The EXIF date under `key` of a property dictionary that tags() gave.
    static std::optional<QDateTime> exif_date_in(const QVariantMap& tags, const QString& key);
    // The same moment read in `zone` and kept in UTC, for callers that only need the instant
    // (names): it is made and read without asking the system's time-zone rules again.
    static std::optional<QDateTime> exif_instant_in(const QVariantMap& tags, const QString& key,
                                                    const icu::TimeZone& zone);

    // The value under `key` in properties of that shape: at the top level of `object` first,
    // else depth first through its dictionaries and lists. Nothing (invalid) when absent; false
    // stays false.
    static QVariant deep_find(const QString& key, const QVariant& object);
    // Whether a found value holds something a name can show: valid, not null and not false.
    static bool found(const QVariant& v) {
        return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::Bool && !v.toBool());
    }

    // Sub-dictionary keys.
    static inline const QString ExifDictionary = QStringLiteral("{Exif}");
    static inline const QString TIFFDictionary = QStringLiteral("{TIFF}");
    static inline const QString GPSDictionary = QStringLiteral("{GPS}");
    static inline const QString ExifDateTimeOriginal = QStringLiteral("DateTimeOriginal");
    static inline const QString ExifDateTimeDigitized = QStringLiteral("DateTimeDigitized");

private:
    const QUrl& url() const { return url_; }
    QVariantMap exif_tags() const;
    std::optional<QDateTime> exif_date(const QString& key) const;

    QUrl url_;
};
