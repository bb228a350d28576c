#pragma once
// The spine of the rename road: holds the chained transform of the current chain and computes
// every previewed new name from it.
// (First form: the chain and the previews; the rename side grows it with batches.)
#include "app/core/chain_vantler.h"
#include "app/core/vt_file_wrapper.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"

#include <QString>

#include <memory>
#include <mutex>

class RenameController : public Singleton<RenameController>, public NotifierAndListener {
public:
    inline static const QString FilesDoneRenamingNotification =
        QStringLiteral("VTFilesDoneRenamingNotification");

    // The transform of the current chain, replaced whole and never changed in place; readers on
    // any thread keep the one they were given.
    std::shared_ptr<const ChainVantler> vantler() const;
    void set_vantler(std::shared_ptr<const ChainVantler> vantler);
    // Chains `vantlers` in order into a new current transform. Previews are not touched here.
    void set_vantlers(VantlerList vantlers);

    // The new last path component of `file` at list position `at_index`, from the current
    // chain (read at the moment of the call) or from `with_vantler`. Nothing is cached.
    QString new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index) const;
    QString new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index,
                              const VantlerPtr& with_vantler) const;

private:
    friend class Singleton<RenameController>;
    RenameController();

    mutable std::mutex vantler_mutex_;
    std::shared_ptr<const ChainVantler> vantler_;
};
