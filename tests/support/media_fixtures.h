#pragma once
// Tiny media files made at test time: JPEG images with EXIF data written through Exiv2, and
// MP3, FLAC, Ogg Vorbis and M4A files with tags written through TagLib.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace media_fixtures {

// Exiv2 keys ("Exif.Image.Make") with values in Exiv2's text form ("Canon", "72/1").
using ExifEntries = QList<QPair<QString, QString>>;

// A width × height JPEG with the EXIF entries; false when it could not be written.
bool write_jpeg(const QString& path, int width, int height, const ExifEntries& exif = {});
// The EXIF entries of the image at `path` as Exiv2 reads them back, in its text form; none when
// the file cannot be read.
std::optional<ExifEntries> read_exif(const QString& path);
// A PNG without EXIF data.
bool write_png(const QString& path, int width, int height);

// Audio files of a few silent frames whose tags (TagLib property names such as "ARTIST",
// "TRACKNUMBER") hold the given texts. An empty map writes no tags.
bool write_mp3(const QString& path, const QVariantMap& tags);
bool write_flac(const QString& path, const QVariantMap& tags);
bool write_ogg(const QString& path, const QVariantMap& tags);
// An MPEG-4 audio file holding only its movie header.
bool write_m4a(const QString& path, const QVariantMap& tags);

// The PNG of `image` with tEXt entries right after its header chunk, as thumbnail caches
// write them.
QByteArray png_with_text(const QImage& image, const QList<QPair<QByteArray, QByteArray>>& text);
// Four bytes, most significant first, as PNG chunk lengths are written.
QByteArray be32(quint32 v);

// Sets the access and modification times (seconds since the epoch) with utimensat.
bool set_modification_time(const QString& path, qint64 seconds);

} // namespace media_fixtures
