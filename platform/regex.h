#pragma once
// Regular expressions in ICU syntax over QString's UTF-16, with replacement templates ($0 the
// whole match, $1… the groups, a backslash makes the next character literal), a replace-first
// confined to the first match's range, and time and stack limits so that a pattern from outside
// cannot freeze the program. A compiled Regex is immutable and may be used from any thread; a
// pattern that once ran out of time is treated from then on like one that does not compile.
#include <QString>
#include <QStringView>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
U_NAMESPACE_END

namespace platform {

// The line terminators of Unicode: the characters a regular expression's "." does not match.
inline bool is_line_terminator(char16_t c) {
    switch (c) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

class Regex;

// A parsed replacement template.
class RegexTemplate {
public:
    RegexTemplate() = default;
    // Parses `text` for a pattern with `group_count` capture groups.
    RegexTemplate(const QString& text, int group_count);

    // Escapes `text` so that it stands for itself in a template.
    static QString escaped(const QString& text);

    // The expansion for a match of a pattern without groups ($0 is `match`).
    QString expand_whole_match(QStringView match) const;

private:
    friend class Regex;
    struct Segment {
        QString literal; // used when group < 0
        int group = -1;
    };
    std::vector<Segment> segments_;
};

class Regex {
public:
    // Roughly milliseconds of matching per subject before a match gives up.
    static constexpr int kTimeLimit = 200;
    static constexpr int kStackLimitBytes = 4 * 1024 * 1024;

    Regex(const QString& pattern, bool case_insensitive);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    const QString& pattern() const { return pattern_; }
    // False when the pattern does not compile, or once a match ran out of time or stack.
    bool is_usable() const { return compiled_ && !exhausted_.load(std::memory_order_relaxed); }
    bool compiles() const { return compiled_ != nullptr; }
    // What went wrong: the compile error, or the time-out.
    QString error_description() const;
    int group_count() const { return group_count_; }
    char16_t required_character() const { return required_; }

    // The character every match of `pattern` must contain, or 0 when the reading is not sure.
    static char16_t required_character(const QString& pattern, bool case_insensitive);
    // d when a search can take at most about n^d steps on a subject of n characters (a pattern
    // whose repeats do not nest); -1 when that is not certain.
    static int backtracking_degree(const QString& pattern);
    // Whether a search on a subject of this length needs the time limit.
    bool needs_time_limit(qsizetype length) const;

    // The subject with every match replaced; nothing when the pattern is unusable or a match
    // failed (the failure then is in error_description()).
    std::optional<QString> replace_all(QStringView subject, const RegexTemplate& templ) const;
    // The first match and the matches a search confined to its range finds, replaced (an empty
    // first match is replaced alone). Without a match the subject comes back unchanged.
    std::optional<QString> replace_first(QStringView subject, const RegexTemplate& templ) const;
    // Whether the pattern matches anywhere in the subject; nothing when it failed.
    std::optional<bool> search(QStringView subject) const;

private:
    icu::RegexMatcher* matcher(qsizetype subject_length) const;
    bool note_failure(int status) const;
    void expand(const RegexTemplate& templ, const icu::RegexMatcher& m, QStringView subject,
                QString& out) const;

    // A character every match must hold (0: none known), found by a cautious reading of the
    // pattern; a subject without it past a position has no match there, so the search stops.
    char16_t required_ = 0;
    int degree_ = -1;
    QString pattern_;
    std::shared_ptr<const icu::RegexPattern> compiled_;
    quint64 id_ = 0;
    int group_count_ = 0;
    QString compile_error_;
    mutable std::atomic<bool> exhausted_{false};
    mutable std::atomic<int> failure_{0};
};

} // namespace platform
