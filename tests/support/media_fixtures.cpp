/*
 * Builds small media files from raw bytes or QImage pictures, then lets Exiv2 and TagLib add the
 * metadata. Each audio writer assembles its container in memory, stores it with write_bytes and
 * passes the path to tag_file, which reopens it, so the bytes must already form a structure TagLib
 * accepts. The file writers report failure as false. The M4A and PNG text builders share be32 for
 * their lengths.
 */
#include "support/media_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <exiv2/exiv2.hpp>
#include <taglib/fileref.h>
#include <taglib/oggpage.h>
#include <taglib/tbytevectorlist.h>
#include <taglib/tpropertymap.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace media_fixtures {
namespace {

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// FileRef goes by the file's extension, so the path needs one that fits the format. Values pass
// through toString: a number 7 is stored as "7".
bool tag_file(const QString& path, const QVariantMap& tags) {
    if (tags.isEmpty())
        return true;
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    if (ref.isNull())
        return false;
    TagLib::PropertyMap props;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        props.insert(TagLib::String(it.key().toStdString(), TagLib::String::UTF8),
                     TagLib::StringList(TagLib::String(it.value().toString().toStdString(),
                                                       TagLib::String::UTF8)));
    ref.file()->setProperties(props);
    return ref.save();
}

TagLib::ByteVector bytes(const QByteArray& b) {
    return TagLib::ByteVector(b.constData(), unsigned(b.size()));
}

// Lowest byte first, as Vorbis headers need: 44100 is 0xAC44 and gives 44 AC 00 00.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

bool write_jpeg(const QString& path, int width, int height, const ExifEntries& exif) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path, "JPEG"))
        return false;
    if (exif.isEmpty())
        return true;
    try {
        auto img = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString(), false);
        img->readMetadata();
        Exiv2::ExifData data;
        // Exiv2 parses each text into the type of its tag. A key listed twice keeps the later
        // value, and a malformed key throws.
        for (const auto& [key, value] : exif)
            data[key.toStdString()] = value.toStdString();
        img->setExifData(data);
        img->writeMetadata();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::optional<ExifEntries> read_exif(const QString& path) {
    try {
        auto img = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString(), false);
        img->readMetadata();
        // An image without EXIF data gives an empty list, unlike the nullopt of an unreadable
        // file.
        ExifEntries entries;
        for (const Exiv2::Exifdatum& datum : img->exifData())
            entries.append(
                {QString::fromStdString(datum.key()), QString::fromStdString(datum.toString())});
        return entries;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool write_png(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    return image.save(path, "PNG");
}

bool write_mp3(const QString& path, const QVariantMap& tags) {
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QByteArray data;
    // The frames must follow each other exactly, so that a parser finds the next header 417 bytes
    // on: 144 × 128000 / 44100 = 417.9, cut to 417.
    for (int i = 0; i < 8; ++i)
        data += frame;
    return write_bytes(path, data) && tag_file(path, tags);
}

bool write_flac(const QString& path, const QVariantMap& tags) {
    QByteArray data("fLaC");
    // The last metadata block: STREAMINFO, 34 bytes.
    data += QByteArray::fromHex("80000022");
    // The fields from here to the MD5 must fill the announced 34 bytes: 4 + 6 + 8 + 16.
    data += QByteArray::fromHex("10001000");     // block sizes 4096
    data += QByteArray::fromHex("000000000000"); // frame sizes unknown
    // 44100 Hz, 2 channels, 16 bits, 0 samples: 20 + 3 + 5 + 36 bits.
    data += QByteArray::fromHex("0AC442F000000000");
    data += QByteArray(16, '\0'); // MD5
    data += QByteArray(64, '\0');
    return write_bytes(path, data) && tag_file(path, tags);
}

bool write_ogg(const QString& path, const QVariantMap& tags) {
    QByteArray id("\x01vorbis", 7);
    id += le32(0);     // version
    id += char(2);     // channels
    id += le32(44100); // rate
    id += le32(0) + le32(128000) + le32(0);
    // Two exponents share the byte: the low half, 8, gives 256 samples and the high half, 11,
    // gives 2048.
    id += char(0xB8); // block sizes
    id += char(1);    // framing
    QByteArray comment("\x03vorbis", 7);
    const QByteArray vendor("fixture");
    // Vendor length and text, a count of zero comments, then the framing bit; tag_file adds the
    // real comments later.
    comment += le32(quint32(vendor.size())) + vendor + le32(0) + char(1);
    QByteArray setup("\x05vorbis", 7);
    setup += QByteArray(8, '\0');

    QByteArray file;
    {
        // Vorbis wants the identification header alone on the first page, hence two paginate calls
        // with one serial number, starting at pages 0 and 1.
        TagLib::ByteVectorList first;
        first.append(bytes(id));
        auto pages = TagLib::Ogg::Page::paginate(first, TagLib::Ogg::Page::SinglePagePerGroup,
                                                 0x1234, 0, false, true, false);
        for (auto* p : pages) {
            const TagLib::ByteVector r = p->render();
            file += QByteArray(r.data(), int(r.size()));
            // The caller owns the pages paginate returns, so each is deleted once rendered.
            delete p;
        }
    }
    {
        TagLib::ByteVectorList rest;
        rest.append(bytes(comment));
        rest.append(bytes(setup));
        auto pages = TagLib::Ogg::Page::paginate(rest, TagLib::Ogg::Page::SinglePagePerGroup,
                                                 0x1234, 1, false, true, false);
        for (auto* p : pages) {
            const TagLib::ByteVector r = p->render();
            file += QByteArray(r.data(), int(r.size()));
            delete p;
        }
    }
    return write_bytes(path, file) && tag_file(path, tags);
}

QByteArray be32(quint32 v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (24 - 8 * i)) & 0xff);
    return out;
}

namespace {
QByteArray box(const char* type, const QByteArray& body) {
    // The size counts its own 8-byte header: a 100-byte mvhd body makes a box of 108, and the moov
    // around it 116.
    return be32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}
} // namespace

bool write_m4a(const QString& path, const QVariantMap& tags) {
    const QByteArray ftyp = box("ftyp", QByteArray("M4A ") + be32(0) + "M4A mp42isom");
    QByteArray mvhd(100, '\0');
    mvhd[14] = char(0xE8); // time scale 1000
    mvhd[15] = char(0x03);
    mvhd[20] = char(0x01); // rate 1.0
    mvhd[24] = char(0x01); // volume 1.0
    return write_bytes(path, ftyp + box("moov", box("mvhd", mvhd))) && tag_file(path, tags);
}

bool set_modification_time(const QString& path, qint64 seconds) {
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    // Flags of 0 follow a symbolic link, so its target's times change.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

namespace {

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= uchar(ch);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

QByteArray png_with_text(const QImage& image, const QList<QPair<QByteArray, QByteArray>>& text) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Signature 8, length and type 8, IHDR data 13, CRC 4: the new chunks go in at byte 33.
    const qsizetype after_header = 8 + 8 + 13 + 4;
    QByteArray chunks;
    for (const auto& [key, value] : text) {
        const QByteArray body = QByteArray("tEXt") + key + '\0' + value;
        // The length leaves out the four type bytes, but the CRC covers them: key "A" with value
        // "bc" makes a body of 8 and a length of 4.
        chunks += be32(quint32(body.size() - 4)) + body + be32(crc32(body));
    }
    return png.left(after_header) + chunks + png.mid(after_header);
}

} // namespace media_fixtures
