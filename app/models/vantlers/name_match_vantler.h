#pragma once
// Looks a whole name up in a table of current names and new names.
#include "app/core/vantler.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class NameMatchVantler : public Vantler {
public:
    // Current whole name → new whole name (nothing: the name stays).
    using Pairs = QHash<QString, std::optional<QString>>;

    std::shared_ptr<const Pairs> pairs() const { return pairs_; }
    void setPairs(std::shared_ptr<const Pairs> pairs) { pairs_ = std::move(pairs); }

    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;

    // Whether a new name can stand as a name in the item's own folder: not empty, not "." or
    // "..", without "/" or NUL. A pair whose new name fails this renames nothing.
    static bool isSafeNewName(const QString& name);

private:
    std::shared_ptr<const Pairs> pairs_;
};
