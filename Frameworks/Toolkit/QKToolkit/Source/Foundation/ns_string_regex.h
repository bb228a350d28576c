#pragma once
// Regular-expression helpers on strings (ICU syntax). Each call compiles its pattern anew and
// keeps nothing between calls; matching runs under the platform's time and stack limits.
#include <QString>

#include <optional>

namespace NSStringRegex {

// True when `pattern` compiles with no options.
bool isValidRegexPattern(const QString& pattern);
// True when `pattern` compiles (case-sensitive) and matches anywhere in `string`.
bool isMatchedByRegexPattern(const QString& string, const QString& pattern);
// `string` with every match replaced by the template ($0 the match, $1… the groups, a backslash
// makes the next character literal). Nothing when the pattern does not compile or matching
// failed; the reason then goes to `error` when given.
std::optional<QString> stringByReplacingOccurrencesOfRegexPattern(const QString& string,
                                                                  const QString& pattern,
                                                                  const QString& withTemplate,
                                                                  bool caseSensitive,
                                                                  QString* error = nullptr);
// `string` with its first match, and the matches a search confined to that match's range finds,
// replaced; an empty first match is replaced alone. Unchanged without a match.
std::optional<QString> stringByReplacingFirstOccurrenceOfRegexPattern(const QString& string,
                                                                      const QString& pattern,
                                                                      const QString& withTemplate,
                                                                      bool caseSensitive,
                                                                      QString* error = nullptr);

} // namespace NSStringRegex
