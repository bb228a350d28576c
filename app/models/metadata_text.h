#pragma once
// Text that metadata gives is cleaned before it can reach a name: a damaged tag may hold a NUL,
// line breaks or other control characters.
#include <QString>

#include <algorithm>

namespace metadata_text {

// The text up to its first NUL, with every other control character (U+0001–U+001F, U+007F and
// U+0080–U+009F) removed.
inline QString cleaned(QString text) {
    const auto control = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    };
    // Asked for every metadata field of every name: a clean text is handed back untouched.
    if (std::none_of(text.cbegin(), text.cend(), control))
        return text;
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        text.truncate(nul);
    text.removeIf(control);
    return text;
}

} // namespace metadata_text
