#pragma once
// Reads the information dictionary of an audio file (MP3, MP4/M4A, FLAC, Ogg and the other
// containers TagLib knows): "artist", "album", "title", "composer", "year", "track number"
// ("3/12" when the total is known), "genre", "comments" and a few more. Stateless; every call
// opens and closes the file.
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class AudioFileTags {
public:
    AudioFileTags() = delete;

    // The dictionary, or nothing when the file cannot be opened as audio or its tags cannot
    // be read (the latter is logged).
    static std::optional<QVariantMap> tags(const QUrl& url);

    // A status code as the four characters of its bytes, most significant first; bytes that
    // are no printable ASCII show as '?'.
    static QString four_char_code(std::int32_t status);

    // The status reported when an opened file has no readable tags ('pty?').
    static constexpr std::int32_t UnsupportedPropertyError = 0x7074793F;
};
