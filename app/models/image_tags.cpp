#include "app/models/image_tags.h"

#include "app/models/metadata_reads.h"
#include "app/models/metadata_text.h"
#include "platform/regular_file.h"
#include "platform/system_time_zone.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QVariantList>

#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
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
        // HEIC, HEIF, AVIF, CR3 and JPEG XL are read only once this is on.
        Exiv2::enableBMFF(true);
    });
}

std::atomic<int> exiv2_reads{0};

QString ascii_text(const std::string& s) {
    return metadata_text::cleaned(QString::fromUtf8(s.data(), qsizetype(s.size())));
}

std::optional<double> rational_value(const Exiv2::Value& v, long i) {
    // Exiv2 hands unsigned rationals on as signed ones: a numerator past 2^31 would turn
    // negative.
    if (const auto* u = dynamic_cast<const Exiv2::URationalValue*>(&v)) {
        if (i < 0 || std::size_t(i) >= u->value_.size() || u->value_[std::size_t(i)].second == 0)
            return std::nullopt;
        const Exiv2::URational& r = u->value_[std::size_t(i)];
        return double(r.first) / double(r.second);
    }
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

// What the file's first bytes say it is, for the readers below.
enum class Kind {
    Exiv2Image, // a photo format Exiv2 reads
    Bitmap,     // BMP: its header is read here
    Targa,      // TGA: its header is read here
    Other,      // no photo format Exiv2 knows: Qt may still size it
    Refused,    // a video, an audio file or another container: never handed to an image reader
};

quint32 le16(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8);
}
quint32 le32(const uchar* p) {
    return le16(p) | (le16(p + 2) << 16);
}

// A BMFF file that holds a photo (HEIC, HEIF, AVIF, CR3, JPEG XL), told by the brands of its
// file-type box; MP4, MOV and 3GP videos share the box layout and are no photos.
bool bmff_photo(const QByteArray& head) {
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() >= 12 && head.mid(4, 4) == "JXL ")
        return true;
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return false;
    static const char* const photo_brands[] = {"heic", "heix", "heim", "heis", "mif1",
                                               "mif2", "avif", "avis", "crx ", "jxl "};
    const auto is_photo_brand = [](const QByteArray& brand) {
        for (const char* b : photo_brands)
            if (brand == b)
                return true;
        return false;
    };
    if (is_photo_brand(head.mid(8, 4)))
        return true;
    const qsizetype box = qsizetype((quint32(p[0]) << 24) | (quint32(p[1]) << 16) |
                                    (quint32(p[2]) << 8) | quint32(p[3]));
    for (qsizetype at = 16; at + 4 <= std::min(box, head.size()); at += 4)
        if (is_photo_brand(head.mid(at, 4)))
            return true;
    return false;
}

// A TGA header that fits the file: TGA files have no signature at their start, so the name
// (or the footer of the format's second version) must say so too.
bool targa(const QByteArray& head, qint64 size, const QString& path) {
    if (head.size() < 18)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    const int map_type = p[1];
    const int image_type = p[2];
    const int depth = p[16];
    const bool known_type = image_type == 1 || image_type == 2 || image_type == 3 ||
                            image_type == 9 || image_type == 10 || image_type == 11;
    const bool known_depth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (map_type > 1 || !known_type || !known_depth || le16(p + 12) == 0 || le16(p + 14) == 0)
        return false;
    if (size < 18 + qint64(p[0]))
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"tga" || suffix == u"icb" || suffix == u"vda" || suffix == u"vst";
}

bool targa_footer(QFile& file) {
    const qint64 size = file.size();
    if (size < 44 || !file.seek(size - 18))
        return false;
    return file.read(18) == QByteArray("TRUEVISION-XFILE.\0", 18);
}

Kind kind_of(QFile& file, Exiv2::BasicIo& io, const QString& path) {
    if (!file.seek(0))
        return Kind::Other;
    const QByteArray head = file.read(256);
    int type = Exiv2::ImageType::none;
    try {
        type = Exiv2::ImageFactory::getType(io);
    } catch (const std::exception&) {
        type = Exiv2::ImageType::none;
    }
    switch (type) {
    case Exiv2::ImageType::jpeg:
    case Exiv2::ImageType::exv:
    case Exiv2::ImageType::crw:
    case Exiv2::ImageType::tiff:
    case Exiv2::ImageType::mrw:
    case Exiv2::ImageType::png:
    case Exiv2::ImageType::cr2:
    case Exiv2::ImageType::raf:
    case Exiv2::ImageType::orf:
    case Exiv2::ImageType::xmp:
    case Exiv2::ImageType::gif:
    case Exiv2::ImageType::psd:
    case Exiv2::ImageType::jp2:
    case Exiv2::ImageType::rw2:
    case Exiv2::ImageType::pgf:
    case Exiv2::ImageType::eps:
    case Exiv2::ImageType::webp:
        return Kind::Exiv2Image;
    case Exiv2::ImageType::bmff:
        return bmff_photo(head) ? Kind::Exiv2Image : Kind::Refused;
    case Exiv2::ImageType::bmp:
        return Kind::Bitmap;
    case Exiv2::ImageType::tga:
        return Kind::Targa;
    case Exiv2::ImageType::none:
        break;
    default:
        // Exiv2's video readers (QuickTime, RIFF, Matroska, ASF) and whatever it learns later.
        return Kind::Refused;
    }
    // Containers Exiv2 has no image reader for, and audio, are never images.
    if (head.startsWith("ID3") || head.startsWith("fLaC") || head.startsWith("OggS") ||
        head.startsWith("RIFF") || head.startsWith("\x1A\x45\xDF\xA3") ||
        (head.size() >= 8 && (head.mid(4, 4) == "ftyp" || head.mid(4, 4) == "moov" ||
                              head.mid(4, 4) == "mdat" || head.mid(4, 4) == "wide")))
        return Kind::Refused;
    if (targa(head, file.size(), path) ||
        (targa(head, file.size(), QStringLiteral("x.tga")) && targa_footer(file)))
        return Kind::Targa;
    return Kind::Other;
}

// The size a BMP's header gives: the 16-bit fields of the OS/2 header, else the 32-bit ones,
// whose negative height means the rows run top down.
QSize bitmap_size(QFile& file) {
    if (!file.seek(0))
        return {};
    const QByteArray h = file.read(26);
    if (h.size() < 22 || !h.startsWith("BM"))
        return {};
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    const quint32 header = le32(p + 14);
    if (header == 12)
        return QSize(int(le16(p + 18)), int(le16(p + 20)));
    if (header < 16 || h.size() < 26)
        return {};
    const auto width = qint32(le32(p + 18));
    const auto height = qint32(le32(p + 22));
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return {};
    return QSize(width, height < 0 ? -height : height);
}

QSize targa_size(QFile& file) {
    if (!file.seek(0))
        return {};
    const QByteArray h = file.read(18);
    if (h.size() < 18)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    return QSize(int(le16(p + 12)), int(le16(p + 14)));
}

// The size a JPEG XL codestream's header gives (its first bytes, bit by bit from the lowest),
// found bare or in the container's first codestream box. Exiv2 reads only the container's
// EXIF.
QSize jxl_size(const QByteArray& head) {
    QByteArray code;
    if (head.startsWith("\xFF\x0A")) {
        code = head.mid(2);
    } else {
        const auto* p = reinterpret_cast<const uchar*>(head.constData());
        for (qsizetype at = 0; at + 8 <= head.size();) {
            const qsizetype box = qsizetype((quint32(p[at]) << 24) | (quint32(p[at + 1]) << 16) |
                                            (quint32(p[at + 2]) << 8) | quint32(p[at + 3]));
            const QByteArray type = head.mid(at + 4, 4);
            if (type == "jxlc" && head.mid(at + 8, 2) == "\xFF\x0A") {
                code = head.mid(at + 10);
                break;
            }
            if (type == "jxlp" && head.mid(at + 12, 2) == "\xFF\x0A") {
                code = head.mid(at + 14);
                break;
            }
            if (box < 8)
                break;
            at += box;
        }
    }
    if (code.size() < 9)
        return {};
    qsizetype bit = 0;
    const auto bits = [&](int n) {
        quint32 v = 0;
        for (int i = 0; i < n && bit / 8 < code.size(); ++i, ++bit)
            v |= quint32((uchar(code[bit / 8]) >> (bit % 8)) & 1) << i;
        return v;
    };
    const auto dimension = [&](bool div8) -> quint32 {
        if (div8)
            return (bits(5) + 1) * 8;
        static const int widths[] = {9, 13, 18, 30};
        return bits(widths[bits(2)]) + 1;
    };
    const bool div8 = bits(1) != 0;
    const quint32 height = dimension(div8);
    const quint32 ratio = bits(3);
    static const quint32 ratios[][2] = {{1, 1}, {12, 10}, {4, 3}, {3, 2}, {16, 9}, {5, 4}, {2, 1}};
    const quint64 width = ratio == 0
                              ? dimension(div8)
                              : quint64(height) * ratios[ratio - 1][0] / ratios[ratio - 1][1];
    if (width == 0 || width > quint64(std::numeric_limits<int>::max()) ||
        height > quint32(std::numeric_limits<int>::max()))
        return {};
    return QSize(int(width), int(height));
}

QVariantMap size_only(const QSize& size) {
    QVariantMap top;
    if (size.isValid() && !size.isEmpty()) {
        top.insert(QStringLiteral("PixelWidth"), qlonglong(size.width()));
        top.insert(QStringLiteral("PixelHeight"), qlonglong(size.height()));
    }
    return top;
}

// An EXIF date text from the seconds a time stamp counts: Canon's raw files store the
// camera's wall-clock time as if it were UTC.
QString date_text_of_wall_clock_seconds(qint64 seconds) {
    const auto t = std::time_t(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return {};
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", &parts) == 0)
        return {};
    return QString::fromLatin1(buf);
}

// The capture time of a Canon CRW file (the CIFF record 0x180e), searched through its heaps.
// Exiv2 turns it into text in the machine's time zone, so the same file would give another
// date under another zone.
std::optional<QString> crw_capture_time(QFile& file) {
    constexpr qint64 kMaxHeap = 64ll * 1024 * 1024;
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(14);
    if (head.size() < 14 || !head.startsWith("II") || head.mid(6, 8) != "HEAPCCDR")
        return std::nullopt;
    const qint64 start = le32(reinterpret_cast<const uchar*>(head.constData()) + 2);
    const qint64 end = file.size();
    if (start < 14 || start >= end || end - start > kMaxHeap || !file.seek(start))
        return std::nullopt;
    const QByteArray heap = file.read(end - start);
    const auto* base = reinterpret_cast<const uchar*>(heap.constData());
    // A heap's table starts where its last four bytes say; entries point into the heap.
    std::function<std::optional<QString>(qint64, qint64, int)> search =
        [&](qint64 from, qint64 to, int depth) -> std::optional<QString> {
        if (depth > 8 || to - from < 6 || to > heap.size())
            return std::nullopt;
        const qint64 table = from + le32(base + to - 4);
        if (table < from || table + 2 > to)
            return std::nullopt;
        const qint64 count = le16(base + table);
        if (table + 2 + count * 10 > to)
            return std::nullopt;
        for (qint64 i = 0; i < count; ++i) {
            const uchar* e = base + table + 2 + i * 10;
            const quint32 tag = le16(e);
            const qint64 size = le32(e + 2);
            const qint64 offset = from + le32(e + 6);
            const quint32 location = tag & 0xC000;
            const quint32 kind = tag & 0x3800;
            if (location != 0 || offset < from || size > to - offset)
                continue;
            if ((tag & 0x3FFF) == 0x180E && size >= 4)
                return date_text_of_wall_clock_seconds(le32(base + offset));
            if (kind == 0x2800 || kind == 0x3000)
                if (auto found = search(offset, offset + size, depth + 1))
                    return found;
        }
        return std::nullopt;
    };
    std::optional<QString> found = search(0, heap.size(), 0);
    if (found && found->isEmpty())
        return std::nullopt;
    return found;
}

// An XMP date ("2012-01-05T15:09:02+01:00") as EXIF date text, with the time as written:
// the zone it names is not applied.
std::optional<QString> xmp_wall_clock_text(const std::string& value) {
    const QString v = QString::fromStdString(value).trimmed();
    if (v.size() < 16 || v.at(4) != u'-' || v.at(7) != u'-' || v.at(10) != u'T' || v.at(13) != u':')
        return std::nullopt;
    QString seconds = QStringLiteral("00");
    if (v.size() >= 19 && v.at(16) == u':')
        seconds = v.mid(17, 2);
    const QString text = v.left(4) + u':' + v.mid(5, 2) + u':' + v.mid(8, 2) + u' ' + v.mid(11, 2) +
                         u':' + v.mid(14, 2) + u':' + seconds;
    if (!ImageTags::exif_date_msecs(text, *icu::TimeZone::getGMT()))
        return std::nullopt;
    return text;
}

QVariantMap read_properties(const QString& path) {
    // Folders, devices and pipes are no images; a pipe would block the preview and a device
    // never end. The file is checked as opened, and every reader below reads that same open
    // file, so nothing can be put in its place in between.
    QFile file;
    if (path.isEmpty() || !platform::open_regular_file(path, file, nullptr, kMaxImageBytes))
        return {};
    prepare_exiv2();

    // Exiv2 opens a path of its own: the descriptor's, which is the checked file whatever the
    // path names by now. So it never sees the file's name: the kind comes from the bytes.
    const std::string opened = "/proc/self/fd/" + std::to_string(file.handle());
    Kind kind = Kind::Other;
    {
        Exiv2::FileIo io(opened);
        kind = kind_of(file, io, path);
    }
    switch (kind) {
    case Kind::Refused:
        return {};
    case Kind::Bitmap:
        return size_only(bitmap_size(file));
    case Kind::Targa:
        return size_only(targa_size(file));
    case Kind::Other:
        // Formats Exiv2 does not know may still be images Qt can size.
        if (file.seek(0))
            if (const QSize size = jxl_size(file.read(256)); size.isValid())
                return size_only(size);
        return size_only(image_size(file, path));
    case Kind::Exiv2Image:
        break;
    }

    QVariantMap top;
    Exiv2::Image::AutoPtr image;
    try {
        ++exiv2_reads;
        image = Exiv2::ImageFactory::open(opened, false);
        if (image.get())
            image->readMetadata();
    } catch (const std::exception&) {
        image.reset();
    }

    if (!image.get())
        return size_only(image_size(file, path));

    try {
        int width = image->pixelWidth();
        int height = image->pixelHeight();
        if ((width <= 0 || height <= 0) && file.seek(0)) {
            if (const QSize size = jxl_size(file.read(256)); size.isValid()) {
                width = size.width();
                height = size.height();
            }
        }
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

        // Dates as the camera's clock read them, whatever the machine's time zone.
        if (image->imageType() == Exiv2::ImageType::crw) {
            if (const std::optional<QString> taken = crw_capture_time(file))
                exif.insert(ImageTags::ExifDateTimeOriginal, *taken);
        } else if (image->imageType() == Exiv2::ImageType::xmp) {
            const Exiv2::XmpData& xmp = image->xmpData();
            const auto from_xmp = [&](const QString& key, std::initializer_list<const char*> keys) {
                exif.remove(key);
                for (const char* k : keys) {
                    const auto it = xmp.findKey(Exiv2::XmpKey(k));
                    if (it == xmp.end())
                        continue;
                    if (const std::optional<QString> text = xmp_wall_clock_text(it->toString())) {
                        exif.insert(key, *text);
                        return;
                    }
                }
            };
            from_xmp(ImageTags::ExifDateTimeOriginal,
                     {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"});
            from_xmp(ImageTags::ExifDateTimeDigitized,
                     {"Xmp.exif.DateTimeDigitized", "Xmp.xmp.CreateDate"});
        }

        // A raw file whose picture Exiv2 does not size (CR3) still names its size in EXIF.
        if (!top.contains(QStringLiteral("PixelWidth"))) {
            const qlonglong w = exif.value(QStringLiteral("PixelXDimension")).toLongLong();
            const qlonglong h = exif.value(QStringLiteral("PixelYDimension")).toLongLong();
            if (w > 0 && h > 0) {
                top.insert(QStringLiteral("PixelWidth"), w);
                top.insert(QStringLiteral("PixelHeight"), h);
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
    const QString path = url_.toLocalFile();
    return metadata_reads::run_as<QVariantMap>(QStringLiteral("image:") + path,
                                               [path] { return read_properties(path); })
        .value_or(QVariantMap());
}

int ImageTags::exiv2_reads_so_far() {
    return exiv2_reads.load();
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

QVariant ImageTags::deep_find(const QString& key, const QVariant& object) {
    // Read in place: the property dictionaries are searched for every image field of every
    // name, and copying each level would cost more than the search.
    const auto search = [&key](const auto& elements) {
        QVariant last;
        for (const QVariant& element : elements) {
            const int type = element.typeId();
            if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList) {
                last = QVariant(); // a plain value holds nothing to search
                continue;
            }
            last = deep_find(key, element);
            if (found(last))
                return last;
        }
        return last;
    };
    if (object.typeId() == QMetaType::QVariantMap) {
        const QVariantMap& map = *static_cast<const QVariantMap*>(object.constData());
        const auto it = map.constFind(key);
        if (it != map.cend())
            return it.value().isValid() ? it.value() : QVariant();
        return search(map);
    }
    if (object.typeId() == QMetaType::QVariantList)
        return search(*static_cast<const QVariantList*>(object.constData()));
    return {};
}
