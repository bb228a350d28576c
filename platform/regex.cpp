#include "platform/regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <unordered_map>

namespace platform {

namespace {

std::atomic<quint64> g_next_id{1};

icu::UnicodeString alias(const QString& s) {
    // Read-only alias of the QString's UTF-16: no copy.
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()),
                              static_cast<int32_t>(s.size()));
}

// Matchers are made once per pattern and thread and kept for reuse; a matcher holds its
// pattern alive, so an entry never outlives what it points to.
struct CachedMatcher {
    std::shared_ptr<const icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
};

std::unordered_map<quint64, CachedMatcher>& matcher_cache() {
    thread_local std::unordered_map<quint64, CachedMatcher> cache;
    return cache;
}

const icu::UnicodeString& empty_input() {
    static const icu::UnicodeString empty;
    return empty;
}

} // namespace

// ---- template ---------------------------------------------------------------------------

RegexTemplate::RegexTemplate(const QString& text, int group_count) {
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            segments_.push_back({literal, -1});
            literal.clear();
        }
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            if (i + 1 < n)
                literal.append(text[++i]);
            continue;
        }
        if (c == u'$' && i + 1 < n && text[i + 1].isDigit() && text[i + 1].unicode() < 0x80) {
            // The longest run of digits that still names a group; at least one digit.
            int value = text[i + 1].unicode() - u'0';
            qsizetype j = i + 2;
            while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9') {
                const int next = value * 10 + (text[j].unicode() - u'0');
                if (next > group_count)
                    break;
                value = next;
                ++j;
            }
            flush();
            segments_.push_back({QString(), value <= group_count ? value : -2});
            i = j - 1;
            continue;
        }
        literal.append(c);
    }
    flush();
}

QString RegexTemplate::escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'$')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

// ---- regex ------------------------------------------------------------------------------

Regex::Regex(const QString& pattern, bool case_insensitive) : pattern_(pattern) {
    UParseError parse_error{};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString p(reinterpret_cast<const UChar*>(pattern.utf16()),
                               static_cast<int32_t>(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        p, case_insensitive ? UREGEX_CASE_INSENSITIVE : 0, parse_error, status));
    if (U_FAILURE(status) || !compiled) {
        compile_error_ = QStringLiteral("%1 at offset %2 in pattern \"%3\"")
                             .arg(QString::fromLatin1(u_errorName(status)))
                             .arg(parse_error.offset)
                             .arg(pattern);
        return;
    }
    std::unique_ptr<icu::RegexMatcher> probe(compiled->matcher(status));
    group_count_ = U_SUCCESS(status) && probe ? probe->groupCount() : 0;
    compiled_ = std::shared_ptr<const icu::RegexPattern>(std::move(compiled));
    id_ = g_next_id.fetch_add(1);
}

Regex::~Regex() = default;

QString Regex::error_description() const {
    if (!compiled_)
        return compile_error_;
    if (exhausted_.load())
        return QStringLiteral("U_REGEX_TIME_OUT: matching took too long for pattern \"%1\"")
            .arg(pattern_);
    return QString();
}

icu::RegexMatcher* Regex::matcher() const {
    auto& cache = matcher_cache();
    auto it = cache.find(id_);
    if (it != cache.end())
        return it->second.matcher.get();
    if (cache.size() >= 32)
        cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled_->matcher(status));
    if (U_FAILURE(status) || !m)
        return nullptr;
    m->setTimeLimit(kTimeLimit, status);
    m->setStackLimit(kStackLimitBytes, status);
    auto* raw = m.get();
    cache.emplace(id_, CachedMatcher{compiled_, std::move(m)});
    return raw;
}

// Records a failed match; a time-out or stack overflow makes the pattern unusable from now on.
bool Regex::note_failure(int code) const {
    const auto status = static_cast<UErrorCode>(code);
    if (U_SUCCESS(status))
        return false;
    exhausted_.store(true);
    return true;
}

void Regex::expand(const RegexTemplate& templ, const icu::RegexMatcher& m, QStringView subject,
                   QString& out) const {
    for (const auto& seg : templ.segments_) {
        if (seg.group == -1) {
            out.append(seg.literal);
            continue;
        }
        if (seg.group < 0)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t s = m.start(seg.group, status);
        const int32_t e = m.end(seg.group, status);
        if (U_SUCCESS(status) && s >= 0 && e >= s)
            out.append(subject.mid(s, e - s));
    }
}

namespace {

// Resets the matcher to a harmless input when a call ends, so it never points at a freed text.
struct InputGuard {
    icu::RegexMatcher* m;
    ~InputGuard() { m->reset(empty_input()); }
};

} // namespace

std::optional<QString> Regex::replace_all(const QString& subject,
                                          const RegexTemplate& templ) const {
    if (!is_usable())
        return std::nullopt;
    icu::RegexMatcher* m = matcher();
    if (!m)
        return std::nullopt;
    const icu::UnicodeString input = alias(subject);
    m->reset(input);
    InputGuard guard{m};
    QString out;
    qsizetype last = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status)) {
        const int32_t s = m->start(status);
        const int32_t e = m->end(status);
        if (U_FAILURE(status))
            break;
        if (out.isNull())
            out.reserve(subject.size() + 16);
        out.append(QStringView(subject).mid(last, s - last));
        expand(templ, *m, subject, out);
        last = e;
    }
    if (note_failure(status))
        return std::nullopt;
    if (last == 0 && out.isNull())
        return subject;
    out.append(QStringView(subject).mid(last));
    return out;
}

std::optional<QString> Regex::replace_first(const QString& subject,
                                            const RegexTemplate& templ) const {
    if (!is_usable())
        return std::nullopt;
    icu::RegexMatcher* m = matcher();
    if (!m)
        return std::nullopt;
    const icu::UnicodeString input = alias(subject);
    m->reset(input);
    InputGuard guard{m};
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(status)) {
        if (note_failure(status))
            return std::nullopt;
        return subject;
    }
    const int32_t first_start = m->start(status);
    const int32_t first_end = m->end(status);
    if (note_failure(status))
        return std::nullopt;

    QString out;
    out.reserve(subject.size() + 16);
    out.append(QStringView(subject).left(first_start));
    if (first_start == first_end) {
        // An empty first match is the only one replaced.
        expand(templ, *m, subject, out);
        out.append(QStringView(subject).mid(first_end));
        return out;
    }
    // The matches a search confined to the first match's range finds (its ends count as the
    // ends of the text).
    m->region(first_start, first_end, status);
    m->useAnchoringBounds(true);
    m->useTransparentBounds(false);
    qsizetype last = first_start;
    while (m->find(status)) {
        const int32_t s = m->start(status);
        const int32_t e = m->end(status);
        if (U_FAILURE(status))
            break;
        out.append(QStringView(subject).mid(last, s - last));
        expand(templ, *m, subject, out);
        last = e;
    }
    if (note_failure(status))
        return std::nullopt;
    out.append(QStringView(subject).mid(last));
    return out;
}

std::optional<bool> Regex::search(const QString& subject) const {
    if (!is_usable())
        return std::nullopt;
    icu::RegexMatcher* m = matcher();
    if (!m)
        return std::nullopt;
    const icu::UnicodeString input = alias(subject);
    m->reset(input);
    InputGuard guard{m};
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m->find(status);
    if (note_failure(status))
        return std::nullopt;
    return found;
}

} // namespace platform
