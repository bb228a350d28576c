#pragma once
// Non-literal string search: canonically equivalent sequences match (a precomposed letter
// matches the same letter written as base letter plus combining marks), optionally ignoring
// case (full case folding, so "ß" matches "SS"). Matches start and end on the boundaries of
// combining sequences, so "e" is not found inside "é"; results are ranges of the original
// QString. A searcher is immutable and may be used from any thread.
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// True when every character is ASCII, so that no normalisation or Unicode casing can apply.
inline bool is_ascii(QStringView s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const TextRange&) const = default;
};

class CanonicalSearcher {
public:
    CanonicalSearcher(const QString& needle, bool case_insensitive);

    bool is_empty() const { return key_.isEmpty(); }

    // The first occurrence of the needle in haystack[from, to) (to −1: the end).
    std::optional<TextRange> find(QStringView haystack, qsizetype from = 0,
                                  qsizetype to = -1) const;
    // The haystack with every occurrence (or only the first) replaced by literal text.
    QString replace(const QString& haystack, const QString& replacement, bool first_only) const;
    // As replace, giving nothing when there is no occurrence.
    std::optional<QString> replaced(QStringView haystack, QStringView replacement,
                                    bool first_only) const;

    // The comparison key of a text: canonical decomposition, case folded when asked.
    static QString key(QStringView text, bool case_insensitive);

private:
    QString key_;
    bool case_insensitive_;
    bool key_is_ascii_;
};

} // namespace platform
