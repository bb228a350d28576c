/*
 * Tests and replaces text by regular expression through platform::Regex. Its second constructor
 * argument is the reverse of case sensitivity, so false means case-sensitive. Both public replace
 * functions go through one helper and differ only in its last flag.
 */
#include "Foundation/ns_string_regex.h"

#include "platform/regex.h"

namespace NSStringRegex {

bool isValidRegexPattern(const QString& pattern) {
    return platform::Regex(pattern, false).compiles();
}

bool isMatchedByRegexPattern(const QString& string, const QString& pattern) {
    const platform::Regex regex(pattern, false);
    // A search that gives no answer counts as no match, so the caller cannot tell a failure from a
    // text that does not match.
    return regex.search(string).value_or(false);
}

namespace {

std::optional<QString> replace(const QString& string, const QString& pattern,
                               const QString& withTemplate, bool caseSensitive, QString* error,
                               bool first_only) {
    const platform::Regex regex(pattern, !caseSensitive);
    // Checked before the template is built, since that needs the compiled pattern's group count.
    if (!regex.compiles()) {
        if (error)
            *error = regex.error_description();
        return std::nullopt;
    }
    const platform::RegexTemplate templ(withTemplate, regex.group_count());
    auto result =
        first_only ? regex.replace_first(string, templ) : regex.replace_all(string, templ);
    // Matching can still fail after a successful compile. On success `error` is left as it was, so
    // callers must judge by the returned optional, not by the text in `error`.
    if (!result && error)
        *error = regex.error_description();
    return result;
}

} // namespace

std::optional<QString> stringByReplacingOccurrencesOfRegexPattern(const QString& string,
                                                                  const QString& pattern,
                                                                  const QString& withTemplate,
                                                                  bool caseSensitive,
                                                                  QString* error) {
    // The final false replaces every match; true, as in the next function, selects replace_first.
    return replace(string, pattern, withTemplate, caseSensitive, error, false);
}

std::optional<QString> stringByReplacingFirstOccurrenceOfRegexPattern(const QString& string,
                                                                      const QString& pattern,
                                                                      const QString& withTemplate,
                                                                      bool caseSensitive,
                                                                      QString* error) {
    return replace(string, pattern, withTemplate, caseSensitive, error, true);
}

} // namespace NSStringRegex
