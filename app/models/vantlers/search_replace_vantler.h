#pragma once
// Replaces text in one part of a name, as plain text (canonically equivalent text matches,
// optionally ignoring case) or through a regular expression with a replacement template.
// What a search needs (the compiled pattern, the search key) is prepared once per transform,
// on first use, and shared by every name and thread.
#include "app/core/vantler.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class SearchReplaceVantler : public Vantler {
public:
    SearchReplaceVantler();
    ~SearchReplaceVantler() override;

    std::optional<QString> searchString() const { return searchString_; }
    void setSearchString(const std::optional<QString>& s);
    // Nothing counts as the empty string.
    std::optional<QString> replaceString() const { return replaceString_; }
    void setReplaceString(const std::optional<QString>& s);
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool on);
    bool replaceFirstMatchOnly() const { return replaceFirstMatchOnly_; }
    void setReplaceFirstMatchOnly(bool on);
    bool searchRegEx() const { return searchRegEx_; }
    void setSearchRegEx(bool on);

    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override;

private:
    struct Prepared;
    const Prepared& prepared() const;
    void invalidate();

    std::optional<QString> searchString_;
    std::optional<QString> replaceString_;
    bool caseSensitive_ = false;
    bool replaceFirstMatchOnly_ = false;
    bool searchRegEx_ = false;

    // Made on first use and then only read, from any thread. A setting changed afterwards
    // (only while the transform is being configured) retires it; retired ones live on with the
    // transform, so a reader never holds a freed one.
    mutable std::mutex mutex_;
    mutable std::atomic<const Prepared*> prepared_{nullptr};
    mutable std::vector<std::unique_ptr<const Prepared>> kept_;
};
