#pragma once
// Runs a list of transforms in order, each splitting the previous one's output anew by its own
// file part; every child is given the item's path and index unchanged.
#include "app/core/vantler.h"

#include <mutex>

class ChainVantler : public Vantler {
public:
    ChainVantler() : ChainVantler(VantlerList{}) {}
    explicit ChainVantler(VantlerList vantlers);

    VantlerList children() const;
    void setChildren(VantlerList vantlers);

    QString stringByRenamingItem(const RenameItem& item) const override;
    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;
    // A chain inside a chain runs its children on the part, for the same item.
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override;

private:
    std::shared_ptr<const VantlerList> snapshot() const;
    QString run(QString name, const RenameItem& item) const;

    mutable std::mutex mutex_;
    std::shared_ptr<const VantlerList> children_;
};
