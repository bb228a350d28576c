#include "app/controllers/rename_controller.h"

RenameController::RenameController()
    : vantler_(Vantler::vantlerByChainingVantlers(VantlerList{})) {}

std::shared_ptr<const ChainVantler> RenameController::vantler() const {
    std::lock_guard lock(vantler_mutex_);
    return vantler_;
}

void RenameController::set_vantler(std::shared_ptr<const ChainVantler> vantler) {
    if (!vantler)
        vantler = Vantler::vantlerByChainingVantlers(VantlerList{});
    std::lock_guard lock(vantler_mutex_);
    vantler_ = std::move(vantler);
}

void RenameController::set_vantlers(VantlerList vantlers) {
    set_vantler(Vantler::vantlerByChainingVantlers(std::move(vantlers)));
}

QString RenameController::new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index) const {
    return new_name_for_file(file, at_index, vantler());
}

QString RenameController::new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index,
                                            const VantlerPtr& with_vantler) const {
    if (!with_vantler)
        return Vantler::lastPathComponent(file->filePath());
    return with_vantler->stringByRenamingItemAtPath(file->filePath(), at_index);
}
