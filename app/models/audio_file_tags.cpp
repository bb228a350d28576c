#include "app/models/audio_file_tags.h"

#include "app/lib/logging.h"

#include <QFile>
#include <QStringList>
#include <QtDebug>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <sys/stat.h>

namespace {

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
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    // Only regular files: opening a pipe or a device would block the name preview.
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;

    QVariantMap info;
    {
        TagLib::FileRef ref(path.constData(), false);
        if (ref.isNull() || !ref.file()->isValid())
            return std::nullopt;
        if (!ref.tag()) {
            // The file closes when `ref` goes out of scope, before the line is written.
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
