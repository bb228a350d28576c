/*
 * Finds and replaces text by canonical equivalence, so a composed letter matches the same letter
 * written with combining marks. Text is cut into sequences, a code point plus the marks after it,
 * and each sequence becomes a decomposed, optionally case-folded key. The needle's key is built
 * once in the constructor; find() builds the haystack's key per call, searches there and maps the
 * hit back to offsets in the original text. replace() and replaced() repeat find() from the end of
 * each hit.
 */
#include "platform/canonical_search.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <vector>

namespace platform {

namespace {

const icu::Normalizer2* nfd() {
    static const icu::Normalizer2* n = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFDInstance(status);
    }();
    return n;
}

char32_t code_point_at(QStringView s, qsizetype i, qsizetype* width) {
    const char16_t c = s[i].unicode();
    // An unpaired surrogate is returned as itself with width 1, so callers still advance over
    // malformed text.
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() &&
        QChar::isLowSurrogate(s[i + 1].unicode())) {
        *width = 2;
        return QChar::surrogateToUcs4(c, s[i + 1].unicode());
    }
    *width = 1;
    return c;
}

bool is_combining(char32_t c) {
    // No mark lies below U+0300, so the comparison spares common text the category lookup.
    return c >= 0x300 && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

// Appends the key of one sequence.
void append_key(QStringView seq, bool fold, QString& out) {
    // A lone ASCII character has no decomposition, so this gives what ICU would without calling
    // it.
    if (seq.size() == 1 && seq[0].unicode() < 0x80) {
        char16_t c = seq[0].unicode();
        if (fold && c >= u'A' && c <= u'Z')
            c = c + 32;
        out.append(QChar(c));
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString s(reinterpret_cast<const UChar*>(seq.utf16()),
                         static_cast<int32_t>(seq.size()));
    icu::UnicodeString d = nfd()->normalize(s, status);
    if (fold) {
        d.foldCase(U_FOLD_CASE_DEFAULT);
        // Folding can yield text that is not decomposed or canonically ordered, so it is
        // normalized again to keep equivalent spellings equal.
        d = nfd()->normalize(d, status);
    }
    // ICU calls do nothing once status holds a failure, so one check covers both passes; the
    // sequence then stands as its own key, unfolded.
    if (U_FAILURE(status)) {
        out.append(seq);
        return;
    }
    out.append(QStringView(reinterpret_cast<const char16_t*>(d.getBuffer()), d.length()));
}

char16_t ascii_lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c + 32 : c;
}

// Index of `key` (already lower case) in ASCII text compared in lower case, or -1.
qsizetype ascii_folded_index(QStringView text, QStringView key) {
    const qsizetype n = text.size(), m = key.size();
    if (m == 0 || m > n)
        return -1;
    const char16_t first = key[0].unicode();
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (ascii_lower(text[i].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < m && ascii_lower(text[i + k].unicode()) == key[k].unicode())
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

} // namespace

// Must cut and convert exactly as find() does, or needle and haystack keys stop being comparable.
QString CanonicalSearcher::key(QStringView text, bool case_insensitive) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype w = 0;
        code_point_at(text, i, &w);
        qsizetype j = i + w;
        while (j < text.size()) {
            qsizetype w2 = 0;
            const char32_t c = code_point_at(text, j, &w2);
            if (!is_combining(c))
                break;
            j += w2;
        }
        append_key(text.mid(i, j - i), case_insensitive, out);
        i = j;
    }
    return out;
}

CanonicalSearcher::CanonicalSearcher(const QString& needle, bool case_insensitive)
    : key_(key(needle, case_insensitive)), case_insensitive_(case_insensitive),
      key_is_ascii_(is_ascii(key_)) {}

std::optional<TextRange> CanonicalSearcher::find(QStringView haystack, qsizetype from,
                                                 qsizetype to) const {
    if (key_.isEmpty())
        return std::nullopt;
    // A negative or too large end means the end of the text.
    if (to < 0 || to > haystack.size())
        to = haystack.size();
    if (from < 0)
        from = 0;
    if (from >= to)
        return std::nullopt;
    const QStringView window = haystack.mid(from, to - from);

    // Both sides must be ASCII: the Kelvin sign U+212A has the ASCII key K, so an ASCII needle can
    // match non-ASCII text.
    if (key_is_ascii_ && is_ascii(window)) {
        // Every character is a sequence of its own and its own key.
        const qsizetype at = case_insensitive_ ? ascii_folded_index(window, key_)
                                               : window.indexOf(QStringView(key_));
        if (at < 0)
            return std::nullopt;
        return TextRange{from + at, key_.size()};
    }

    // Build the window's key with the position where each sequence starts in both texts.
    QString hay_key;
    hay_key.reserve(window.size() + 8);
    std::vector<qsizetype> key_starts;  // key offset of each sequence
    std::vector<qsizetype> text_starts; // window offset of each sequence
    qsizetype i = 0;
    while (i < window.size()) {
        qsizetype w = 0;
        code_point_at(window, i, &w);
        qsizetype j = i + w;
        while (j < window.size()) {
            qsizetype w2 = 0;
            if (!is_combining(code_point_at(window, j, &w2)))
                break;
            j += w2;
        }
        key_starts.push_back(hay_key.size());
        text_starts.push_back(i);
        append_key(window.mid(i, j - i), case_insensitive_, hay_key);
        i = j;
    }
    // The closing entry lets a match that ends with the window find its boundary.
    key_starts.push_back(hay_key.size());
    text_starts.push_back(window.size());

    qsizetype pos = 0;
    while (true) {
        const qsizetype at = QStringView(hay_key).indexOf(QStringView(key_), pos);
        if (at < 0)
            return std::nullopt;
        const qsizetype end = at + key_.size();
        const auto s_it = std::lower_bound(key_starts.begin(), key_starts.end(), at);
        const auto e_it = std::lower_bound(key_starts.begin(), key_starts.end(), end);
        // A hit counts only if it starts and ends on sequence boundaries. For "x" and U+00E9 the
        // key is x, e, U+0301, with key_starts 0, 1, 3 and text_starts 0, 1, 2. Needle "e" hits 1
        // to 2, and 2 is no boundary, so it is refused; needle U+00E9 hits 1 to 3 and gives start
        // 1, length 1.
        if (s_it != key_starts.end() && *s_it == at && e_it != key_starts.end() && *e_it == end) {
            const qsizetype s = text_starts[s_it - key_starts.begin()];
            const qsizetype e = text_starts[e_it - key_starts.begin()];
            return TextRange{from + s, e - s};
        }
        // One unit on, not past the hit, since a valid match may overlap the refused one.
        pos = at + 1;
    }
}

QString CanonicalSearcher::replace(const QString& haystack, const QString& replacement,
                                   bool first_only) const {
    auto out = replaced(haystack, replacement, first_only);
    return out ? *out : haystack;
}

// Returns nothing when there is no match, which lets a caller tell that from a replacement that
// changes nothing.
std::optional<QString> CanonicalSearcher::replaced(QStringView haystack, QStringView replacement,
                                                   bool first_only) const {
    auto hit = find(haystack);
    if (!hit)
        return std::nullopt;
    QString out;
    out.reserve(haystack.size() + replacement.size() + 16);
    qsizetype last = 0;
    while (hit) {
        out.append(haystack.mid(last, hit->start - last));
        out.append(replacement);
        last = hit->end();
        // An empty hit would not advance the search, so it ends the loop.
        if (first_only || hit->length == 0)
            break;
        hit = find(haystack, last);
    }
    out.append(haystack.mid(last));
    return out;
}

} // namespace platform
