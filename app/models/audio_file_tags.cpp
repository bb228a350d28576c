#include "app/models/audio_file_tags.h"

#include "app/lib/logging.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QStringList>
#include <QtDebug>

#include <taglib/fileref.h>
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
    return QString::fromStdString(s.to8Bit(true));
}

QString joined(const TagLib::StringList& values) {
    QStringList out;
    for (const TagLib::String& v : values)
        out.append(from_taglib(v));
    return out.join(QStringLiteral(", "));
}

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
                       .arg(four_char_code(UnsupportedPropertyError));
            return std::nullopt;
        }
        const TagLib::PropertyMap props = ref.file()->properties();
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
