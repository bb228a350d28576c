#pragma once
// Runs a list of transforms in order, each splitting the previous one's output anew by its own
// file part; every child is given the item's path and index unchanged. Its children are set once,
// when it is made, so any thread may ask it for names without a lock.
#include "app/core/vantler.h"

class ChainVantler : public Vantler {
public:
    ChainVantler() : ChainVantler(VantlerList{}) {}
    explicit ChainVantler(VantlerList vantlers);

    const VantlerList& children() const { return children_; }

    QString stringByRenamingItem(const RenameItem& item) const override;
    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;
    // A chain inside a chain runs its children on the part, for the same item.
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override;

private:
    QString run(QString name, const RenameItem& item) const;

    const VantlerList children_;
};
