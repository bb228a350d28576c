#include "app/models/image_tags.h"

#include "platform/regular_file.h"
#include "platform/system_time_zone.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QVariantList>

#include <exiv2/exiv2.hpp>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Larger files are no pictures whose tags are worth reading in the preview of a name.
constexpr qint64 kMaxImageBytes = 4ll * 1024 * 1024 * 1024;

void prepare_exiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // XMP set-up is not thread-safe; do it once before any reader runs.
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

QString ascii_text(const std::string& s) {
    QString t = QString::fromUtf8(s.data(), qsizetype(s.size()));
    while (!t.isEmpty() && t.back() == QChar(u'\0'))
        t.chop(1);
    return t;
}

std::optional<double> rational_value(const Exiv2::Value& v, long i) {
    const Exiv2::Rational r = v.toRational(i);
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

// A number the way resolutions are shown: an integer when whole.
QVariant whole_or_real(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return QVariant(qlonglong(d));
    return QVariant(d);
}

bool is_integer_type(Exiv2::TypeId t) {
    switch (t) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::tiffIfd:
    case Exiv2::unsignedLongLong:
    case Exiv2::signedLongLong:
    case Exiv2::tiffIfd8:
        return true;
    default:
        return false;
    }
}

// Long arrays are tables (tone curves, strip offsets), not properties anyone names files by.
constexpr long MaxArrayCount = 32;

QVariant exif_value(const Exiv2::Exifdatum& d) {
    const Exiv2::Value& v = d.value();
    const Exiv2::TypeId type = d.typeId();
    const long n = d.count();
    if (type == Exiv2::asciiString || type == Exiv2::string)
        return ascii_text(v.toString());
    if (type == Exiv2::comment) {
        if (const auto* c = dynamic_cast<const Exiv2::CommentValue*>(&v))
            return ascii_text(c->comment());
        return {};
    }
    if (n <= 0 || n > MaxArrayCount)
        return {};
    QVariantList list;
    for (long i = 0; i < n; ++i) {
        if (is_integer_type(type)) {
            list.append(QVariant(qlonglong(v.toLong(i))));
        } else if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
            const std::optional<double> r = rational_value(v, i);
            if (!r)
                return {};
            list.append(QVariant(*r));
        } else if (type == Exiv2::tiffFloat || type == Exiv2::tiffDouble) {
            list.append(QVariant(double(v.toFloat(i))));
        } else {
            return {}; // undefined bytes and the like
        }
    }
    if (list.size() == 1)
        return list.front();
    return list;
}

// Degrees, minutes and seconds as unsigned decimal degrees.
QVariant gps_degrees(const Exiv2::Exifdatum& d) {
    double degrees = 0;
    double scale = 1;
    for (long i = 0; i < d.count() && i < 3; ++i) {
        const std::optional<double> part = rational_value(d.value(), i);
        if (!part)
            return {};
        degrees += *part / scale;
        scale *= 60;
    }
    return QVariant(std::fabs(degrees));
}

QVariant gps_time_stamp(const Exiv2::Exifdatum& d) {
    if (d.count() != 3)
        return exif_value(d);
    double parts[3];
    for (long i = 0; i < 3; ++i) {
        const std::optional<double> p = rational_value(d.value(), i);
        if (!p)
            return {};
        parts[i] = *p;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%05.2f", int(parts[0]), int(parts[1]), parts[2]);
    return QString::fromLatin1(buf);
}

QString exif_name(const std::string& tag) {
    // Exiv2 spells a few properties differently from the usual names.
    static const QHash<QString, QString> renamed{
        {QStringLiteral("SubSecTime"), QStringLiteral("SubsecTime")},
        {QStringLiteral("SubSecTimeOriginal"), QStringLiteral("SubsecTimeOriginal")},
        {QStringLiteral("SubSecTimeDigitized"), QStringLiteral("SubsecTimeDigitized")},
        {QStringLiteral("FocalLengthIn35mmFilm"), QStringLiteral("FocalLenIn35mmFilm")},
    };
    const QString name = QString::fromStdString(tag);
    return renamed.value(name, name);
}

QString gps_name(const std::string& tag) {
    QString name = QString::fromStdString(tag);
    if (name == QLatin1String("GPSVersionID"))
        return QStringLiteral("GPSVersion");
    if (name == QLatin1String("GPSDifferential"))
        return QStringLiteral("Differental");
    if (name.startsWith(QLatin1String("GPS")))
        name.remove(0, 3);
    return name;
}

bool skipped_tiff_tag(const std::string& tag) {
    // Pointers to other directories and embedded blobs.
    static const char* const skipped[] = {"ExifTag",
                                          "GPSTag",
                                          "InteroperabilityTag",
                                          "XMLPacket",
                                          "IPTCNAA",
                                          "InterColorProfile",
                                          "PrintImageMatching",
                                          "JPEGInterchangeFormat",
                                          "JPEGInterchangeFormatLength"};
    for (const char* s : skipped)
        if (tag == s)
            return true;
    return false;
}

// The JFIF density of a JPEG, as dots per inch; nothing without a JFIF header or units.
std::optional<std::pair<QVariant, QVariant>> jfif_dpi(QFile& f) {
    if (!f.seek(0))
        return std::nullopt;
    const QByteArray h = f.read(18);
    if (h.size() < 18 || uchar(h[0]) != 0xFF || uchar(h[1]) != 0xD8 || uchar(h[2]) != 0xFF ||
        uchar(h[3]) != 0xE0 || h.mid(6, 5) != QByteArray("JFIF\0", 5))
        return std::nullopt;
    const int units = uchar(h[13]);
    const int x = (uchar(h[14]) << 8) | uchar(h[15]);
    const int y = (uchar(h[16]) << 8) | uchar(h[17]);
    if (units == 1)
        return std::make_pair(QVariant(qlonglong(x)), QVariant(qlonglong(y)));
    if (units == 2)
        return std::make_pair(whole_or_real(x * 2.54), whole_or_real(y * 2.54));
    return std::nullopt;
}

// Qt's reader of the opened file, told the kind its name suggests (it looks at the content
// too).
QSize image_size(QFile& file, const QString& path) {
    if (!file.seek(0))
        return {};
    QImageReader reader(&file, QFileInfo(path).suffix().toLatin1());
    return reader.canRead() ? reader.size() : QSize();
}

QVariantMap read_properties(const QString& path) {
    // Folders, devices and pipes are no images; a pipe would block the preview and a device
    // never end. The file is checked as opened, and every reader below reads that same open
    // file, so nothing can be put in its place in between.
    QFile file;
    if (path.isEmpty() || !platform::open_regular_file(path, file, nullptr, kMaxImageBytes))
        return {};
    prepare_exiv2();

    QVariantMap top;
    Exiv2::Image::AutoPtr image;
    try {
        // Exiv2 opens a path of its own: the descriptor's, which is the checked file whatever
        // the path names by now.
        const std::string opened = "/proc/self/fd/" + std::to_string(file.handle());
        image = Exiv2::ImageFactory::open(opened, false);
        if (image.get())
            image->readMetadata();
    } catch (const std::exception&) {
        image.reset();
    }

    if (!image.get()) {
        // Formats Exiv2 does not know may still be images Qt can size.
        const QSize size = image_size(file, path);
        if (!size.isValid())
            return {};
        top.insert(QStringLiteral("PixelWidth"), qlonglong(size.width()));
        top.insert(QStringLiteral("PixelHeight"), qlonglong(size.height()));
        return top;
    }

    try {
        int width = image->pixelWidth();
        int height = image->pixelHeight();
        if (width <= 0 || height <= 0) {
            const QSize size = image_size(file, path);
            width = size.width();
            height = size.height();
        }
        if (width > 0 && height > 0) {
            top.insert(QStringLiteral("PixelWidth"), qlonglong(width));
            top.insert(QStringLiteral("PixelHeight"), qlonglong(height));
        }

        QVariantMap exif, tiff, gps;
        const Exiv2::ExifData& data = image->exifData();
        for (const Exiv2::Exifdatum& d : data) {
            const std::string group = d.groupName();
            const std::string tag = d.tagName();
            if (group == "Image") {
                if (skipped_tiff_tag(tag))
                    continue;
                QVariant v = exif_value(d);
                if ((tag == "XResolution" || tag == "YResolution") &&
                    v.typeId() == QMetaType::Double)
                    v = whole_or_real(v.toDouble());
                if (v.isValid())
                    tiff.insert(QString::fromStdString(tag), v);
            } else if (group == "Photo") {
                if (tag == "MakerNote")
                    continue;
                const QVariant v = exif_value(d);
                if (v.isValid())
                    exif.insert(exif_name(tag), v);
            } else if (group == "GPSInfo") {
                QVariant v;
                if (tag == "GPSLatitude" || tag == "GPSLongitude" || tag == "GPSDestLatitude" ||
                    tag == "GPSDestLongitude")
                    v = gps_degrees(d);
                else if (tag == "GPSTimeStamp")
                    v = gps_time_stamp(d);
                else
                    v = exif_value(d);
                if (v.isValid())
                    gps.insert(gps_name(tag), v);
            }
        }

        if (tiff.contains(QStringLiteral("Orientation")))
            top.insert(QStringLiteral("Orientation"), tiff.value(QStringLiteral("Orientation")));

        // Resolution: the EXIF one (in the unit it names), else the JFIF density.
        const QVariant xres = tiff.value(QStringLiteral("XResolution"));
        const QVariant yres = tiff.value(QStringLiteral("YResolution"));
        if (xres.isValid() && yres.isValid()) {
            const qlonglong unit = tiff.value(QStringLiteral("ResolutionUnit"), 2).toLongLong();
            if (unit == 3) {
                top.insert(QStringLiteral("DPIWidth"), whole_or_real(xres.toDouble() * 2.54));
                top.insert(QStringLiteral("DPIHeight"), whole_or_real(yres.toDouble() * 2.54));
            } else if (unit == 2) {
                top.insert(QStringLiteral("DPIWidth"), xres);
                top.insert(QStringLiteral("DPIHeight"), yres);
            }
        } else if (image->mimeType() == "image/jpeg") {
            if (auto dpi = jfif_dpi(file)) {
                top.insert(QStringLiteral("DPIWidth"), dpi->first);
                top.insert(QStringLiteral("DPIHeight"), dpi->second);
            }
        }

        if (!exif.isEmpty())
            top.insert(ImageTags::ExifDictionary, exif);
        if (!tiff.isEmpty())
            top.insert(ImageTags::TIFFDictionary, tiff);
        if (!gps.isEmpty())
            top.insert(ImageTags::GPSDictionary, gps);
    } catch (const std::exception&) {
        // A damaged file gives what was read before the damage.
    }
    return top;
}

} // namespace

QVariantMap ImageTags::tags() const {
    if (!url_.isLocalFile())
        return {};
    return read_properties(url_.toLocalFile());
}

QVariantMap ImageTags::exif_tags() const {
    return tags().value(ExifDictionary).toMap();
}

std::optional<QDateTime> ImageTags::exif_date(const QString& key) const {
    return exif_date_in(tags(), key);
}

std::optional<QDateTime> ImageTags::exif_date_in(const QVariantMap& tags, const QString& key) {
    const QVariantMap exif = tags.value(ExifDictionary).toMap();
    const auto it = exif.constFind(key);
    if (it == exif.cend())
        return std::nullopt;
    return parse_exif_date(it.value().toString());
}

std::optional<QDateTime> ImageTags::exif_instant_in(const QVariantMap& tags, const QString& key,
                                                    const icu::TimeZone& zone) {
    // Read in place: asked for the date of every name.
    const auto sub = tags.constFind(ExifDictionary);
    if (sub == tags.cend())
        return std::nullopt;
    const QVariantMap converted =
        sub.value().typeId() == QMetaType::QVariantMap ? QVariantMap() : sub.value().toMap();
    const QVariantMap& exif = sub.value().typeId() == QMetaType::QVariantMap
                                  ? *static_cast<const QVariantMap*>(sub.value().constData())
                                  : converted;
    const auto it = exif.constFind(key);
    if (it == exif.cend())
        return std::nullopt;
    const std::optional<qint64> msecs =
        it.value().typeId() == QMetaType::QString
            ? exif_date_msecs(*static_cast<const QString*>(it.value().constData()), zone)
            : exif_date_msecs(it.value().toString(), zone);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
}

std::optional<QDateTime> ImageTags::exif_original_date() const {
    return exif_date(ExifDateTimeOriginal);
}

std::optional<QDateTime> ImageTags::exif_digitized_date() const {
    return exif_date(ExifDateTimeDigitized);
}

namespace {

// Two to four ASCII digits at `at`, as a number; -1 when any is not a digit.
int digits_at(const QString& text, qsizetype at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(at + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

} // namespace

std::optional<qint64> ImageTags::exif_date_msecs(const QString& text) {
    // The camera's clock is read in the zone the names are shown in.
    return exif_date_msecs(text, *platform::system_time_zone().zone);
}

std::optional<qint64> ImageTags::exif_date_msecs(const QString& text, const icu::TimeZone& zone) {
    // "yyyy:MM:dd HH:mm:ss", exactly (a line feed after it is tolerated, as a pattern's end
    // anchor would).
    if (!(text.size() == 19 || (text.size() == 20 && text.at(19) == u'\n')) || text.at(4) != u':' ||
        text.at(7) != u':' || text.at(10) != u' ' || text.at(13) != u':' || text.at(16) != u':')
        return std::nullopt;
    const int year = digits_at(text, 0, 4);
    const int month = digits_at(text, 5, 2);
    const int day = digits_at(text, 8, 2);
    const int hour = digits_at(text, 11, 2);
    const int minute = digits_at(text, 14, 2);
    const int second = digits_at(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;

    // Making a calendar costs far more than asking it, and every name of a preview may need
    // one: each thread keeps its own, made anew when the zone changed.
    thread_local std::unique_ptr<icu::GregorianCalendar> calendar;
    thread_local icu::UnicodeString calendar_zone;
    icu::UnicodeString zone_id;
    zone.getID(zone_id);
    UErrorCode status = U_ZERO_ERROR;
    if (!calendar || calendar_zone != zone_id) {
        calendar = std::make_unique<icu::GregorianCalendar>(zone, status);
        if (U_FAILURE(status)) {
            calendar.reset();
            return std::nullopt;
        }
        calendar->setLenient(false);
        calendar_zone = zone_id;
    }
    calendar->clear();
    calendar->set(year, month - 1, day, hour, minute, second);
    const UDate when = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return qint64(when);
}

std::optional<QDateTime> ImageTags::parse_exif_date(const QString& text) {
    const std::optional<qint64> msecs = exif_date_msecs(text);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs);
}
