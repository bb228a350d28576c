/*
 * Keeps the chain snapshot behind a mutex and turns file records into new names. Setting a
 * snapshot swaps the pointer and raises the generation under one lock, then signals. The naming
 * overloads all end in the static one, which touches no member and so needs no lock.
 */
#include "app/controllers/rename_preview.h"

RenamePreview::RenamePreview(QObject* parent)
    : QObject(parent), vantler_(Vantler::vantlerByChainingVantlers(VantlerList{})) {}

std::shared_ptr<const ChainVantler> RenamePreview::vantler() const {
    std::lock_guard lock(mutex_);
    return vantler_;
}

quint64 RenamePreview::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void RenamePreview::set_vantler(std::shared_ptr<const ChainVantler> vantler) {
    // A null argument is stored as the empty chain, and counts as a replacement like any other.
    if (!vantler)
        vantler = Vantler::vantlerByChainingVantlers(VantlerList{});
    {
        std::lock_guard lock(mutex_);
        vantler_ = std::move(vantler);
        ++generation_;
    }
    // Emitted after the lock is released: a directly connected slot that calls vantler() would
    // otherwise lock the same non-recursive mutex again.
    Q_EMIT changed();
}

void RenamePreview::set_vantlers(VantlerList vantlers) {
    set_vantler(Vantler::vantlerByChainingVantlers(std::move(vantlers)));
}

QString RenamePreview::new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index) const {
    return new_name_for_file(file, at_index, vantler());
}

QString RenamePreview::new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index,
                                         const VantlerPtr& with_vantler) const {
    return new_name_for_item(RenameItem(file->filePath(), at_index, file.get()), with_vantler);
}

QString RenamePreview::new_name_for_item(const RenameItem& item) const {
    return new_name_for_item(item, vantler());
}

QString RenamePreview::new_name_for_item(const RenameItem& item, const VantlerPtr& with_vantler) {
    if (!with_vantler)
        return Vantler::lastPathComponent(item.path());
    return with_vantler->stringByRenamingItem(item);
}
