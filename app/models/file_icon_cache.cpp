/*
 * Keeps a list in order of use, a map from record address to list node, and a holder count per
 * image in step under one mutex, which the _locked helpers expect to be held already. store()
 * replaces a record's entry, counts its image and then trims from the back. has_icon() moves an
 * entry to the front, so asking also delays eviction.
 */
#include "app/models/file_icon_cache.h"

FileIconCache::FileIconCache(qint64 max_bytes, std::size_t max_icons)
    : max_bytes_(max_bytes), max_icons_(max_icons) {}

FileIconCache::Order::iterator FileIconCache::find_locked(const VTFileWrapperPtr& record) {
    const auto found = entries_.find(record.get());
    if (found == entries_.end())
        return order_.end();
    // The address may now be another record's: the one the entry was made for is gone.
    if (found->second->record.lock() != record) {
        erase_locked(found->second, false);
        return order_.end();
    }
    return found->second;
}

// Pass false when the record is gone or about to get another icon; true also clears the icon it
// holds.
void FileIconCache::erase_locked(Order::iterator it, bool let_go_of_icon) {
    if (let_go_of_icon)
        if (const VTFileWrapperPtr record = it->record.lock())
            record->setIcon(QImage());
    uncount_image_locked(it->image);
    entries_.erase(it->key);
    // Goes last, because the lines above still read the node this frees.
    order_.erase(it);
}

bool FileIconCache::has_icon(const VTFileWrapperPtr& record, const QSize& pixel_size) {
    if (!record)
        return false;
    std::lock_guard lock(mutex_);
    const auto it = find_locked(record);
    if (it == order_.end())
        return false;
    // Splicing relinks the node, so the iterator in entries_ stays valid; an icon of another size
    // is moved up too.
    order_.splice(order_.begin(), order_, it);
    return it->pixel_size == pixel_size;
}

void FileIconCache::store(const VTFileWrapperPtr& record, const QImage& icon,
                          const QSize& pixel_size) {
    if (!record)
        return;
    std::lock_guard lock(mutex_);
    if (const auto it = find_locked(record); it != order_.end())
        erase_locked(it, false);
    record->setIcon(icon);
    order_.push_front(Entry{record.get(), record, pixel_size, icon.cacheKey()});
    entries_[record.get()] = order_.begin();
    count_image_locked(icon);
    trim_locked();
}

void FileIconCache::count_image_locked(const QImage& icon) {
    Image& image = images_[icon.cacheKey()];
    // Two records sharing a 40,000-byte image add 40,000 once, and the bytes go only with the
    // second holder.
    if (image.holders++ == 0) {
        image.bytes = icon.sizeInBytes();
        bytes_ += image.bytes;
    }
}

void FileIconCache::uncount_image_locked(qint64 key) {
    const auto it = images_.find(key);
    if (it == images_.end())
        return;
    if (--it->second.holders == 0) {
        bytes_ -= it->second.bytes;
        images_.erase(it);
    }
}

// Dropping one holder of a shared image frees no bytes, so several entries may go before the byte
// budget holds.
void FileIconCache::trim_locked() {
    // The newest entry always stays, whatever its size.
    while (order_.size() > 1 && (bytes_ > max_bytes_ || order_.size() > max_icons_))
        erase_locked(std::prev(order_.end()), true);
}

qint64 FileIconCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t FileIconCache::icons() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

void FileIconCache::set_budget(qint64 max_bytes, std::size_t max_icons) {
    std::lock_guard lock(mutex_);
    max_bytes_ = max_bytes;
    max_icons_ = max_icons;
    trim_locked();
}
