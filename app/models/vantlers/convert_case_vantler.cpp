/*
 * Changes letter case by two routes. renamePart maps ASCII text to lower or upper case itself and
 * answers nothing when no character would change; everything else goes to the static functions,
 * which use ICU with the root locale where the text needs it. stringByRenamingString wraps
 * renamePart and turns "nothing" back into the given part. The one shared state is a word break
 * iterator kept for each thread.
 */
#include "app/models/vantlers/convert_case_vantler.h"

#include "platform/canonical_search.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

using platform::is_ascii;

// Both types hold UTF-16 in 16-bit units, so the buffer is read as it is; the constructor copies
// it, and the result does not depend on s staying alive.
icu::UnicodeString to_icu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()),
                              static_cast<int32_t>(s.size()));
}

// The length is passed along because ICU's buffer need not end in a NUL.
QString from_icu(const icu::UnicodeString& u) {
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

// One word break iterator per thread (they are not thread-safe and costly to make).
icu::BreakIterator* word_breaks() {
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> b(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        // A failure leaves a null pointer for the rest of the thread's life; toTitle accepts null
        // and then opens a word iterator of its own.
        if (U_FAILURE(status))
            b.reset();
        return b;
    }();
    return it.get();
}

// Index of the first letter (general category L) of s, or -1.
qsizetype first_letter(const QString& s, qsizetype* width) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        qsizetype w = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() &&
            QChar::isLowSurrogate(s[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            w = 2;
        }
        // Any letter counts, also one without case, and digits and signs are passed over. width is
        // written only when a letter is found.
        if (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) {
            *width = w;
            return i;
        }
        i += w - 1;
    }
    return -1;
}

} // namespace

QString ConvertCaseVantler::lowercase(const QString& s) {
    if (is_ascii(s))
        return s.toLower();
    icu::UnicodeString u = to_icu(s);
    u.toLower(icu::Locale::getRoot());
    return from_icu(u);
}

// The ICU mapping can lengthen the text ("ß" becomes "SS"), so callers must not reuse offsets from
// before the call.
QString ConvertCaseVantler::uppercase(const QString& s) {
    if (is_ascii(s))
        return s.toUpper();
    icu::UnicodeString u = to_icu(s);
    u.toUpper(icu::Locale::getRoot());
    return from_icu(u);
}

QString ConvertCaseVantler::capitalized(const QString& s) {
    icu::UnicodeString u = to_icu(s);
    // Title-casing also lowers the rest of each word: "hELLO wORLD" becomes "Hello World".
    u.toTitle(word_breaks(), icu::Locale::getRoot());
    return from_icu(u);
}

QString ConvertCaseVantler::sentenceCase(const QString& s) {
    qsizetype width = 0;
    const qsizetype at = first_letter(s, &width);
    if (at < 0)
        return s;
    // The whole text is lowered, then its first letter is replaced by the capital form of the
    // original one: "2ND DRAFT" becomes "2nd draft", then "2Nd draft". The letter is searched for
    // again because offsets and widths in the lowered text need not match those in s.
    const QString lower = lowercase(s);
    qsizetype lower_width = 0;
    const qsizetype lower_at = first_letter(lower, &lower_width);
    if (lower_at < 0)
        return lower;
    QString out;
    out.reserve(lower.size() + 2);
    out.append(QStringView(lower).left(lower_at))
        .append(capitalized(s.mid(at, width)))
        .append(QStringView(lower).mid(lower_at + lower_width));
    return out;
}

QString ConvertCaseVantler::stringByRenamingString(const QString& s, const QString& path,
                                                   quint64 index) const {
    auto out = renamePart(s, RenameItem(path, index));
    return out ? *out : s;
}

std::optional<QString> ConvertCaseVantler::renamePart(QStringView s, const RenameItem&) const {
    if (!direction_)
        return std::nullopt;
    // ASCII text is mapped here; text the mapping leaves as it is keeps its name without a copy.
    if ((*direction_ == VTLowerCase || *direction_ == VTUpperCase) && is_ascii(s)) {
        const bool lower = *direction_ == VTLowerCase;
        auto changes = [lower](char16_t c) {
            return lower ? (c >= u'A' && c <= u'Z') : (c >= u'a' && c <= u'z');
        };
        // Finds the first character that would change, so the copy is made only when needed:
        // lowering "img_01" ends here, while "abC" stops at 2.
        qsizetype i = 0;
        while (i < s.size() && !changes(s[i].unicode()))
            ++i;
        if (i == s.size())
            return std::nullopt;
        QString out;
        out.reserve(s.size() + 24);
        out.append(s);
        QChar* d = out.data();
        // Starts at the character found above, since those before it are already right. Upper and
        // lower case ASCII letters lie 32 apart: "C" is 67 and "c" is 99.
        for (; i < out.size(); ++i) {
            const char16_t c = d[i].unicode();
            if (changes(c))
                d[i] = QChar(static_cast<char16_t>(lower ? c + 32 : c - 32));
        }
        return out;
    }
    // ASCII text in mixed or sentence case comes here as well. These branches return a text even
    // when it equals the part.
    const QString text = s.toString();
    switch (*direction_) {
    case VTLowerCase:
        return lowercase(text);
    case VTUpperCase:
        return uppercase(text);
    case VTMixedCase:
        return capitalized(text);
    case VTSentenceCase:
        return sentenceCase(text);
    default:
        return std::nullopt;
    }
}
