#pragma once
// The preview of the current chain: one shared, immutable snapshot of the chained transform,
// replaced whole on every edit of the chain and never changed in place, from which every shown
// new name is computed. Whoever shows names hears changed() and computes them again; work on
// another thread keeps the snapshot it was given.
#include "app/core/chain_vantler.h"
#include "app/core/rename_item.h"
#include "app/core/vt_file_wrapper.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class RenamePreview : public QObject {
    Q_OBJECT
public:
    explicit RenamePreview(QObject* parent = nullptr);

    // The current snapshot; any thread.
    std::shared_ptr<const ChainVantler> vantler() const;
    // How many times the snapshot has been replaced; any thread.
    quint64 generation() const;
    // Replaces the snapshot (none: the empty chain) and says so. Main thread.
    void set_vantler(std::shared_ptr<const ChainVantler> vantler);
    // Chains `vantlers` in order into the new snapshot.
    void set_vantlers(VantlerList vantlers);

    // The new last path component of `file` at list position `at_index`, from the current
    // snapshot (read at the moment of the call) or from `with_vantler`. Nothing is cached. The
    // transforms are handed the record itself, so tokens read its metadata slot directly.
    QString new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index) const;
    QString new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index,
                              const VantlerPtr& with_vantler) const;
    // The same for an item the caller made (its record, position and the list's size).
    QString new_name_for_item(const RenameItem& item) const;
    static QString new_name_for_item(const RenameItem& item, const VantlerPtr& with_vantler);

Q_SIGNALS:
    // The snapshot was replaced: every shown new name is stale.
    void changed();

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const ChainVantler> vantler_;
    quint64 generation_ = 0;
};
