/*
 * Compiles patterns with ICU and runs searches and replacements on UTF-16 text, with replacement
 * templates parsed once into segments. At construction a small reader of the pattern's syntax
 * derives two hints: a character that every match must contain, which lets a search end without
 * asking ICU, and an estimate of backtracking, which decides whether a match runs under a time
 * limit. Each search takes its matcher from a cache of the calling thread, resets it to the
 * subject and passes ICU's status to note_failure. A failure gives an empty optional, while text
 * without a match comes back unchanged.
 */
#include "platform/regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <unordered_map>

namespace platform {

namespace {

// Ids are counted up and not taken from addresses, so a cache entry left by a destroyed Regex
// cannot be mistaken for that of a newer one.
std::atomic<quint64> g_next_id{1};

// The result is valid only as long as the buffer behind `s`. The `false` tells ICU that the text
// need not end in a NUL, which a string view does not promise.
icu::UnicodeString alias(QStringView s) {
    // Read-only alias of the string's UTF-16: no copy.
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()),
                              static_cast<int32_t>(s.size()));
}

// Matchers are made once per pattern and thread and kept for reuse; a matcher holds its
// pattern alive, so an entry never outlives what it points to. Between calls a matcher still
// refers to the last subject; every use resets it to a new subject first, and ICU does not
// read the old one when the matcher is freed.
struct CachedMatcher {
    // Declared before the matcher because members are destroyed in reverse order: the matcher must
    // go while its pattern still exists.
    std::shared_ptr<const icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
};

// One cache per thread, so lookups need no lock and no matcher, which holds the state of its
// current match, is shared between threads.
std::unordered_map<quint64, CachedMatcher>& matcher_cache() {
    thread_local std::unordered_map<quint64, CachedMatcher> cache;
    return cache;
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
        // A backslash makes the next character literal, so "\$1" gives the text "$1"; one at the
        // very end of the text is dropped.
        if (c == u'\\') {
            if (i + 1 < n)
                literal.append(text[++i]);
            continue;
        }
        // isDigit also accepts digits of other scripts; the bound keeps to ASCII, where
        // subtracting u'0' gives 0 to 9.
        if (c == u'$' && i + 1 < n && text[i + 1].isDigit() && text[i + 1].unicode() < 0x80) {
            // The longest run of digits that still names a group; at least one digit.
            int value = text[i + 1].unicode() - u'0';
            qsizetype j = i + 2;
            while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9') {
                const int next = value * 10 + (text[j].unicode() - u'0');
                // With 5 groups, "$12" stops here since 12 > 5: it becomes group 1 followed by the
                // literal "2". With 12 groups it is group 12.
                if (next > group_count)
                    break;
                value = next;
                ++j;
            }
            // The literal collected so far must be stored before the reference to keep the
            // segments in text order.
            flush();
            segments_.push_back({QString(), value <= group_count ? value : -2});
            // The loop's own ++i then lands on j, the first character not used.
            i = j - 1;
            continue;
        }
        literal.append(c);
    }
    flush();
}

// Expands a template when only the whole match is known: "$0" gives `match`, and references to
// other groups give nothing.
QString RegexTemplate::expand_whole_match(QStringView match) const {
    if (segments_.size() == 1 && segments_[0].group == -1)
        return segments_[0].literal; // shared, not copied
    QString out;
    for (const auto& seg : segments_) {
        if (seg.group == -1)
            out.append(seg.literal);
        else if (seg.group == 0)
            out.append(match);
    }
    return out;
}

// Undoes what the constructor would read as syntax: "a$1" becomes "a\$1", which parses back to the
// plain text "a$1".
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

// ---- required character ------------------------------------------------------------------

namespace {

// Reads a sequence of atoms up to ")" or the end; gives up (ok false) at anything it does not
// fully understand, so what it reports is certain.
struct RequiredReader {
    // A reference, so the pattern must outlive the reader.
    const QString& p;
    qsizetype i = 0;
    bool ok = true;
    // Quantifiers that repeat more than once, and whether one of them repeats something that
    // itself holds one (which can make backtracking exponential).
    int repeats = 0;
    bool nested = false;

    // Returns the literal characters that each match of this sequence must contain, in pattern
    // order. It calls itself for groups and stops at ")" without consuming it. The result counts
    // only if `ok` still holds, and at top level only if `i` reached the end, since an unmatched
    // ")" stops it early.
    std::vector<char16_t> sequence() {
        std::vector<char16_t> req;
        while (ok && i < p.size() && p[i] != u')') {
            std::vector<char16_t> atom;
            // Compared after the atom is read, to tell whether the atom itself held a repeat.
            const int repeats_before = repeats;
            const char16_t c = p[i].unicode();
            // With alternatives no character of one branch is certain to be in a match.
            if (c == u'|') {
                ok = false;
                break;
            } else if (c == u'(') {
                // Groups that open with "(?" may be look-arounds or flag settings, whose contents
                // need not be in the match or change how the rest reads.
                if (i + 1 < p.size() && p[i + 1] == u'?') {
                    ok = false;
                    break;
                }
                ++i;
                atom = sequence();
                if (!ok || i >= p.size() || p[i] != u')') {
                    ok = false;
                    break;
                }
                ++i;
            } else if (c == u'[') {
                qsizetype j = i + 1;
                if (j < p.size() && p[j] == u'^')
                    ++j;
                // A "]" directly after "[" or "[^" is taken as a member of the set and does not
                // close it.
                if (j < p.size() && p[j] == u']')
                    ++j;
                while (j < p.size() && p[j] != u']') {
                    if (p[j] == u'[') {
                        ok = false;
                        break;
                    }
                    // Steps over the escaped character too, so "\]" does not end the set.
                    if (p[j] == u'\\')
                        ++j;
                    ++j;
                }
                if (!ok || j >= p.size()) {
                    ok = false;
                    break;
                }
                i = j + 1;
            } else if (c == u'\\') {
                if (i + 1 >= p.size()) {
                    ok = false;
                    break;
                }
                const char16_t e = p[i + 1].unicode();
                if (e < 0x80 && QStringView(u"wWdDsSbBAzZGhHvVR").contains(QChar(e))) {
                    // a class or an assertion: no literal
                } else if (e < 0x80 && !QChar::isLetterOrNumber(e) && e > 0x20) {
                    // Escaped punctuation stands for itself, as in "\.". Other letters and digits,
                    // such as the back reference "\1", end the reading below.
                    atom.push_back(e);
                } else {
                    ok = false;
                    break;
                }
                i += 2;
            } else if (c == u'*' || c == u'+' || c == u'?' || c == u'{') {
                // A quantifier here has no atom before it, because those that follow an atom are
                // consumed further down.
                ok = false;
                break;
            } else if (c == u'.' || c == u'^' || c == u'$') {
                ++i;
            } else if (c < 0x80) {
                // Spaces, control characters and "#" are stepped over but not reported as
                // required.
                if (c > 0x20 && c != u'#')
                    atom.push_back(c);
                ++i;
            } else {
                i += (QChar::isHighSurrogate(c) && i + 1 < p.size()) ? 2 : 1;
            }
            // Its quantifier, if any, and a lazy or possessive mark after it.
            qint64 min = 1;
            bool quantified = false;
            bool repeated = false;
            if (i < p.size()) {
                const char16_t q = p[i].unicode();
                if (q == u'*' || q == u'?') {
                    min = 0;
                    quantified = true;
                    repeated = q == u'*';
                    ++i;
                } else if (q == u'+') {
                    quantified = true;
                    repeated = true;
                    ++i;
                } else if (q == u'{') {
                    qsizetype j = i + 1;
                    qint64 m = 0;
                    bool digits = false;
                    while (j < p.size() && p[j].unicode() >= u'0' && p[j].unicode() <= u'9') {
                        // The cap keeps long digit runs from overflowing; only whether a bound is
                        // 0, 1 or more matters below.
                        m = std::min<qint64>(m * 10 + (p[j].unicode() - u'0'), 1000000);
                        digits = true;
                        ++j;
                    }
                    // "{3}" gives min 3 and max 3, "{2,}" min 2 and max -1, "{2,5}" min 2 and max
                    // 5.
                    qint64 max = m;
                    if (j < p.size() && p[j] == u',') {
                        ++j;
                        max = -1; // unbounded unless a number follows
                        if (j < p.size() && p[j].unicode() >= u'0' && p[j].unicode() <= u'9') {
                            max = 0;
                            while (j < p.size() && p[j].unicode() >= u'0' &&
                                   p[j].unicode() <= u'9') {
                                max = std::min<qint64>(max * 10 + (p[j].unicode() - u'0'), 1000000);
                                ++j;
                            }
                        }
                    }
                    if (!digits || j >= p.size() || p[j] != u'}') {
                        ok = false;
                        break;
                    }
                    min = m;
                    quantified = true;
                    // "{0,1}" and "{1}" run the atom at most once and so do not count as repeats.
                    repeated = max < 0 || max > 1;
                    i = j + 1;
                }
            }
            if (quantified && i < p.size() && (p[i] == u'?' || p[i] == u'+'))
                ++i;
            if (repeated) {
                // In "(a+)+" the inner "+" raised `repeats` from 0 to 1 while the group was read,
                // so the outer one is nested. In "a+b+" the count was already 1 before "b", so it
                // is not.
                if (repeats > repeats_before)
                    nested = true;
                ++repeats;
            }
            if (i < p.size() && (p[i] == u'*' || p[i] == u'?' || p[i] == u'+' || p[i] == u'{')) {
                ok = false;
                break;
            }
            // Characters of an atom that may occur zero times are dropped: "ab?c" requires "a" and
            // "c" only.
            if (min > 0)
                req.insert(req.end(), atom.begin(), atom.end());
        }
        return req;
    }
};

} // namespace

// Estimates the power of the subject length that bounds the search steps: one for the start
// position and one for each repeat, so "a.*b.*c" gives 3. The result is -1 when the pattern was
// not fully understood or has nested repeats.
int Regex::backtracking_degree(const QString& pattern) {
    RequiredReader reader{pattern};
    reader.sequence();
    if (!reader.ok || reader.i != pattern.size() || reader.nested)
        return -1;
    return reader.repeats + 1;
}

// Returns the first required character that can be searched for literally, or 0 when none is
// known, which turns the quick checks in the searches off. For "(\d+)-x" it is "-".
char16_t Regex::required_character(const QString& pattern, bool case_insensitive) {
    RequiredReader reader{pattern};
    const std::vector<char16_t> req = reader.sequence();
    if (!reader.ok || reader.i != pattern.size())
        return 0;
    for (const char16_t c : req) {
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        // An ASCII letter may match in its other case, so its absence from the subject would prove
        // nothing.
        if (case_insensitive && letter)
            continue;
        return c;
    }
    return 0;
}

// ---- regex ------------------------------------------------------------------------------

Regex::Regex(const QString& pattern, bool case_insensitive) : pattern_(pattern) {
    UParseError parse_error{};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString p(reinterpret_cast<const UChar*>(pattern.utf16()),
                               static_cast<int32_t>(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        p, case_insensitive ? UREGEX_CASE_INSENSITIVE : 0, parse_error, status));
    // compiled_ stays null here, which is how error_description recognises a pattern that did not
    // compile.
    if (U_FAILURE(status) || !compiled) {
        compile_error_ = QStringLiteral("%1 at offset %2 in pattern \"%3\"")
                             .arg(QString::fromLatin1(u_errorName(status)))
                             .arg(parse_error.offset)
                             .arg(pattern);
        return;
    }
    // Made only to ask for the number of groups, then dropped; the matchers for searches come from
    // the cache.
    std::unique_ptr<icu::RegexMatcher> probe(compiled->matcher(status));
    group_count_ = U_SUCCESS(status) && probe ? probe->groupCount() : 0;
    // Shared with the cached matchers of every thread that used it, so the compiled pattern can
    // outlive this object.
    compiled_ = std::shared_ptr<const icu::RegexPattern>(std::move(compiled));
    required_ = required_character(pattern, case_insensitive);
    degree_ = backtracking_degree(pattern);
    id_ = g_next_id.fetch_add(1);
}

Regex::~Regex() = default;

QString Regex::error_description() const {
    if (!compiled_)
        return compile_error_;
    if (exhausted_.load()) {
        const auto code = static_cast<UErrorCode>(failure_.load());
        if (code == U_REGEX_TIME_OUT)
            return QStringLiteral("U_REGEX_TIME_OUT: matching took too long for pattern \"%1\"")
                .arg(pattern_);
        return QStringLiteral("%1 while matching pattern \"%2\"")
            .arg(QString::fromLatin1(u_errorName(code)), pattern_);
    }
    return QString();
}

// Compares length to the power of degree_ with 100000. At degree 3 a subject of 46 characters
// gives 97336 and runs without a limit, while 47 gives 103823 and gets one. An unknown degree is
// always limited.
bool Regex::needs_time_limit(qsizetype length) const {
    if (degree_ < 0)
        return true;
    // Searches that stay well below a millisecond run without the limit's bookkeeping.
    double steps = 1;
    for (int k = 0; k < degree_; ++k) {
        steps *= static_cast<double>(std::max<qsizetype>(length, 1));
        if (steps > 100000)
            return true;
    }
    return false;
}

// Requires a compiled pattern, so callers test is_usable first. The cache keeps ownership of the
// returned matcher, which stays valid until this thread asks for one of a pattern not yet cached,
// since that may clear the cache. Null means that ICU could not make one.
icu::RegexMatcher* Regex::matcher(qsizetype subject_length) const {
    auto& cache = matcher_cache();
    icu::RegexMatcher* m = nullptr;
    auto it = cache.find(id_);
    if (it != cache.end()) {
        m = it->second.matcher.get();
    } else {
        // Bounds the memory per thread; the whole cache is dropped, and matchers still needed are
        // made again on their next use.
        if (cache.size() >= 32)
            cache.clear();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> made(compiled_->matcher(status));
        if (U_FAILURE(status) || !made)
            return nullptr;
        made->setStackLimit(kStackLimitBytes, status);
        m = made.get();
        cache.emplace(id_, CachedMatcher{compiled_, std::move(made)});
    }
    UErrorCode status = U_ZERO_ERROR;
    // Set on each call because the matcher is reused for subjects of different lengths; 0 removes
    // a limit left by an earlier one.
    m->setTimeLimit(needs_time_limit(subject_length) ? kTimeLimit : 0, status);
    return m;
}

// Records a failed match; a time-out or stack overflow makes the pattern unusable from now on.
bool Regex::note_failure(int code) const {
    const auto status = static_cast<UErrorCode>(code);
    // ICU's warnings count as success too and do not mark the pattern.
    if (U_SUCCESS(status))
        return false;
    // The code is stored before the flag, so a thread that sees exhausted_ set in
    // error_description also finds the reason.
    failure_.store(code);
    exhausted_.store(true);
    return true;
}

// Appends the template to `out` for the match the matcher now stands at. `subject` must be the
// text it was last reset to, because the group offsets index into it.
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
        // A group that took no part in the match reports -1 as its start and adds nothing.
        if (U_SUCCESS(status) && s >= 0 && e >= s)
            out.append(subject.mid(s, e - s));
    }
}

std::optional<QString> Regex::replace_all(QStringView subject, const RegexTemplate& templ) const {
    if (!is_usable())
        return std::nullopt;
    icu::RegexMatcher* m = matcher(subject.size());
    if (!m)
        return std::nullopt;
    // The matcher refers to `input` and does not copy it, so it has to live until the last call on
    // `m`.
    const icu::UnicodeString input = alias(subject);
    m->reset(input);
    QString out;
    qsizetype last = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Once the required character is missing from the rest there can be no further match. For "-"
    // replaced by "+" in "a-b-c", the matches at 1 and 3 leave `last` at 4; no "-" follows, so the
    // loop ends and the tail "c" completes "a+b+c".
    while ((!required_ || subject.indexOf(QChar(required_), last) >= 0) && m->find(status)) {
        const int32_t s = m->start(status);
        const int32_t e = m->end(status);
        if (U_FAILURE(status))
            break;
        // Reserving also makes `out` non-null, which marks below that there was a match.
        if (out.isNull())
            out.reserve(subject.size() + 24);
        out.append(subject.mid(last, s - last));
        expand(templ, *m, subject, out);
        last = e;
    }
    if (note_failure(status))
        return std::nullopt;
    // An empty match at the start leaves `last` at 0 as well, so only the null `out` shows that
    // nothing matched.
    if (last == 0 && out.isNull())
        return subject.toString();
    out.append(subject.mid(last));
    return out;
}

// Finds the first match, then replaces every match inside its range. With "a*" and "-" on "aab"
// the first match is 0 to 2; within it the search finds "aa" and then an empty match at 2, so the
// result is "--b".
std::optional<QString> Regex::replace_first(QStringView subject, const RegexTemplate& templ) const {
    if (!is_usable())
        return std::nullopt;
    icu::RegexMatcher* m = matcher(subject.size());
    if (!m)
        return std::nullopt;
    const icu::UnicodeString input = alias(subject);
    m->reset(input);
    UErrorCode status = U_ZERO_ERROR;
    // When the quick check ends the test, find has not run and the status is still clean, so the
    // subject is returned as it is.
    if ((required_ && subject.indexOf(QChar(required_)) < 0) || !m->find(status)) {
        if (note_failure(status))
            return std::nullopt;
        return subject.toString();
    }
    // Both ends are read now because region() below resets the matcher and loses this match.
    const int32_t first_start = m->start(status);
    const int32_t first_end = m->end(status);
    if (note_failure(status))
        return std::nullopt;

    QString out;
    out.reserve(subject.size() + 16);
    out.append(subject.left(first_start));
    if (first_start == first_end) {
        // An empty first match is the only one replaced.
        expand(templ, *m, subject, out);
        out.append(subject.mid(first_end));
        return out;
    }
    // The matches a search confined to the first match's range finds (its ends count as the
    // ends of the text).
    m->region(first_start, first_end, status);
    m->useAnchoringBounds(true);
    // Look-arounds and word boundaries do not see the text outside the range.
    m->useTransparentBounds(false);
    // The text before the first match is already in `out`, so copying goes on from its start.
    qsizetype last = first_start;
    // The quick check also stops at first_end: a required character behind the range cannot belong
    // to a match within it.
    while ((!required_ || subject.left(first_end).indexOf(QChar(required_), last) >= 0) &&
           m->find(status)) {
        const int32_t s = m->start(status);
        const int32_t e = m->end(status);
        if (U_FAILURE(status))
            break;
        out.append(subject.mid(last, s - last));
        expand(templ, *m, subject, out);
        last = e;
    }
    if (note_failure(status))
        return std::nullopt;
    out.append(subject.mid(last));
    return out;
}

// An empty optional means that the search could not be carried out, which callers must keep apart
// from false, no match.
std::optional<bool> Regex::search(QStringView subject) const {
    if (!is_usable())
        return std::nullopt;
    icu::RegexMatcher* m = matcher(subject.size());
    if (!m)
        return std::nullopt;
    const icu::UnicodeString input = alias(subject);
    m->reset(input);
    UErrorCode status = U_ZERO_ERROR;
    if (required_ && subject.indexOf(QChar(required_)) < 0)
        return false;
    const bool found = m->find(status);
    if (note_failure(status))
        return std::nullopt;
    return found;
}

} // namespace platform
