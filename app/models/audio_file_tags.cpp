#include "app/models/audio_file_tags.h"

#include "app/lib/logging.h"
#include "app/models/metadata_reads.h"
#include "app/models/metadata_text.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QtDebug>

#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>

#include <unistd.h>

namespace {

// Larger files are no songs whose tags are worth reading in the preview of a name.
constexpr qint64 kMaxAudioBytes = 4ll * 1024 * 1024 * 1024;

// The file as opened and checked, read through its descriptor (which the stream closes). It
// answers the path's name, so the kind of file is judged by its extension first, as when
// TagLib opens a path itself.
class CheckedFileStream : public TagLib::FileStream {
public:
    CheckedFileStream(int fd, QByteArray path)
        : TagLib::FileStream(fd, true), path_(std::move(path)) {}
    TagLib::FileName name() const override { return path_.constData(); }

private:
    QByteArray path_;
};

QString from_taglib(const TagLib::String& s) {
    return metadata_text::cleaned(QString::fromStdString(s.to8Bit(true)));
}

QString joined(const TagLib::StringList& values) {
    QStringList out;
    for (const TagLib::String& v : values)
        out.append(from_taglib(v));
    return out.join(QStringLiteral(", "));
}

// A year, or a date that starts with one ("2004", "2004-05-06"); a damaged frame can give any
// text at all.
bool is_year(const TagLib::String& value) {
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}([-T ].*)?$"));
    return year.match(from_taglib(value).trimmed()).hasMatch();
}

void drop_years_that_are_none(TagLib::PropertyMap& props) {
    const auto it = props.find("DATE");
    if (it == props.end())
        return;
    TagLib::StringList years;
    for (const TagLib::String& v : it->second)
        if (is_year(v))
            years.append(v);
    if (years.isEmpty())
        props.erase("DATE");
    else
        it->second = years;
}

// Fills in what `props` lacks from `other`.
void fill_in(TagLib::PropertyMap& props, TagLib::PropertyMap other) {
    drop_years_that_are_none(other);
    for (const auto& [key, values] : other) {
        if (values.isEmpty())
            continue;
        const auto it = props.find(key);
        if (it == props.end() || it->second.isEmpty())
            props.replace(key, values);
    }
}

// The ID3v2 tag at the start of an MP3, read frame by frame. TagLib stops at the first frame it
// cannot read and drops the frames after it; here a damaged frame is stepped over to the next
// frame header that fits, so every sound frame is read. Nothing when the tag has no damage.
std::optional<TagLib::PropertyMap> frames_past_damage(TagLib::IOStream& stream) {
    constexpr unsigned kMaxTagBytes = 16u * 1024 * 1024;
    stream.seek(0);
    const TagLib::ByteVector head = stream.readBlock(10);
    if (head.size() < 10 || !head.startsWith("ID3"))
        return std::nullopt;
    const int version = uchar(head[3]);
    const int flags = uchar(head[5]);
    if (version < 2 || version > 4)
        return std::nullopt;
    const auto syncsafe = [](const char* p) {
        return (unsigned(uchar(p[0]) & 0x7F) << 21) | (unsigned(uchar(p[1]) & 0x7F) << 14) |
               (unsigned(uchar(p[2]) & 0x7F) << 7) | unsigned(uchar(p[3]) & 0x7F);
    };
    const auto be = [](const char* p, int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | uchar(p[i]);
        return v;
    };
    const unsigned size = syncsafe(head.data() + 6);
    if (size == 0 || size > kMaxTagBytes)
        return std::nullopt;
    const unsigned id_size = version == 2 ? 3 : 4;
    const unsigned header_size = version == 2 ? 6 : 10;
    // The size of the frame whose header is at `h`, when the header is sound and the frame
    // fits in the `room` after it.
    const auto frame_size_at = [&](const char* h, unsigned room) -> std::optional<unsigned> {
        for (unsigned i = 0; i < id_size; ++i) {
            const char c = h[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return std::nullopt;
        }
        const char* p = h + id_size;
        unsigned n = 0;
        if (version == 2)
            n = be(p, 3);
        else if (version == 3)
            n = be(p, 4);
        else if ((uchar(p[0]) | uchar(p[1]) | uchar(p[2]) | uchar(p[3])) & 0x80)
            return std::nullopt;
        else
            n = syncsafe(p);
        if (n == 0 || n > room)
            return std::nullopt;
        return n;
    };

    const bool unsynchronised = version < 4 && (flags & 0x80);
    if (!unsynchronised) {
        // Most tags are sound: their frame headers chain up to the padding or the tag's end. Only
        // the headers are read for that, not the frames (cover pictures can be large).
        unsigned at = 0;
        if (version >= 3 && (flags & 0x40)) {
            const TagLib::ByteVector ext = stream.readBlock(4);
            if (ext.size() < 4)
                return std::nullopt;
            at = version == 3 ? 4 + be(ext.data(), 4) : syncsafe(ext.data());
        }
        bool sound = true;
        while (at + header_size <= size) {
            stream.seek(long(10 + at));
            const TagLib::ByteVector h = stream.readBlock(header_size);
            if (h.size() < header_size) {
                sound = false;
                break;
            }
            if (h[0] == 0)
                break; // padding
            const std::optional<unsigned> n = frame_size_at(h.data(), size - at - header_size);
            if (!n) {
                sound = false;
                break;
            }
            at += header_size + *n;
        }
        if (sound)
            return std::nullopt;
        stream.seek(10);
    }

    TagLib::ByteVector body = stream.readBlock(size);
    if (unsynchronised) {
        // The whole tag was unsynchronised: 0xFF 0x00 stands for 0xFF.
        TagLib::ByteVector plain;
        for (unsigned i = 0; i < body.size(); ++i) {
            plain.append(body[i]);
            if (uchar(body[i]) == 0xFF && i + 1 < body.size() && body[i + 1] == 0)
                ++i;
        }
        body = plain;
    }
    unsigned pos = 0;
    if (version >= 3 && (flags & 0x40) && body.size() >= 4)
        pos = version == 3 ? 4 + be(body.data(), 4) : syncsafe(body.data());
    const unsigned end = body.size();
    const auto frame_size = [&](unsigned at) -> std::optional<unsigned> {
        if (at + header_size > end)
            return std::nullopt;
        return frame_size_at(body.data() + at, end - at - header_size);
    };

    TagLib::ByteVector header_bytes = head;
    header_bytes[5] = char(flags & ~0xC0); // the frames below are plain and start at once
    const TagLib::ID3v2::Header header(header_bytes);
    TagLib::ID3v2::Tag tag;
    bool damaged = false;
    while (pos + header_size <= end) {
        if (body[pos] == 0 && !damaged)
            break; // padding
        const std::optional<unsigned> n = frame_size(pos);
        TagLib::ID3v2::Frame* frame = n ? TagLib::ID3v2::FrameFactory::instance()->createFrame(
                                              body.mid(pos, header_size + *n), &header)
                                        : nullptr;
        if (!frame) {
            damaged = true;
            ++pos;
            while (pos + header_size <= end && !frame_size(pos))
                ++pos;
            continue;
        }
        tag.addFrame(frame);
        pos += header_size + *n;
    }
    if (!damaged)
        return std::nullopt;
    return tag.properties();
}

// An MP3's tags: the ID3v2 frames, the sound frames of a damaged ID3v2 tag, then the ID3v1
// fields for whatever those lack.
TagLib::PropertyMap mpeg_properties(TagLib::MPEG::File& mpeg, TagLib::IOStream& stream) {
    TagLib::PropertyMap props = mpeg.properties();
    drop_years_that_are_none(props);
    if (std::optional<TagLib::PropertyMap> recovered = frames_past_damage(stream))
        fill_in(props, *recovered);
    if (TagLib::ID3v1::Tag* v1 = mpeg.ID3v1Tag(false))
        fill_in(props, v1->properties());
    return props;
}

std::optional<QVariantMap> read_tags(const QString& local);

} // namespace

QString AudioFileTags::four_char_code(std::int32_t status) {
    const auto u = std::uint32_t(status);
    QString out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = char((u >> shift) & 0xFF);
        out.append(c >= 0x20 && c < 0x7F ? QLatin1Char(c) : QLatin1Char('?'));
    }
    return out;
}

std::optional<QVariantMap> AudioFileTags::tags(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    const QString local = url.toLocalFile();
    // A read that overran the bound gives an empty dictionary, which is kept like any other, so
    // the file is not read again while it is listed.
    return metadata_reads::run_as<std::optional<QVariantMap>>(QStringLiteral("audio:") + local,
                                                              [local] { return read_tags(local); })
        .value_or(QVariantMap());
}

namespace {

std::optional<QVariantMap> read_tags(const QString& local) {
    // Only regular files: a pipe or a device would block the name preview or never end. The
    // file is checked as opened and read through that same descriptor, so nothing can be put
    // in its place in between.
    const int fd = platform::open_regular_file_descriptor(local, nullptr, kMaxAudioBytes);
    if (fd < 0)
        return std::nullopt;
    CheckedFileStream stream(fd, QFile::encodeName(local));
    if (!stream.isOpen()) {
        ::close(fd);
        return std::nullopt;
    }

    QVariantMap info;
    {
        TagLib::FileRef ref(&stream, false);
        if (ref.isNull() || !ref.file()->isValid())
            return std::nullopt;
        if (!ref.tag()) {
            // The file is let go before the line is written.
            ref = TagLib::FileRef();
            qCWarning(lcActions).noquote()
                << QStringLiteral("Error retrieving properties: error code '%1'")
                       .arg(AudioFileTags::four_char_code(AudioFileTags::UnsupportedPropertyError));
            return std::nullopt;
        }
        TagLib::PropertyMap props;
        if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file()))
            props = mpeg_properties(*mpeg, stream);
        else
            props = ref.file()->properties();
        drop_years_that_are_none(props);
        static const std::pair<const char*, const char*> names[] = {
            {"ARTIST", "artist"},
            {"ALBUM", "album"},
            {"TITLE", "title"},
            {"COMPOSER", "composer"},
            {"GENRE", "genre"},
            {"COMMENT", "comments"},
            {"LYRICIST", "lyricist"},
            {"COPYRIGHT", "copyright"},
            {"ENCODING", "encoding application"},
            {"SUBTITLE", "subtitle"},
            {"ISRC", "ISRC"},
            {"BPM", "tempo"},
            {"DATE", "year"},
        };
        for (const auto& [tag, key] : names) {
            const auto it = props.find(tag);
            if (it != props.end() && !it->second.isEmpty())
                info.insert(QString::fromLatin1(key), joined(it->second));
        }
        const auto track = props.find("TRACKNUMBER");
        if (track != props.end() && !track->second.isEmpty()) {
            QString number = from_taglib(track->second.front());
            if (!number.contains(QLatin1Char('/'))) {
                for (const char* total_key : {"TRACKTOTAL", "TOTALTRACKS"}) {
                    const auto total = props.find(total_key);
                    if (total != props.end() && !total->second.isEmpty()) {
                        number += QLatin1Char('/') + from_taglib(total->second.front());
                        break;
                    }
                }
            }
            info.insert(QStringLiteral("track number"), number);
        }
    }
    return info;
}

} // namespace
