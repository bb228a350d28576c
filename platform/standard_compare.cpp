#include "platform/standard_compare.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>

namespace platform {

namespace {

// A collator is not to be shared between threads while in use: each thread makes its own.
icu::Collator* collator() {
    thread_local std::unique_ptr<icu::Collator> made = [] {
        // The POSIX locale (a "C" environment) collates by code point, capitals first: names
        // then take the common order of every language instead.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::strcmp(locale.getVariant(), "POSIX") == 0)
            locale = icu::Locale::getRoot();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (c) {
            status = U_ZERO_ERROR;
            c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
            // Tertiary strength: case and width come after every difference of letters and
            // accents, so they order otherwise equal names instead of separating the rest.
            c->setStrength(icu::Collator::TERTIARY);
        }
        return c;
    }();
    return made.get();
}

icu::UnicodeString unicode(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

} // namespace

int localized_standard_compare(const QString& a, const QString& b) {
    icu::Collator* c = collator();
    if (!c)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->compare(unicode(a), unicode(b), status);
    if (U_FAILURE(status))
        return a.compare(b);
    if (r == UCOL_EQUAL)
        return a.compare(b); // a fixed order for names the collation cannot tell apart
    return r == UCOL_LESS ? -1 : 1;
}

QByteArray localized_standard_sort_key(const QString& text) {
    icu::Collator* c = collator();
    const icu::UnicodeString u = unicode(text);
    QByteArray key;
    if (c) {
        uint8_t buffer[256];
        int32_t length = c->getSortKey(u, buffer, int32_t(sizeof buffer));
        if (length > int32_t(sizeof buffer)) {
            key.resize(length);
            length = c->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), length);
        } else {
            key = QByteArray(reinterpret_cast<const char*>(buffer), length);
        }
        key.resize(length); // ends in the key's zero byte, which no other byte of it is
    }
    // Names the collation cannot tell apart follow their code units, as the comparison does:
    // big-endian, so that byte order is code-unit order.
    key.reserve(key.size() + text.size() * 2);
    for (const QChar ch : text) {
        key.append(char(ch.unicode() >> 8));
        key.append(char(ch.unicode() & 0xff));
    }
    return key;
}

} // namespace platform
