/*
 * Fills a name with one audio tag of a file, and zero-fills track numbers and totals. Expansion
 * takes the tags from TokenMetadataCache, or reads them from the file and stores them there.
 * Ordinary tags are then cleaned and returned, while the two track tokens both start from the
 * "track number" tag, pick their part of it and pad it to the width given by the digit delegate.
 * The delegate is held weakly behind a mutex, because it can be replaced while other threads
 * expand tokens.
 */
#include "app/models/tokens/music_token.h"

#include "app/lib/variant_kinds.h"
#include "app/models/audio_file_tags.h"
#include "app/models/metadata_text.h"
#include "app/models/tokens/token_metadata_cache.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// The width as a whole number: numbers truncate, text gives its leading integer.
std::optional<qint64> whole_width(const QVariant& w) {
    if (variant_kinds::is_integer(w))
        return w.toLongLong();
    if (variant_kinds::is_floating(w)) {
        const double d = w.toDouble();
        if (!(d == d))
            return std::nullopt;
        // Converting a double outside the range of qint64 is undefined, so the value is limited
        // first. The bounds lose nothing, as zero_fill narrows the width to 1..255 anyway.
        return d > 1e6 ? qint64(1e6) : d < -1e6 ? qint64(-1e6) : qint64(d);
    }
    if (w.typeId() == QMetaType::QString) {
        // At most nine digits are taken, so the conversion cannot overflow. Text such as "3
        // digits" gives 3, and text without a leading number gives 0, which zero_fill raises to 1.
        static const QRegularExpression lead(QStringLiteral("^\\s*([-+]?[0-9]{1,9})"));
        const QRegularExpressionMatch m = lead.match(w.toString());
        return m.hasMatch() ? m.captured(1).toLongLong() : 0;
    }
    return std::nullopt;
}

} // namespace

const TokenClass& MusicToken::token_class() {
    static const TokenClassOf<MusicToken> k(QStringLiteral("MusicToken"));
    return k;
}

TokenPtr MusicToken::tag_token(const char* value, const char* label) {
    TokenPtr t = token_class().make();
    t->initialize(QString::fromLatin1(value), QCoreApplication::translate("MusicToken", label),
                  FormatType);
    return t;
}

TokenPtr MusicToken::artist() {
    return tag_token("artist", "Artist");
}
TokenPtr MusicToken::composer() {
    return tag_token("composer", "Composer");
}
TokenPtr MusicToken::title() {
    return tag_token("title", "Title");
}
TokenPtr MusicToken::album() {
    return tag_token("album", "Album");
}
TokenPtr MusicToken::year() {
    return tag_token("year", "Year");
}
TokenPtr MusicToken::track() {
    return tag_token("track number", "Track Number");
}
TokenPtr MusicToken::track_total() {
    return tag_token("track total", "Track Total");
}

// The returned shared pointer keeps the delegate alive after the mutex is released, so the caller
// can use it without holding the lock. It is null when no delegate was set or the delegate is
// gone.
std::shared_ptr<const MusicDigitDelegate> MusicToken::digit_delegate() const {
    std::lock_guard lock(delegate_mutex_);
    return digit_delegate_.lock();
}

void MusicToken::set_digit_delegate(std::weak_ptr<const MusicDigitDelegate> delegate) {
    std::lock_guard lock(delegate_mutex_);
    digit_delegate_ = std::move(delegate);
}

bool MusicToken::is_track_number() const {
    return value().typeId() == QMetaType::QString && value().toString() == u"track number";
}

bool MusicToken::is_track_total() const {
    return value().typeId() == QMetaType::QString && value().toString() == u"track total";
}

std::optional<QString> MusicToken::extract_track_number(const std::optional<QString>& s,
                                                        bool total) {
    if (s) {
        // The pattern is not anchored, so the first number pair anywhere in the text counts:
        // "3/12" gives "3", or "12" for the total.
        static const QRegularExpression pair(QStringLiteral("([0-9]+)/([0-9]+)"));
        const QRegularExpressionMatch m = pair.match(*s);
        if (m.hasMatch())
            return m.captured(total ? 2 : 1);
    }
    // Without a pair there is no total, and the result is an empty string even when the tag itself
    // is missing. A track number instead falls back to the whole text, so "7" stays "7".
    if (total)
        return QString();
    return s;
}

std::optional<QString> MusicToken::zero_fill(const std::optional<QString>& v,
                                             const QVariant& width) {
    const std::optional<qint64> w = whole_width(width);
    if (!w || !v)
        return v;
    // A width of zero or less acts as 1, which adds no zeros, and the upper bound limits the
    // length of the padding.
    const int digits = int(std::clamp<qint64>(*w, 1, MaxDigits));

    // The leading whole number of the text: blanks, a sign, digits; anything else is 0.
    static const QRegularExpression lead(QStringLiteral("^\\s*([-+]?)([0-9]+)"));
    const QRegularExpressionMatch m = lead.match(*v);
    bool negative = false;
    QString number = QStringLiteral("0");
    if (m.hasMatch()) {
        number = m.captured(2);
        // Existing zeros go first so that the width alone decides the padding: "007" with width 2
        // becomes "07". The number stays text throughout, so a long run of digits cannot overflow.
        while (number.size() > 1 && number.front() == QLatin1Char('0'))
            number.remove(0, 1);
        // A negative zero loses its sign, so "-0" is treated as "0".
        negative = m.captured(1) == QLatin1String("-") && number != QLatin1String("0");
    }
    // The sign uses one character of the width: "-3" with width 3 leaves room for two digits and
    // gives "-03". A number longer than the room is kept whole, not cut.
    const qsizetype room = digits - (negative ? 1 : 0);
    if (number.size() < room)
        number.prepend(QString(room - number.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + number : number;
}

// With no delegate the width is an invalid QVariant, so the text passes through unchanged,
// including anything after its leading number.
std::optional<QString> MusicToken::zero_fill(const std::optional<QString>& v) const {
    const std::shared_ptr<const MusicDigitDelegate> delegate = digit_delegate();
    return zero_fill(v, delegate ? delegate->number_of_digits() : QVariant());
}

std::optional<QString> MusicToken::expand_placeholder(const RenameItem& item,
                                                      const TokenSubstitutions&) const {
    std::optional<QVariantMap> tags =
        TokenMetadataCache::entry(item, TokenMetadataCache::AudioEntry);
    if (!tags) {
        tags = AudioFileTags::tags(QUrl::fromLocalFile(item.path()));
        // A failed read is not stored, so the next expansion for this item tries the file again.
        if (!tags)
            return std::nullopt;
        TokenMetadataCache::store_entry(item, TokenMetadataCache::AudioEntry, *tags);
    }
    // A missing tag and a tag without a text form both give nothing, which the callers can tell
    // apart from a tag that is present but empty.
    const auto tag_text = [&](const QString& key) -> std::optional<QString> {
        const auto it = tags->constFind(key);
        if (it == tags->cend())
            return std::nullopt;
        const std::optional<QString> text = text_form(it.value());
        if (!text)
            return std::nullopt;
        return metadata_text::cleaned(*text);
    };
    if (is_track_number())
        return zero_fill(extract_track_number(tag_text(QStringLiteral("track number"))));
    // The total is looked up under "track number" because it is the second half of that tag. With
    // "3/12" and a width of 3 the result is "012".
    if (is_track_total())
        return zero_fill(extract_track_number(tag_text(QStringLiteral("track number")), true));
    const std::optional<QString> key = text_form(value());
    if (!key)
        return std::nullopt;
    return tag_text(*key);
}
