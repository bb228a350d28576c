/*
 * Finds and replaces text in a name part, literally or by regular expression. The setters store a
 * value and then retire the prepared search; renamePart asks prepared() for the current one, which
 * is built under the mutex on the first call and published through an atomic pointer, so later
 * calls take no lock. The setting fields themselves are read without the lock, so they must be in
 * place before threads start renaming. An empty query or a failed expression gives nullopt, which
 * stringByRenamingString turns back into the unchanged part.
 */
#include "app/models/vantlers/search_replace_vantler.h"

#include "app/lib/logging.h"
#include "platform/canonical_search.h"
#include "platform/regex.h"

#include <QDebug>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace {

const icu::Normalizer2* normalizer(bool composed) {
    // ICU owns both instances and shares them; the caller must not delete them.
    UErrorCode status = U_ZERO_ERROR;
    return composed ? icu::Normalizer2::getNFCInstance(status)
                    : icu::Normalizer2::getNFDInstance(status);
}

QString normalized(const QString& s, bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    // This form of UnicodeString reads the characters of `s` in place without copying them, so `s`
    // must outlive `in`. The false says that the buffer is not promised to end in a null.
    const icu::UnicodeString in(false, reinterpret_cast<const UChar*>(s.utf16()),
                                static_cast<int32_t>(s.size()));
    const icu::UnicodeString out = normalizer(composed)->normalize(in, status);
    if (U_FAILURE(status))
        return s;
    // The characters are copied, because the buffer of `out` goes away on return.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

using platform::is_ascii;

// The characters a regular expression's "." does not match.
bool has_line_terminator(QStringView s) {
    for (const QChar c : s) {
        if (platform::is_line_terminator(c.unicode()))
            return true;
    }
    return false;
}

// True when the name is in composed form (the usual form of Linux names).
bool is_composed(QStringView s) {
    // ASCII text is the same in both forms, so most of the work can be skipped.
    if (is_ascii(s))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString in(false, reinterpret_cast<const UChar*>(s.utf16()),
                                static_cast<int32_t>(s.size()));
    // isNormalized must run before the status is looked at, as it sets it. A failure counts as not
    // composed.
    return normalizer(true)->isNormalized(in, status) && U_SUCCESS(status);
}

} // namespace

// What one search needs, built from the settings as they stood at that moment and not changed once
// published. An empty query leaves searcher, composed and decomposed null; otherwise the mode
// decides whether searcher or composed is set.
struct SearchReplaceVantler::Prepared {
    bool empty_query = true;
    QString replacement;
    // Plain mode.
    std::unique_ptr<platform::CanonicalSearcher> searcher;
    // Regular-expression mode: the pattern in composed form and, when it differs, in
    // decomposed form, so that it is matched in the form the name itself uses.
    std::unique_ptr<platform::Regex> composed;
    std::unique_ptr<platform::Regex> decomposed;
    platform::RegexTemplate templ;
    // "^.*": the whole part, once, when it holds no line terminator.
    bool whole_part = false;
};

SearchReplaceVantler::SearchReplaceVantler() = default;
SearchReplaceVantler::~SearchReplaceVantler() = default;

// Taking the mutex lets a build in progress publish first, so that its result is retired too
// instead of appearing after the reset. Only the pointer is cleared; the object stays in kept_.
void SearchReplaceVantler::invalidate() {
    std::lock_guard lock(mutex_);
    prepared_.store(nullptr, std::memory_order_release);
}

// The value is stored before invalidate(), so that the next build reads the new one. The other
// setters keep the same order.
void SearchReplaceVantler::setSearchString(const std::optional<QString>& s) {
    searchString_ = s;
    invalidate();
}
void SearchReplaceVantler::setReplaceString(const std::optional<QString>& s) {
    replaceString_ = s;
    invalidate();
}
void SearchReplaceVantler::setCaseSensitive(bool on) {
    caseSensitive_ = on;
    invalidate();
}
void SearchReplaceVantler::setReplaceFirstMatchOnly(bool on) {
    replaceFirstMatchOnly_ = on;
    invalidate();
}
void SearchReplaceVantler::setSearchRegEx(bool on) {
    searchRegEx_ = on;
    invalidate();
}

const SearchReplaceVantler::Prepared& SearchReplaceVantler::prepared() const {
    // The acquire pairs with the release in the store below: a thread that sees the pointer also
    // sees the finished object.
    if (const Prepared* ready = prepared_.load(std::memory_order_acquire))
        return *ready;
    std::lock_guard lock(mutex_);
    // Another thread may have finished the build while this one waited for the mutex.
    if (const Prepared* ready = prepared_.load(std::memory_order_acquire))
        return *ready;
    auto p = std::make_unique<Prepared>();
    // No name holds a "/": one searched for is the ":" that it is written as (and that presets
    // made when ":" was shown as "/" mean).
    QString query = searchString_.value_or(QString());
    query.replace(u'/', u':');
    p->replacement = replaceString_.value_or(QString());
    p->empty_query = query.isEmpty();
    if (!p->empty_query) {
        if (searchRegEx_) {
            // An unanchored ".*" can match once more, empty, at the end of the text: replacing all
            // in "abc" with "x" could then give "xx". The anchor leaves one match at the start.
            if (query == u".*")
                query = QStringLiteral("^.*");
            else if (query == u"(.*)")
                query = QStringLiteral("^(.*)");
            const QString nfc = normalized(query, true);
            const QString nfd = normalized(query, false);
            p->composed = std::make_unique<platform::Regex>(nfc, !caseSensitive_);
            // A pattern with "é" holds one character when composed and "e" plus a combining accent
            // when decomposed, so it needs two expressions. An ASCII pattern needs one.
            if (nfd != nfc)
                p->decomposed = std::make_unique<platform::Regex>(nfd, !caseSensitive_);
            // The group count of the composed pattern serves both, since normalizing leaves
            // parentheses alone.
            p->templ = platform::RegexTemplate(p->replacement, p->composed->group_count());
            p->whole_part = query == u"^.*";
        } else {
            p->searcher = std::make_unique<platform::CanonicalSearcher>(query, !caseSensitive_);
        }
    }
    const Prepared* ready = p.get();
    // The object is owned by kept_ before it is published, and growing the vector moves only the
    // owning pointers, so `ready` stays valid.
    kept_.push_back(std::move(p));
    prepared_.store(ready, std::memory_order_release);
    return *ready;
}

QString SearchReplaceVantler::stringByRenamingString(const QString& part, const QString& path,
                                                     quint64 index) const {
    auto out = renamePart(part, RenameItem(path, index));
    return out ? *out : part;
}

std::optional<QString> SearchReplaceVantler::renamePart(QStringView part, const RenameItem&) const {
    const Prepared* p = &prepared();
    if (p->empty_query)
        return std::nullopt;
    if (!searchRegEx_)
        return p->searcher->replaced(part, p->replacement, replaceFirstMatchOnly_);

    // Without a line terminator "^.*" matches the part exactly once and in full, so the template
    // is expanded without running the expression. A part such as "a", newline, "b" takes the
    // normal way below.
    if (p->whole_part && !has_line_terminator(part))
        return p->templ.expand_whole_match(part);
    const platform::Regex& re =
        (p->decomposed && !is_composed(part)) ? *p->decomposed : *p->composed;
    auto result =
        replaceFirstMatchOnly_ ? re.replace_first(part, p->templ) : re.replace_all(part, p->templ);
    // A failure while matching is logged and leaves this name as it is; other names are still
    // tried.
    if (!result) {
        qCWarning(lcActions).noquote() << QStringLiteral("encountered error in Find & Replace: %1")
                                              .arg(re.error_description());
        return std::nullopt;
    }
    return result;
}

// A null string is stored as no value and an empty one as an empty value. The getters tell them
// apart, while prepared() treats both as empty.
std::unique_ptr<SearchReplaceVantler>
Vantler::vantlerForReplacingString(const QString& searchString, const QString& withString,
                                   bool isCaseSensitive) {
    auto v = std::make_unique<SearchReplaceVantler>();
    v->setSearchString(searchString.isNull() ? std::nullopt : std::optional<QString>(searchString));
    v->setReplaceString(withString.isNull() ? std::nullopt : std::optional<QString>(withString));
    v->setCaseSensitive(isCaseSensitive);
    v->setSearchRegEx(false);
    return v;
}

std::unique_ptr<SearchReplaceVantler> Vantler::vantlerForReplacingRegex(const QString& pattern,
                                                                        const QString& withString,
                                                                        bool isCaseSensitive) {
    auto v = std::make_unique<SearchReplaceVantler>();
    v->setSearchString(pattern.isNull() ? std::nullopt : std::optional<QString>(pattern));
    v->setReplaceString(withString.isNull() ? std::nullopt : std::optional<QString>(withString));
    v->setCaseSensitive(isCaseSensitive);
    v->setSearchRegEx(true);
    return v;
}
