/*
 * Builds the three character edits of a name part and carries them out. Each factory sets a mode
 * and that mode's own settings on a new object; stringByRenamingString later reads the mode and
 * hands those settings to one static worker. The workers depend on nothing but their arguments,
 * and a side of 1 reaches them as "count from the right", any other side as "count from the left".
 */
#include "app/models/vantlers/character_vantler.h"

#include "platform/regex.h"

#include <algorithm>

namespace {

using platform::is_line_terminator;

// A null string becomes nothing, while an empty one stays a text. The insert and overwrite workers
// return the part untouched when they get nothing.
std::optional<QString> text_or_nothing(const QString& s) {
    return s.isNull() ? std::nullopt : std::optional<QString>(s);
}

} // namespace

std::unique_ptr<CharacterVantler>
Vantler::vantlerForInsertingText(const QString& text, quint64 atPosition, long fromSide) {
    auto v = std::make_unique<CharacterVantler>();
    v->setCharacterMode(VTCharacterVantlerInsert);
    v->setInsertText(text_or_nothing(text));
    v->setInsertPosition(atPosition);
    v->setInsertSide(fromSide);
    return v;
}

std::unique_ptr<CharacterVantler>
Vantler::vantlerForOverwritingText(const QString& text, quint64 atPosition, long fromSide) {
    auto v = std::make_unique<CharacterVantler>();
    v->setCharacterMode(VTCharacterVantlerOverwrite);
    v->setOverwriteText(text_or_nothing(text));
    v->setOverwritePosition(atPosition);
    v->setOverwriteSide(fromSide);
    return v;
}

std::unique_ptr<CharacterVantler>
Vantler::vantlerForRemovingCharactersFromPosition(quint64 fromPosition, long fromSide,
                                                  quint64 toPosition, long toSide) {
    auto v = std::make_unique<CharacterVantler>();
    v->setCharacterMode(VTCharacterVantlerRemove);
    v->setRemoveFromPosition(fromPosition);
    v->setRemoveFromSide(fromSide);
    v->setRemoveToPosition(toPosition);
    v->setRemoveToSide(toSide);
    return v;
}

// An empty part returns before any worker runs, so an insert adds nothing to it, though
// stringByInsertingString itself would put its text there.
QString CharacterVantler::stringByRenamingString(const QString& s, const QString&, quint64) const {
    if (s.isEmpty())
        return s;
    switch (characterMode_) {
    case VTCharacterVantlerInsert:
        return stringByInsertingString(insertText_, s, insertSide_ == 1, insertPosition_);
    case VTCharacterVantlerOverwrite:
        return stringByOverwritingString(s, overwriteSide_ == 1, overwritePosition_,
                                         overwriteText_);
    case VTCharacterVantlerRemove:
        return stringByRemovingFromString(s, removeFromSide_ == 1, removeFromPosition_,
                                          removeToSide_ == 1, removeToPosition_);
    default:
        return s;
    }
}

// Places the text after the first min(n, L) code points (from the left) or before the last
// min(n, L) (from the right), L counting the part's code points. This is what the patterns
// "^(.{0,n})(.*?)$" and "^(.*?)(.{0,n})$" with the template "$1<text>$2" give: a line terminator
// inside the part stops the match (the part stays as it is), while one final terminator (or a
// CR LF pair) stays at the end, uncounted.
QString CharacterVantler::stringByInsertingString(const std::optional<QString>& text,
                                                  const QString& s, bool fromRight, quint64 n) {
    if (!text)
        return s;
    // Finds where the part ends without its final terminator: for "ab" plus CR LF, body_end goes
    // from 4 to 3 to 2. A text counted from the right therefore lands before the line end.
    qsizetype body_end = s.size();
    if (body_end > 0 && is_line_terminator(s[body_end - 1].unicode())) {
        --body_end;
        if (body_end > 0 && s[body_end] == u'\n' && s[body_end - 1] == u'\r')
            --body_end;
    }
    for (qsizetype i = 0; i < body_end; ++i)
        if (is_line_terminator(s[i].unicode()))
            return s;

    // Offsets of code point boundaries inside the body.
    const QStringView body = QStringView(s).left(body_end);
    qsizetype code_points = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (QChar::isHighSurrogate(body[i].unicode()) && i + 1 < body.size() &&
            QChar::isLowSurrogate(body[i + 1].unicode()))
            ++i;
        ++code_points;
    }
    // The minimum is taken unsigned, before the cast, so a huge n becomes code_points and cannot
    // turn negative. With "abcd", "X" and n = 1, target is 1 from the left ("aXbcd") and 3 from
    // the right ("abcXd").
    const qsizetype k =
        static_cast<qsizetype>(std::min<quint64>(n, static_cast<quint64>(code_points)));
    const qsizetype target = fromRight ? code_points - k : k;
    // Turns the code point count back into a UTF-16 offset, stepping over both halves of a
    // surrogate pair so that the text does not split one. target is at most code_points, which
    // keeps the offset inside the body.
    qsizetype at = 0;
    for (qsizetype seen = 0; seen < target; ++seen) {
        if (QChar::isHighSurrogate(body[at].unicode()) && at + 1 < body.size() &&
            QChar::isLowSurrogate(body[at + 1].unicode()))
            ++at;
        ++at;
    }
    QString out;
    out.reserve(s.size() + text->size());
    out.append(QStringView(s).left(at)).append(*text).append(QStringView(s).mid(at));
    return out;
}

QString CharacterVantler::stringByOverwritingString(const QString& s, bool fromRight, quint64 n,
                                                    const std::optional<QString>& text) {
    if (!text)
        return s;
    const auto L = static_cast<quint64>(s.size());
    quint64 p = std::min(n, L);
    if (fromRight)
        p = L - p;
    const auto m = static_cast<quint64>(text->size());
    QString out;
    out.reserve(s.size() + text->size());
    out.append(QStringView(s).left(static_cast<qsizetype>(p))).append(*text);
    // Keeps what lies behind the overwritten stretch; a text that runs past the end lengthens the
    // part. With "abcdef" and n = 2 from the right, p is 4: "X" gives "abcdXf" and "XYZ" gives
    // "abcdXYZ".
    if (p + m <= L)
        out.append(QStringView(s).mid(static_cast<qsizetype>(p + m)));
    return out;
}

QString CharacterVantler::stringByRemovingFromString(const QString& s, bool startFromRight,
                                                     quint64 startPos, bool endFromRight,
                                                     quint64 endPos) {
    const qint64 L = s.size();
    // Positions beyond any name are the same as the largest one; this keeps the arithmetic
    // inside 64 bits.
    auto index = [L](bool fromRight, quint64 pos) -> qint64 {
        const qint64 p = static_cast<qint64>(std::min<quint64>(pos, static_cast<quint64>(L) + 1));
        // Position 0 is the first unit from the left or the last one from the right. The result L
        // means "past the end", where there is nothing to remove; a position too large from the
        // right stops at 0 instead.
        return std::clamp<qint64>(fromRight ? L - 1 - p : p, 0, L);
    };
    qint64 start = index(startFromRight, startPos);
    qint64 end = index(endFromRight, endPos);
    // Two positions from the same side may come in either order: 0 and 2 from the right of
    // "abcdef" give 5 and 3, swapped so that "def" is removed.
    if (startFromRight == endFromRight && end < start)
        std::swap(start, end);
    // Positions from opposite sides that have crossed remove nothing: 2 from the left and 2 from
    // the right of "abc" give 2 and 0.
    if (end < start)
        return s;
    QString out;
    out.reserve(s.size());
    // The units at both ends go too, so equal positions remove one unit. 1 from the left and 1
    // from the right of "abcdef" give 1 and 4, leaving "af". end can be L, so end + 1 is held to
    // L.
    out.append(QStringView(s).left(start)).append(QStringView(s).mid(std::min(end + 1, L)));
    return out;
}
