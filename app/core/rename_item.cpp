/*
 * Caches an item's metadata and per-name values in mutable members, so even const calls change
 * them, without a lock.
 */
#include "app/core/rename_item.h"

#include "app/core/loaded_files.h"
#include "app/core/vt_file_wrapper.h"

const std::optional<QVariantMap>& RenameItem::metadata() const {
    if (!metadata_read_) {
        metadata_ =
            file_ ? file_->metadata() : LoadedFiles::current().metadata_for_file_at_path(path_);
        // Set even when nothing was found, so a missing slot is looked up just once.
        metadata_read_ = true;
    }
    return metadata_;
}

void RenameItem::setMetadata(const QVariantMap& metadata) const {
    if (file_)
        file_->setMetadata(metadata);
    else
        LoadedFiles::current().set_metadata_for_file_at_path(path_, metadata);
    metadata_ = metadata;
    metadata_read_ = true;
}

const std::any* RenameItem::memo(const void* key) const {
    if (memos_)
        for (const auto& [owner, value] : *memos_)
            if (owner == key)
                return &value;
    return nullptr;
}

void RenameItem::set_memo(const void* key, std::any value) const {
    if (!memos_)
        memos_ = std::make_unique<std::deque<std::pair<const void*, std::any>>>();
    for (auto& [owner, kept] : *memos_)
        if (owner == key) {
            // Replaced in place: a pointer from memo() stays valid but now shows the new value.
            kept = std::move(value);
            return;
        }
    memos_->emplace_back(key, std::move(value));
}
