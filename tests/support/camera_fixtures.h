#pragma once
// Bytes of small media files, made the way cameras, phones and tag editors lay them out, for
// the tests and the metadata bench: TIFF directories with chosen entries, JPEG, BMP (each header
// kind), TGA, Canon CRW and CR3, XMP sidecars, the HEIC, AVIF and JPEG XL photos kept in
// camera_fixtures.cpp, video and audio containers, and MP3s with ID3v2 frames and an ID3v1 tag
// as they are written, damaged or not.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace camera_fixtures {

// One TIFF directory entry: tag, field type (2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL,
// 10 SRATIONAL), value count and the value's bytes, little-endian.
struct TiffEntry {
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data;
};
using TiffEntries = std::vector<TiffEntry>;

TiffEntry ascii(quint16 tag, const QByteArray& text); // a NUL is added
TiffEntry shorts(quint16 tag, std::vector<quint16> values);
TiffEntry longs(quint16 tag, std::vector<quint32> values);
TiffEntry rationals(quint16 tag, std::vector<std::pair<quint32, quint32>> values);

// A little-endian TIFF: the first directory, with pointers to an EXIF and a GPS directory when
// those are given.
QByteArray tiff(TiffEntries ifd0, TiffEntries exif = {}, TiffEntries gps = {});
// A TIFF image of width × height (size entries added to `ifd0`).
QByteArray tiff_image(int width, int height, TiffEntries ifd0, TiffEntries exif = {},
                      TiffEntries gps = {});
// A width × height JPEG with the TIFF data as its EXIF segment (none when empty).
QByteArray jpeg(int width, int height, const QByteArray& exif_tiff = {});
QByteArray png(int width, int height);

enum class BmpHeader { Info, InfoTopDown, Os2Core };
QByteArray bmp(int width, int height, BmpHeader header);
// A true-colour TGA; with the footer of the format's second version when asked.
QByteArray tga(int width, int height, bool footer);

// A Canon CRW whose capture time is `wall_clock` (seconds counted as if the camera's clock ran
// in UTC), with make and model.
QByteArray crw(quint32 wall_clock, const QByteArray& make, const QByteArray& model);
// A Canon CR3 (ISO media with Canon's metadata box) whose first directory is `tiff`.
QByteArray cr3(const QByteArray& tiff);
// An XMP sidecar with the given exif:DateTimeOriginal text.
QByteArray xmp_sidecar(const QByteArray& date_time_original);

// Photos made with heif-enc and cjxl (see camera_fixtures.cpp): 128 × 96 HEIC and AVIF, a
// 16 × 8 JPEG XL, all with make "Canon", model "PhoneCam 7", original date 2023:04:05 06:07:08
// and digitized date 2023:04:05 06:07:09.
QByteArray heic();
QByteArray avif();
QByteArray jxl();

// Containers that are no photos: each starts as its kind does.
QByteArray mp4();
QByteArray mov();
QByteArray avi();
QByteArray mkv();
QByteArray asf();
QByteArray wav();

// An ID3v2.3 frame and a tag of such frames (raw bytes, so a test can damage one).
QByteArray id3v2_frame(const QByteArray& id, const QByteArray& payload);
QByteArray id3v2_text_frame(const QByteArray& id, const QByteArray& latin1);
QByteArray id3v2_tag(const QByteArray& frames);
// A 128-byte ID3v1.1 tag.
QByteArray id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                 const QByteArray& year, int track);
// An MP3: the bytes before its audio (an ID3v2 tag), a few silent frames, the bytes after it.
QByteArray mp3(const QByteArray& before, const QByteArray& after = {});

} // namespace camera_fixtures
